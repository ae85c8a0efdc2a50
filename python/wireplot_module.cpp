// The Python module wireplot: pictures of NumPy arrays, formulas and the spheres, drawn by the
// core as the programs draw them. Only conversions live here: arrays and tuples into the
// core's values, the core's errors into Python's.
#include "crestoma/program.h"
#include "input/surface_input.h"
#include "orbivant/program.h"
#include "scenes/surface_picture.h"
#include "wireplot/kernel/algebra.h"
#include "wireplot/output/file.h"
#include "wireplot/output/message.h"
#include "wireplot/output/picture_file.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

using TSize = std::pair<int, int>;

// --- Arguments as Python gives them -------------------------------------------------------------

std::string TypeName(py::handle Value) {
    return py::str(py::type::handle_of(Value).attr("__name__")).cast<std::string>();
}

[[noreturn]] void WrongType(const char* Name, const char* Wanted, py::handle Value) {
    throw py::type_error(std::string(Name) + " must be " + Wanted + ", not " + TypeName(Value));
}

// A whole number as Python's int and NumPy's integers are; a bool is no number here.
std::optional<py::int_> AsInteger(py::handle Value) {
    if (PyBool_Check(Value.ptr()) || !PyIndex_Check(Value.ptr())) return std::nullopt;
    PyObject* Number = PyNumber_Index(Value.ptr());
    if (!Number) throw py::error_already_set();
    return py::reinterpret_steal<py::int_>(Number);
}

// Number as an int, if it is one.
std::optional<int> AsInt(const py::int_& Number) {
    int Overflow = 0;
    const long long Value = PyLong_AsLongLongAndOverflow(Number.ptr(), &Overflow);
    if (Overflow != 0 || Value < INT_MIN || Value > INT_MAX) return std::nullopt;
    return static_cast<int>(Value);
}

// The items of a tuple or a list; none for anything else.
std::optional<std::vector<py::handle>> Items(py::handle Value) {
    if (!PyTuple_Check(Value.ptr()) && !PyList_Check(Value.ptr())) return std::nullopt;
    const auto Sequence = py::reinterpret_borrow<py::sequence>(Value);
    std::vector<py::handle> Result;
    for (std::size_t k = 0; k < Sequence.size(); ++k)
        Result.push_back(Sequence[k]);
    return Result;
}

// Two whole sides, each of which the core then checks; a side beyond an int is refused here in
// the core's words, What and Bounds ("points", say), with the value as given.
std::pair<int, int> Sides(py::handle Value, const char* Name, const char* Wanted,
                          const std::string& What, const std::string& Bounds) {
    std::optional<py::int_> First, Second;
    if (const auto One = AsInteger(Value); One && std::string_view(Name) == "grid") {
        First = Second = One;
    } else if (const auto Pair = Items(Value); Pair && Pair->size() == 2) {
        First = AsInteger((*Pair)[0]);
        Second = AsInteger((*Pair)[1]);
    }
    if (!First || !Second) WrongType(Name, Wanted, Value);
    const auto A = AsInt(*First), B = AsInt(*Second);
    if (!A || !B)
        throw py::value_error(What + " " + py::str(*First).cast<std::string>() + "x" +
                              py::str(*Second).cast<std::string>() +
                              " is out of bounds: each side needs " + Bounds);
    return {*A, *B};
}

TSize SizeOf(py::handle Size) {
    return Sides(Size, "size", "(width, height) in whole pixels", "picture size",
                 "1 to " + std::to_string(output::MaxPictureSide) + " pixels");
}

scenes::TGridSize GridOf(py::handle Grid) {
    const auto [Columns, Rows] =
        Sides(Grid, "grid", "a whole number n or a pair (nx, ny) of them", "grid",
              std::to_string(scenes::MinGridSide) + " to " + std::to_string(scenes::MaxGridSide) +
                  " points");
    return {Columns, Rows};
}

// A real number: anything Python turns into a float but text.
std::optional<double> AsReal(py::handle Value) {
    if (PyUnicode_Check(Value.ptr()) || PyBytes_Check(Value.ptr())) return std::nullopt;
    const double Real = PyFloat_AsDouble(Value.ptr());
    if (Real == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        return std::nullopt;
    }
    return Real;
}

