// The Python module wireplot: pictures of NumPy arrays, formulas and the spheres, drawn by the
// picture API as the programs draw them. Only conversions live here: arrays and tuples into
// the API's values, its errors into Python's.
#include "wireplot/kernel/algebra.h"
#include "wireplot/output/file.h"
#include "wireplot/output/message.h"
#include "wireplot/output/picture_file.h"
#include "wireplot/plot/options.h"
#include "wireplot/plot/picture.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace wireplot;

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

// The sides a grid may have, as the library bounds them.
constexpr int MinGridSide = 2, MaxGridSide = 4000;

plot::TGridSize GridOf(py::handle Grid) {
    const auto [Columns, Rows] =
        Sides(Grid, "grid", "a whole number n or a pair (nx, ny) of them", "grid",
              std::to_string(MinGridSide) + " to " + std::to_string(MaxGridSide) + " points");
    return {Columns, Rows};
}

// A real number: anything Python turns into a float but text and truth values.
std::optional<double> AsReal(py::handle Value) {
    if (PyUnicode_Check(Value.ptr()) || PyBytes_Check(Value.ptr()) || PyBool_Check(Value.ptr()) ||
        py::isinstance(Value, py::module_::import("numpy").attr("bool_")))
        return std::nullopt;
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

plot::TRange RangeOf(py::handle Range) {
    static constexpr const char* Wanted = "((x0, x1), (y0, y1)) in numbers";
    const auto Axes = Items(Range);
    if (!Axes || Axes->size() != 2) WrongType("range", Wanted, Range);
    const auto X = Reals((*Axes)[0]), Y = Reals((*Axes)[1]);
    if (!X || !Y || X->size() != 2 || Y->size() != 2) WrongType("range", Wanted, Range);
    // A formula is the same surface either way: a falling range is read as the rising one.
    return {std::min((*X)[0], (*X)[1]), std::max((*X)[0], (*X)[1]), std::min((*Y)[0], (*Y)[1]),
            std::max((*Y)[0], (*Y)[1])};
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

// What draws the same picture in the CRESTOMA window: its command line, less the file of
// heights that an array's surface is written to when the window opens.
struct TRecipe {
    std::vector<std::string> Arguments;
    // An array's heights, x fastest, rows rising, over Range; none for a formula.
    std::shared_ptr<const std::vector<double>> Heights;
    int Columns = 0, Rows = 0;
    plot::TRange Range;
    bool Indexed = false; // over the indices, as a matrix without a range
    bool Spheres = false;
};

// A real number's text, exact: Python's repr of the float.
std::string RealText(double Value) {
    // A whole number as the user wrote it, "30" rather than "30.0", in messages too.
    if (std::abs(Value) < 1e15 && Value == std::trunc(Value))
        return std::to_string(static_cast<long long>(Value));
    return py::repr(py::float_(Value)).cast<std::string>();
}

std::string RangeText(const plot::TRange& Range) {
    return RealText(Range.X0) + ":" + RealText(Range.X1) + "," + RealText(Range.Y0) + ":" +
           RealText(Range.Y1);
}

// The kind format names, in any case; a one-line ValueError for another.
output::TPictureKind KindNamed(const py::handle& Format) {
    const std::string Name = TextOf(Format, "format");
    for (const auto& Kind : output::PictureKinds) {
        const std::string_view Known = Kind.Suffix;
        if (Name.size() == Known.size() &&
            std::equal(Name.begin(), Name.end(), Known.begin(), [](char A, char B) {
                return std::tolower(static_cast<unsigned char>(A)) == B;
            }))
            return Kind.Kind;
    }
    throw py::value_error("format must be 'png', 'svg' or 'pdf', not " +
                          output::OneLineMessage(py::repr(Format).cast<std::string>()));
}

// A picture to be drawn at its size in any of the formats; each format draws it afresh,
// with a moment between its lines for Ctrl+C.
class TPicture {
public:
    TPicture(plot::TPicture Picture, TRecipe Recipe)
        : Picture_(std::move(Picture)), Recipe_(std::move(Recipe)) {}

    py::bytes Bytes(output::TPictureKind Kind) const {
        std::string Data;
        {
            const py::gil_scoped_release Free;
            Data = Picture_.Bytes(Kind, {CheckSignals, CheckSignals});
        }
        return py::bytes(Data);
    }

    // Into a path, of the kind its ending or Format says, or into a binary file object.
    void Save(const py::object& File, const py::object& Format) const {
        const bool Formatted = !Format.is_none();
        const output::TPictureKind Kind = Formatted ? KindNamed(Format) : output::TPictureKind::Png;
        const bool IsPath = PyUnicode_Check(File.ptr()) || PyBytes_Check(File.ptr()) ||
                            py::hasattr(File, "__fspath__");
        if (!IsPath) {
            if (!py::hasattr(File, "write"))
                WrongType("path", "str, bytes, os.PathLike or a binary file object", File);
            if (!Formatted)
                throw py::value_error(
                    "format is needed to save to a file object: 'png', 'svg' or 'pdf'");
            File.attr("write")(Bytes(Kind));
            return;
        }
        const std::string Path = PathOf(File);
        const std::optional<output::TPictureKind> Ending = output::PictureKindOf(Path);
        if (Formatted && Ending && Kind != *Ending)
            throw py::value_error("cannot write '" + output::OneLineMessage(Path) +
                                  "' as format '" + KindName(Kind) + "': its name ends in ." +
                                  KindName(*Ending));
        if (!Formatted || Ending) {
            const py::gil_scoped_release Free;
            Picture_.Write(Path, {CheckSignals, CheckSignals});
            return;
        }
        const std::string Data = Bytes(Kind);
        const py::gil_scoped_release Free;
        output::WriteFile(Path, Data);
    }

    TSize Size() const { return {Picture_.Width(), Picture_.Height()}; }

    // The window's command line, the heights written into Folder first when there are any.
    py::tuple Window(const std::string& Folder) const {
        std::vector<std::string> Arguments = Recipe_.Arguments;
        if (Recipe_.Heights) {
            // Named as the surface's default title; a grid of three columns is written as
            // x y z points under a header, for a matrix of three columns could be read as them.
            const std::string Path = Folder + "/surface";
            std::string Text;
            const auto Z = [&](int i, int j) {
                const double Value =
                    (*Recipe_.Heights)[static_cast<std::size_t>(j) *
                                           static_cast<std::size_t>(Recipe_.Columns) +
                                       static_cast<std::size_t>(i)];
                return std::isfinite(Value) ? RealText(Value) : std::string("nan");
            };
            const plot::TRange& R = Recipe_.Range;
            const auto At = [](double First, double Last, int k, int Count) {
                return k == Count - 1 ? Last : First + (Last - First) * k / (Count - 1);
            };
            if (Recipe_.Columns == 3) {
                Text = Recipe_.Indexed ? "column row z\n" : "x y z\n";
                for (int j = 0; j < Recipe_.Rows; ++j)
                    for (int i = 0; i < Recipe_.Columns; ++i)
                        Text += RealText(At(R.X0, R.X1, i, Recipe_.Columns)) + " " +
                                RealText(At(R.Y0, R.Y1, j, Recipe_.Rows)) + " " + Z(i, j) + "\n";
            } else {
                for (int j = 0; j < Recipe_.Rows; ++j) {
                    for (int i = 0; i < Recipe_.Columns; ++i)
                        Text += (i ? " " : "") + Z(i, j);
                    Text += "\n";
                }
                if (!Recipe_.Indexed) Arguments.push_back("--range=" + RangeText(R));
            }
            output::WriteFile(Path, Text);
            Arguments.push_back("--data=" + Path);
        }
        // As bytes: a title given as bytes need not be UTF-8.
        py::list Given;
        for (const std::string& Argument : Arguments)
            Given.append(py::bytes(Argument));
        return py::make_tuple(Recipe_.Spheres ? "orbivant" : "crestoma", Given);
    }

private:
    static std::string KindName(output::TPictureKind Kind) {
        for (const auto& Known : output::PictureKinds)
            if (Known.Kind == Kind) return Known.Suffix;
        return "";
    }

    plot::TPicture Picture_;
    TRecipe Recipe_;
};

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

// Coordinates or a (first, last) pair as doubles, for Points points; the indices for None,
// as the command line places a matrix without a range.
std::vector<double> Doubles(const py::handle& Values, int Points, const char* Axis) {
    if (Values.is_none()) return {0.0, static_cast<double>(Points - 1)};
    // A grid has every coordinate: a masked one cannot be a gap, as a masked height is.
    py::object Data = py::reinterpret_borrow<py::object>(Values);
    const py::module_ Masked = py::module_::import("numpy.ma");
    if (py::isinstance(Values, Masked.attr("MaskedArray"))) {
        if (py::bool_(Masked.attr("getmaskarray")(Values).attr("any")()))
            throw py::value_error(std::string(Axis) +
                                  " has a masked coordinate: a grid needs every one");
        Data = Values.attr("data");
    }
    const py::array Given = RealArray(Data, Axis);
    if (!Given || Given.ndim() != 1)
        throw py::value_error(std::string(Axis) +
                              " must be a 1D array of coordinates or a (first, last) pair");
    // Too many values are refused as the library refuses them, before any is converted.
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

// Where the height at row j, column i of the array goes in the library's grid (x fastest,
// both ways rising): falling coordinates are read as given, so the grid is the array flipped.
struct TPlacement {
    py::ssize_t Columns, Rows;
    bool FlipX, FlipY;
    std::size_t operator()(py::ssize_t j, py::ssize_t i) const {
        const py::ssize_t Row = FlipY ? Rows - 1 - j : j, Column = FlipX ? Columns - 1 - i : i;
        return static_cast<std::size_t>(Row * Columns + Column);
    }
};

// The heights of a 2D array, rows along y, copied once.
template <class T>
void CopyHeights(const py::array& Z, const TPlacement& At, std::vector<double>& Heights) {
    const auto View = Z.unchecked<T, 2>();
    for (py::ssize_t j = 0; j < View.shape(0); ++j)
        for (py::ssize_t i = 0; i < View.shape(1); ++i)
            Heights[At(j, i)] = static_cast<double>(View(j, i));
}

template <class... T>
bool CopyAny(const py::array& Z, const TPlacement& At, std::vector<double>& Heights) {
    bool Done = false;
    const py::dtype Type = Z.dtype();
    ((!Done && Type.is(py::dtype::of<T>()) ? (void)(CopyHeights<T>(Z, At, Heights), Done = true)
                                           : (void)0),
     ...);
    return Done;
}

// Falling coordinates, made rising; true when they fell.
bool Rising(std::vector<double>& Values) {
    if (Values.size() < 2 || !(Values.front() > Values.back())) return false;
    std::reverse(Values.begin(), Values.end());
    return true;
}

plot::TSurface Heights(const py::handle& ZLike, const py::handle& X, const py::handle& Y,
                       TRecipe& Recipe) {
    // A masked array's masked points are gaps, as NaN there would be.
    py::object Data = py::reinterpret_borrow<py::object>(ZLike), Mask;
    const py::module_ Masked = py::module_::import("numpy.ma");
    if (py::isinstance(ZLike, Masked.attr("MaskedArray"))) {
        Data = ZLike.attr("data");
        Mask = Masked.attr("getmaskarray")(ZLike);
    }
    // The kind and the shape are checked first: an array too large or of the wrong kind is
    // refused at once, whatever its size, and nothing is converted.
    const py::array Z = RealArray(Data, "z");
    if (!Z) throw py::value_error("z must be a 2D array of heights");
    if (Z.ndim() != 2)
        throw py::value_error("z must be a 2D array of heights, rows along y; it has " +
                              std::to_string(Z.ndim()) + " dimensions");
    const int Columns = static_cast<int>(std::min<py::ssize_t>(Z.shape(1), 1 << 30));
    const int Rows = static_cast<int>(std::min<py::ssize_t>(Z.shape(0), 1 << 30));
    std::vector<double> Xs = Doubles(X, Columns, "x"), Ys = Doubles(Y, Rows, "y");
    const bool FlipX = Rising(Xs), FlipY = Rising(Ys);
    // The grid and its coordinates are checked before the heights are copied.
    const plot::TRange Range = plot::GridRange(Columns, Rows, Xs, Ys);
    const TPlacement At{Columns, Rows, FlipX, FlipY};
    std::vector<double> Heights(static_cast<std::size_t>(Columns) * static_cast<std::size_t>(Rows));
    // The common kinds are read where they lie; others (half floats, another byte order) are
    // converted, now that their size is known to be a grid's.
    if (!CopyAny<double, float, std::int64_t, std::int32_t, std::int16_t, std::int8_t,
                 std::uint64_t, std::uint32_t, std::uint16_t, std::uint8_t, bool>(Z, At, Heights))
        CopyHeights<double>(py::array_t<double, py::array::forcecast>::ensure(Z), At, Heights);
    if (Mask) {
        const auto Gaps = py::array_t<bool, py::array::forcecast>::ensure(Mask);
        if (!Gaps || Gaps.ndim() != 2 || Gaps.shape(0) != Rows || Gaps.shape(1) != Columns)
            throw py::value_error("z's mask must have the shape of its heights");
        const auto View = Gaps.unchecked<2>();
        for (py::ssize_t j = 0; j < Rows; ++j)
            for (py::ssize_t i = 0; i < Columns; ++i)
                if (View(j, i)) Heights[At(j, i)] = std::numeric_limits<double>::quiet_NaN();
    }
    // Without coordinates, over the indices as the command line draws a matrix.
    const bool Indexed = X.is_none() && Y.is_none();
    plot::TSurface Surface = Indexed ? plot::TSurface::Matrix(Heights, Columns, Rows)
                                     : plot::TSurface::Heights(Heights, Columns, Rows, Range);
    Recipe.Heights = std::make_shared<const std::vector<double>>(std::move(Heights));
    Recipe.Columns = Columns;
    Recipe.Rows = Rows;
    Recipe.Range = Indexed ? plot::TRange{0.0, double(Columns - 1), 0.0, double(Rows - 1)} : Range;
    Recipe.Indexed = Indexed;
    return Surface;
}

// --- The style, by the options' table ------------------------------------------------------------

// The text of a value given for Option as the command line would write it.
std::string OptionText(const plot::TStyleOption& Option, py::handle Value, const char* Name) {
    using enum plot::TPythonValue;
    if (py::isinstance<py::str>(Value) || PyBytes_Check(Value.ptr())) return TextOf(Value, Name);
    switch (Option.Python) {
    case Flag:
    case Text:
        break;
    case Number:
        if (const auto Real = AsReal(Value)) return RealText(*Real);
        WrongType(Name, "a number or its text", Value);
    case Count:
        if (const auto Whole = AsInteger(Value))
            return py::str(py::handle(*Whole)).cast<std::string>();
        [[fallthrough]];
    case Numbers:
        if (const auto Given = Reals(Value)) {
            std::string Joined;
            for (const double Real : *Given)
                Joined += (Joined.empty() ? "" : std::string(1, Option.Separator)) + RealText(Real);
            // One value of a count's option is a value, not a count: its comma says so.
            if (Option.Python == Count && Given->size() == 1) Joined += Option.Separator;
            return Joined;
        }
        WrongType(Name,
                  Option.Python == Count ? "a whole number, a tuple of numbers or their text"
                                         : "a tuple of numbers or their text",
                  Value);
    }
    WrongType(Name, "str", Value);
}

// Sets Option of Style from Value as Python gives it, and adds it to the command line
// Arguments as the command line gives it; None leaves the default.
void TakeOption(plot::TStyle& Style, const plot::TStyleOption& Option, py::handle Value,
                const char* Name, std::vector<std::string>& Arguments) {
    if (Value.is_none()) return;
    const bool Truth = PyBool_Check(Value.ptr()) ||
                       py::isinstance(Value, py::module_::import("numpy").attr("bool_"));
    const std::string Long = "--" + std::string(Option.Name);
    if (Option.Kind == plot::TOptionKind::Switch) {
        if (!Truth) WrongType(Name, "True, False or None", Value);
        const bool On = Value.cast<bool>();
        Option.Turn(Style, On);
        Arguments.push_back(On ? Long : "--no-" + std::string(Option.Name));
        return;
    }
    if (Truth && Option.Kind == plot::TOptionKind::ValueOrOff) {
        // On is the default wherever the style can have it on: only off needs saying.
        const bool On = Value.cast<bool>();
        Option.Turn(Style, On);
        if (!On) Arguments.push_back("--no-" + std::string(Option.Name));
        return;
    }
    const std::string Text = OptionText(Option, Value, Name);
    Option.Set(Style, Text);
    Arguments.push_back(Long + "=" + Text);
}

// The keywords every picture of a surface takes beyond the style's.
constexpr std::string_view PictureKeywords[] = {"size",       "figsize", "dpi", "font_size",
                                                "line_width", "vmin",    "vmax"};

[[noreturn]] void UnknownKeyword(const char* Function, const std::string& Name) {
    std::vector<std::string> Known;
    for (const plot::TStyleOption& Option : plot::StyleOptions()) {
        std::string Keyword(Option.Name);
        std::replace(Keyword.begin(), Keyword.end(), '-', '_');
        Known.push_back(Keyword);
    }
    for (const std::string_view Keyword : PictureKeywords)
        Known.emplace_back(Keyword);
    for (const plot::TStyleOption& Option : plot::StyleOptions())
        if (!Option.Alias.empty()) Known.emplace_back(Option.Alias);
    const std::vector<std::string_view> Names(Known.begin(), Known.end());
    std::string Text = std::string(Function) + "() got an unexpected keyword argument '" +
                       output::OneLineMessage(Name) + "'";
    if (const std::string Near = plot::NearestName(Name, Names); !Near.empty())
        Text += ": did you mean " + Near + "?";
    throw py::type_error(Text);
}

// A picture of Surface in the style Keywords ask for, at their size.
TPicture Picture(const char* Function, const std::function<plot::TSurface(TRecipe&)>& Surface,
                 const py::kwargs& Keywords) {
    plot::TStyle Style;
    std::optional<TSize> Size;
    // Checked in the table's order, so the first bad value is the one the command line names.
    std::vector<std::pair<const plot::TStyleOption*, std::pair<std::string, py::handle>>> Given;
    // matplotlib's names of the colour limits' ends.
    py::handle Vmin = py::none(), Vmax = py::none(), Figsize = py::none();
    // A real number of a print unit's keyword, as the command line's option of that name.
    const auto Real = [](py::handle Value, const char* Name) {
        const auto Number = AsReal(Value);
        if (!Number) WrongType(Name, "a number", Value);
        return *Number;
    };
    for (const auto& [Key, Value] : Keywords) {
        const std::string Name = py::str(Key).cast<std::string>();
        if (Name == "size") {
            if (!Value.is_none()) Size = SizeOf(Value);
            continue;
        }
        if (Name == "figsize") {
            Figsize = Value;
            continue;
        }
        // Given, text and lines are in points, as with the command line's --dpi.
        if (Name == "dpi" || Name == "font_size" || Name == "line_width") {
            if (Value.is_none()) continue;
            (Name == "dpi"         ? Style.Dpi
             : Name == "font_size" ? Style.FontSize
                                   : Style.LineWidth) = Real(Value, Name.c_str());
            continue;
        }
        if (Name == "vmin" || Name == "vmax") {
            (Name == "vmin" ? Vmin : Vmax) = Value;
            continue;
        }
        const plot::TStyleOption* Option = nullptr;
        for (const plot::TStyleOption& Known : plot::StyleOptions())
            if (Known.Alias == Name) Option = &Known;
        // The command line's spelling is the command line's: Python's has '_'.
        if (!Option && Name.find('-') == std::string::npos) Option = plot::FindStyleOption(Name);
        if (!Option) UnknownKeyword(Function, Name);
        Given.push_back({Option, {Name, Value}});
    }
    py::object Limits;
    if (!Vmin.is_none() || !Vmax.is_none()) {
        // Either end alone leaves the other the data's own.
        const auto End = [](py::handle Value, const char* Name) -> std::string {
            if (Value.is_none()) return "";
            const auto Real = AsReal(Value);
            if (!Real) WrongType(Name, "a number", Value);
            return RealText(*Real);
        };
        Limits = py::str(End(Vmin, "vmin") + ":" + End(Vmax, "vmax"));
        Given.push_back({plot::FindStyleOption("colour-limits"), {"vmin/vmax", Limits}});
    }
    std::stable_sort(Given.begin(), Given.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    for (std::size_t k = 1; k < Given.size(); ++k)
        if (Given[k].first == Given[k - 1].first)
            throw py::type_error(std::string(Function) + "() got " + Given[k - 1].second.first +
                                 " and " + Given[k].second.first + ": they are one option");
    TRecipe Recipe;
    for (const auto& [Option, Value] : Given)
        TakeOption(Style, *Option, Value.second, Value.first.c_str(), Recipe.Arguments);
    std::tie(Style.Width, Style.Height) = Size.value_or(TSize{800, 800});
    if (!Figsize.is_none()) {
        // Inches at dpi (96 unless given), as matplotlib's users size a figure.
        if (Size)
            throw py::type_error(std::string(Function) +
                                 "() got size and figsize: they are one option");
        const auto Inches = Reals(Figsize);
        if (!Inches || Inches->size() != 2)
            WrongType("figsize", "(width, height) in inches", Figsize);
        if (!Style.Dpi) Style.Dpi = output::DefaultDpi;
        const auto Pixels = [&](double Side) {
            const double Count = std::round(Side * *Style.Dpi);
            // Out of bounds stays out of bounds, for the size's own message.
            return std::isfinite(Count) && std::abs(Count) < 1e9 ? static_cast<int>(Count) : 0;
        };
        Style.Width = Pixels((*Inches)[0]);
        Style.Height = Pixels((*Inches)[1]);
    }
    plot::TPicture Drawn(Surface(Recipe), Style);
    return TPicture(std::move(Drawn), std::move(Recipe));
}

TPicture Surface(const py::handle& Z, const py::handle& X, const py::handle& Y,
                 const py::kwargs& Keywords) {
    return Picture(
        "surface", [&](TRecipe& Recipe) { return Heights(Z, X, Y, Recipe); }, Keywords);
}

TPicture FormulaPicture(const py::object& Expression, const py::object& Range,
                        const py::object& Grid, const py::kwargs& Keywords) {
    const std::string Text = TextOf(Expression, "expr");
    const plot::TRange Area = RangeOf(Range);
    const plot::TGridSize Points = GridOf(Grid);
    return Picture(
        "formula",
        [&](TRecipe& Recipe) {
            Recipe.Arguments.insert(
                Recipe.Arguments.begin(),
                {"--function=" + Text, "--range=" + RangeText(Area),
                 "--grid=" + std::to_string(Points.Columns) + "x" + std::to_string(Points.Rows)});
            return plot::TSurface::Formula(Text, Area, Points);
        },
        Keywords);
}

} // namespace

PYBIND11_MODULE(_wireplot, Module) {
    Module.doc() = "Pictures of surfaces z = f(x, y) from NumPy arrays and formulas, drawn by the "
                   "wireplot library: filled, coloured by height and lit, with axes, a colour "
                   "bar and contour lines, as PNG, SVG or PDF.";
    Module.attr("__version__") = WIREPLOT_VERSION;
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
        } catch (const plot::EInput& E) {
            Raise(PyExc_ValueError, E.what());
        } catch (const std::invalid_argument& E) {
            Raise(PyExc_ValueError, E.what());
        } catch (const output::EOutput& E) {
            Raise(PyExc_OSError, E.what());
        } catch (const plot::ERead& E) {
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
        .def("save", &TPicture::Save, py::arg("path"), py::kw_only(),
             py::arg("format") = py::none(),
             "Writes the picture to path, a .png, .svg or .pdf file by its extension or as "
             "format says ('png', 'svg' or 'pdf'), the file appearing only when complete; or "
             "into a binary file object (anything with write()) as format says.")
        .def(
            "show",
            [](const py::object& Self) {
                py::module_::import("wireplot._show").attr("show")(Self);
            },
            "Opens the picture in CRESTOMA's window (ORBIVANT's for the spheres) and returns "
            "when it is closed; a RuntimeError says what is missing without a display or the "
            "program.")
        .def("_window", &TPicture::Window, py::arg("folder"),
             "The program and the arguments that show this picture in its window, any file "
             "they read written into folder.")
        .def_property_readonly("size", &TPicture::Size, "(width, height) in pixels.")
        .def("_repr_png_", [](const TPicture& P) { return P.Bytes(output::TPictureKind::Png); })
        // A notebook keeps what it is offered beside the PNG: an SVG only up to a megabyte,
        // without the XML declaration that its HTML cannot hold.
        .def("_repr_svg_",
             [](const TPicture& P) -> py::object {
                 const std::string Svg = P.Bytes(output::TPictureKind::Svg).cast<std::string>();
                 std::string_view Body = Svg;
                 if (Body.starts_with("<?xml")) {
                     const std::size_t End = Body.find("?>");
                     if (End != std::string_view::npos) Body.remove_prefix(End + 2);
                     while (!Body.empty() && (Body.front() == '\n' || Body.front() == '\r'))
                         Body.remove_prefix(1);
                 }
                 if (Body.size() > 1000000) return py::none();
                 return py::str(Body.data(), Body.size());
             })
        .def("__repr__", [](const TPicture& P) {
            return "<wireplot.Picture " + std::to_string(P.Size().first) + "x" +
                   std::to_string(P.Size().second) + ">";
        });

    Module.def("surface", &Surface, py::arg("z"), py::arg("x") = py::none(),
               py::arg("y") = py::none(),
               "The surface of heights z (2D, rows along y; NaN, or the masked points of a "
               "numpy.ma.MaskedArray, for gaps) over x and y (1D coordinates or (first, last); "
               "the indices when None, columns 0..n-1 along x and rows 0..m-1 along y, named "
               "\"column\" and \"row\" when both are None; falling coordinates are read as given, "
               "so a north-up raster "
               "needs no flipping), in one perspective view (layout=\"four\": four views). "
               "Keywords: size=(width, height) in pixels and the style options of "
               "wireplot.options().");
    Module.def("formula", &FormulaPicture, py::arg("expr"),
               py::arg("range") =
                   std::make_pair(std::make_pair(-2.0, 2.0), std::make_pair(-2.0, 2.0)),
               py::arg("grid") = 41,
               "The surface z = expr, a formula in x and y, computed at grid points (n or (nx, "
               "ny)) over range ((x0, x1), (y0, y1)), in one perspective view (layout=\"four\": "
               "four views). Keywords as for surface().");
    Module.def(
        "options",
        [] {
            py::dict Options;
            for (const plot::TStyleOption& Option : plot::StyleOptions()) {
                std::string Keyword(Option.Name);
                std::replace(Keyword.begin(), Keyword.end(), '-', '_');
                std::string Help(Option.Help);
                std::replace(Help.begin(), Help.end(), '\n', ' ');
                Options[py::str(Keyword)] = py::str(Help);
            }
            return Options;
        },
        "The style options that surface() and formula() take, each with its help.");
    Module.def(
        "spheres",
        [](const py::object& Size) {
            const auto [Width, Height] = SizeOf(Size);
            TRecipe Recipe;
            Recipe.Spheres = true;
            return TPicture(plot::TPicture::Spheres(Width, Height), std::move(Recipe));
        },
        py::arg("size") = TSize{360, 360}, "The nine views of the cube and the sphere.");
}