// Real numbers from a tuple or a list; none when it is neither or one of them is not real.
std::optional<std::vector<double>> Reals(py::handle Value) {
    const auto Values = Items(Value);
    if (!Values) return std::nullopt;
    std::vector<double> Result;
    for (const py::handle Item : *Values) {
        const auto Real = AsReal(Item);
        if (!Real) return std::nullopt;
        Result.push_back(*Real);
    }
    return Result;
}

scenes::TRange RangeOf(py::handle Range) {
    static constexpr const char* Wanted = "((x0, x1), (y0, y1)) in numbers";
    const auto Axes = Items(Range);
    if (!Axes || Axes->size() != 2) WrongType("range", Wanted, Range);
    const auto X = Reals((*Axes)[0]), Y = Reals((*Axes)[1]);
    if (!X || !Y || X->size() != 2 || Y->size() != 2) WrongType("range", Wanted, Range);
    return {(*X)[0], (*X)[1], (*Y)[0], (*Y)[1]};
}

// True, False or None (the default).
std::optional<bool> FlagOf(py::handle Value, const char* Name) {
    if (Value.is_none()) return std::nullopt;
    if (PyBool_Check(Value.ptr())) return Value.ptr() == Py_True;
    if (py::isinstance(Value, py::module_::import("numpy").attr("bool_")))
        return Value.cast<bool>();
    WrongType(Name, "True, False or None", Value);
}

// Text as str or bytes (taken as they are); a NUL would cut it short where it is passed on.
std::string TextOf(py::handle Value, const char* Name) {
    std::string Text;
    if (PyBytes_Check(Value.ptr())) {
        Text = py::reinterpret_borrow<py::bytes>(Value);
    } else if (PyUnicode_Check(Value.ptr())) {
        Py_ssize_t Size = 0;
        const char* Data = PyUnicode_AsUTF8AndSize(Value.ptr(), &Size);
        if (!Data) {
            PyErr_Clear();
            throw py::value_error(std::string(Name) + " holds a character that UTF-8 cannot carry");
        }
        Text.assign(Data, static_cast<std::size_t>(Size));
    } else {
        WrongType(Name, "str", Value);
    }
    if (const auto Nul = Text.find('\0'); Nul != std::string::npos)
        throw py::value_error(std::string(Name) + " holds a NUL character at byte " +
                              std::to_string(Nul + 1));
    return Text;
}

std::optional<std::string> OptionalTextOf(py::handle Value, const char* Name) {
    if (Value.is_none()) return std::nullopt;
    return TextOf(Value, Name);
}

// A path as str, bytes or os.PathLike, as the file system takes it.
std::string PathOf(py::handle Path) {
    py::object Name;
    try {
        Name = py::module_::import("os").attr("fspath")(Path);
    } catch (const py::error_already_set& Error) {
        if (!Error.matches(PyExc_TypeError)) throw;
        WrongType("path", "str, bytes or os.PathLike", Path);
    }
    if (PyUnicode_Check(Name.ptr())) {
        PyObject* Encoded = PyUnicode_EncodeFSDefault(Name.ptr());
        if (!Encoded) throw py::error_already_set();
        Name = py::reinterpret_steal<py::bytes>(Encoded);
    }
    std::string Text = py::reinterpret_borrow<py::bytes>(Name);
    if (Text.find('\0') != std::string::npos) throw py::value_error("path holds a NUL character");
    return Text;
}

// --- Ctrl+C during a drawing --------------------------------------------------------------------

// A drawing runs without the interpreter, so Python's handler of Ctrl+C waits for it. Every
// twentieth of a second the drawing thread takes the interpreter for a moment and lets the
// handlers run; a KeyboardInterrupt that one raises ends the drawing, its file unwritten.
void CheckSignals() {
    thread_local std::chrono::steady_clock::time_point Next{};
    const auto Now = std::chrono::steady_clock::now();
    if (Now < Next) return;
    Next = Now + std::chrono::milliseconds(50);
    const py::gil_scoped_acquire Hold;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

// A picture to be drawn at its size in any of the formats; each format draws it afresh.
class TPicture {
public:
    TPicture(cli::TProgram Program, TSize Size) : Program_(std::move(Program)), Size_(Size) {
        output::CheckPictureSize(Info());
    }

    py::bytes Bytes(output::TPictureKind Kind) const {
        std::string Data;
        {
            const py::gil_scoped_release Free;
            // A formula evaluates through its own parser: one drawing of a picture at a time.
            const std::lock_guard Lock(*Drawing_);
            Data = output::PictureBytes(Kind, Info(), Program_.DrawPicture);
        }
        return py::bytes(Data);
    }

    void Save(const std::string& Path) const {
        const py::gil_scoped_release Free;
        const std::lock_guard Lock(*Drawing_);
        output::WritePicture(Path, Info(), Program_.DrawPicture);
    }

    TSize Size() const { return Size_; }

private:
    output::TPictureInfo Info() const {
        return {Size_.first, Size_.second, Program_.DocumentName, Program_.Title};
    }

    cli::TProgram Program_;
    TSize Size_;
    std::shared_ptr<std::mutex> Drawing_ = std::make_shared<std::mutex>();
};

// The heights of a 2D array-like, rows along y, copied once into the core's grid.
template <class T> scenes::THeightGrid CopyHeights(const py::array& Z, scenes::TRange Range) {
    const auto View = Z.unchecked<T, 2>();
    const scenes::TGridSize Size{static_cast<int>(View.shape(1)), static_cast<int>(View.shape(0))};
    return scenes::MakeGrid(Size, Range,
                            [&View](int i, int j) { return static_cast<double>(View(j, i)); });
}

// An array of real numbers: bools (0 and 1), integers or floats; anything else is refused by
// its kind before a byte of it is converted.
py::array RealArray(const py::handle& Values, const char* Name) {
    py::array A = py::array::ensure(Values);
    if (!A) return A;
    const char Kind = A.dtype().kind();
    if (Kind != 'b' && Kind != 'i' && Kind != 'u' && Kind != 'f')
        throw py::value_error(std::string(Name) + " must hold real numbers, not " +
                              py::str(A.dtype()).cast<std::string>());
    return A;
}

// Coordinates or a (first, last) pair as doubles, for Points points.
std::vector<double> Doubles(const py::handle& Values, int Points, const char* Axis) {
    const py::array Given = RealArray(Values, Axis);
    if (!Given || Given.ndim() != 1)
        throw py::value_error(std::string(Axis) +
                              " must be a 1D array of coordinates or a (first, last) pair");
    // Too many values are refused as the core refuses them, before any is converted.
    if (Given.size() != 2 && Given.size() > Points) {
        const std::string Count = std::to_string(Points);
        throw py::value_error(std::string(Axis) + " has " + std::to_string(Given.size()) +
                              " values for " + Count + " points: give " + Count +
                              " coordinates or (first, last)");
    }
    const auto A = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(Given);
    if (!A) throw py::error_already_set();
    return {A.data(), A.data() + A.size()};
}

template <class... T>
std::optional<scenes::THeightGrid> CopyAny(const py::array& Z, scenes::TRange Range) {
    std::optional<scenes::THeightGrid> Grid;
    const py::dtype Type = Z.dtype();
    ((!Grid && Type.is(py::dtype::of<T>()) ? (void)(Grid = CopyHeights<T>(Z, Range)) : (void)0),
     ...);
    return Grid;
}

scenes::THeightGrid Heights(const py::handle& ZLike, const py::handle& X, const py::handle& Y) {
    // The kind and the shape are checked first: an array too large or of the wrong kind is
    // refused at once, whatever its size, and nothing is converted.
    const py::array Z = RealArray(ZLike, "z");
    if (!Z) throw py::value_error("z must be a 2D array of heights");
    if (Z.ndim() != 2)
        throw py::value_error("z must be a 2D array of heights, rows along y; it has " +
                              std::to_string(Z.ndim()) + " dimensions");
    const int Columns = static_cast<int>(std::min<py::ssize_t>(Z.shape(1), 1 << 30));
    const int Rows = static_cast<int>(std::min<py::ssize_t>(Z.shape(0), 1 << 30));
    scenes::CheckGridSize({Columns, Rows});
    scenes::TRange Range;
    if (!X.is_none()) {
        const auto [X0, X1] = scenes::AxisExtent(Doubles(X, Columns, "x"), Columns, "x");
        Range.X0 = X0;
        Range.X1 = X1;
    }
    if (!Y.is_none()) {
        const auto [Y0, Y1] = scenes::AxisExtent(Doubles(Y, Rows, "y"), Rows, "y");
        Range.Y0 = Y0;
        Range.Y1 = Y1;
    }
    // The common kinds are read where they lie; others (half floats, another byte order) are
    // converted, now that their size is known to be a grid's.
    if (auto Grid =
            CopyAny<double, float, std::int64_t, std::int32_t, std::int16_t, std::int8_t,
                    std::uint64_t, std::uint32_t, std::uint16_t, std::uint8_t, bool>(Z, Range))
        return std::move(*Grid);
    return CopyHeights<double>(py::array_t<double, py::array::forcecast>::ensure(Z), Range);
}

// The options the surface viewer's command line has, None taking its default.
struct TStyleOptions {
    std::optional<bool> Hidden, Axes;
    std::optional<std::string> Colour, Title;
    py::object View;
};

TStyleOptions StyleOptions(const py::object& Hidden, const py::object& Axes,
                           const py::object& Colour, const py::object& Title,
                           const py::object& View) {
    return {FlagOf(Hidden, "hidden"), FlagOf(Axes, "axes"), OptionalTextOf(Colour, "colour"),
            OptionalTextOf(Title, "title"), View};
}

scenes::TCamera ViewOf(const py::handle& View) {
    if (py::isinstance<py::str>(View)) return scenes::ParseView(TextOf(View, "view"));
    const auto Given = Reals(View);
    if (!Given)
        WrongType("view",
                  "(azimuth, elevation[, distance]) in degrees, degrees and world units, or "
                  "\"AZ,EL[,DIST]\"",
                  View);
    const std::vector<double>& Values = *Given;
    if (Values.size() != 2 && Values.size() != 3)
        throw py::value_error("view must have 2 or 3 numbers: azimuth, elevation[, distance]");
    const scenes::TCamera Camera{Values[0], Values[1],
                                 Values.size() == 3 ? Values[2] : scenes::DefaultViewDistance};
    scenes::CheckView(Camera);
    return Camera;
}

TPicture Picture(const scenes::TSurfaceSource& Source, const TStyleOptions& Options, TSize Size) {
    scenes::TSurfaceRequest Request;
    Request.Hidden = Options.Hidden;
    Request.Axes = Options.Axes;
    if (Options.Colour) {
        scenes::CheckColouring(*Options.Colour);
        Request.ColourByHeight = true;
    }
    Request.Title = Options.Title;
    if (!Options.View.is_none()) Request.View = ViewOf(Options.View);
    const scenes::TSurfaceStyle Style =
        scenes::ResolveSurfaceStyle(Request, !Source.BuiltIn(), Source.Title());
    cli::TProgram Program = crestoma::Program(Source, Style);
    // Drawn as the program draws it, with a moment between lines for Ctrl+C.
    Program.DrawPicture = [Source, Style](kernel::TFigureCanvas& Canvas) {
        crestoma::DrawPicture(Canvas, Source, Style, {CheckSignals, CheckSignals});
    };
    return TPicture(std::move(Program), Size);
}

TPicture Surface(const py::handle& Z, const py::handle& X, const py::handle& Y,
                 const py::object& Hidden, const py::object& Axes, const py::object& Colour,
                 const py::object& Title, const py::object& View, const py::object& Size) {
    const TStyleOptions Options = StyleOptions(Hidden, Axes, Colour, Title, View);
    const TSize Pixels = SizeOf(Size);
    const scenes::TSurfaceSource Source(Heights(Z, X, Y), "surface");
    return Picture(Source, Options, Pixels);
}

TPicture FormulaPicture(const py::object& Expression, const py::object& Range,
                        const py::object& Grid, const py::object& Hidden, const py::object& Axes,
                        const py::object& Colour, const py::object& Title, const py::object& View,
                        const py::object& Size) {
    const std::string Text = TextOf(Expression, "expr");
    const scenes::TRange Area = RangeOf(Range);
    const scenes::TGridSize Points = GridOf(Grid);
    const TStyleOptions Options = StyleOptions(Hidden, Axes, Colour, Title, View);
    const TSize Pixels = SizeOf(Size);
    const scenes::TSurfaceSource Source(scenes::TFormula(Text), Points, Area);
    return Picture(Source, Options, Pixels);
}

} // namespace

PYBIND11_MODULE(_wireplot, Module) {
    Module.doc() = "Wire-frame pictures of surfaces and spheres, drawn by the wireplot library.";
    // Standard output is the Python user's: the kernel's diagnostics never reach it.
    kernel::SetReports(nullptr);

    // The core's one-line messages, under Python's names for what went wrong; whatever bytes
    // a message holds, Python gets it whole, as one line.
    py::register_exception_translator([](std::exception_ptr Error) {
        const auto Raise = [](PyObject* Type, const char* What) {
            PyErr_SetString(Type, output::OneLineMessage(What).c_str());
        };
        try {
            if (Error) std::rethrow_exception(Error);
        } catch (const py::error_already_set&) {
            throw; // Python's own, as raised
        } catch (const py::builtin_exception&) {
            throw;
        } catch (const scenes::TInputError& E) {
            Raise(PyExc_ValueError, E.what());
        } catch (const cli::EUsage& E) {
            Raise(PyExc_ValueError, E.what());
        } catch (const scenes::TStyleError& E) {
            Raise(PyExc_ValueError, E.what());
        } catch (const std::invalid_argument& E) {
            Raise(PyExc_ValueError, E.what());
        } catch (const output::EOutput& E) {
            Raise(PyExc_OSError, E.what());
        } catch (const scenes::TReadError& E) {
            Raise(PyExc_OSError, E.what());
        } catch (const std::bad_alloc&) {
            Raise(PyExc_MemoryError, output::NotEnoughMemory);
        } catch (const std::exception& E) {
            Raise(std::string_view(E.what()).starts_with("not enough memory") ? PyExc_MemoryError
                                                                              : PyExc_RuntimeError,
                  E.what());
        }
    });

    py::class_<TPicture>(Module, "Picture",
                         "A picture, drawn afresh as PNG, SVG or PDF whenever asked for.")
        .def(
            "png", [](const TPicture& P) { return P.Bytes(output::TPictureKind::Png); },
            "The picture as a PNG file.")
        .def(
            "svg", [](const TPicture& P) { return P.Bytes(output::TPictureKind::Svg); },
            "The picture as an SVG file.")
        .def(
            "pdf", [](const TPicture& P) { return P.Bytes(output::TPictureKind::Pdf); },
            "The picture as a one-page PDF file.")
        .def(
            "save", [](const TPicture& P, const py::object& Path) { P.Save(PathOf(Path)); },
            py::arg("path"),
            "Writes the picture to path, a .png, .svg or .pdf file by its extension; the file "
            "appears only when complete.")
        .def_property_readonly("size", &TPicture::Size, "(width, height) in pixels.")
        .def("_repr_png_", [](const TPicture& P) { return P.Bytes(output::TPictureKind::Png); })
        .def("_repr_svg_",
             [](const TPicture& P) {
                 return py::str(P.Bytes(output::TPictureKind::Svg).attr("decode")("utf-8"));
             })
        .def("__repr__", [](const TPicture& P) {
            return "<wireplot.Picture " + std::to_string(P.Size().first) + "x" +
                   std::to_string(P.Size().second) + ">";
        });

    Module.def("surface", &Surface, py::arg("z"), py::arg("x") = py::none(),
               py::arg("y") = py::none(), py::kw_only(), py::arg("hidden") = py::none(),
               py::arg("axes") = py::none(), py::arg("colour") = py::none(),
               py::arg("title") = py::none(), py::arg("view") = py::none(),
               py::arg("size") = TSize{800, 800},
               "The surface of heights z (2D, rows along y, NaN for gaps) over x and y (1D "
               "coordinates or (first, last); -2..2 when None) in four perspective views.");
    Module.def(
        "formula", &FormulaPicture, py::arg("expr"),
        py::arg("range") = std::make_pair(std::make_pair(-2.0, 2.0), std::make_pair(-2.0, 2.0)),
        py::arg("grid") = 41, py::kw_only(), py::arg("hidden") = py::none(),
        py::arg("axes") = py::none(), py::arg("colour") = py::none(), py::arg("title") = py::none(),
        py::arg("view") = py::none(), py::arg("size") = TSize{800, 800},
        "The surface z = expr, a formula in x and y, computed at grid points (n or (nx, "
        "ny)) over range ((x0, x1), (y0, y1)).");
    Module.def(
        "spheres",
        [](const py::object& Size) { return TPicture(orbivant::Program(), SizeOf(Size)); },
        py::arg("size") = TSize{360, 360}, "The nine views of the cube and the sphere.");
}
