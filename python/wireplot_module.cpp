// The Python module wireplot: pictures of NumPy arrays, formulas and the spheres, drawn by the
// core as the programs draw them. Only conversions live here: arrays and tuples into the
// core's values, the core's errors into Python's.
#include "crestoma/program.h"
#include "input/surface_input.h"
#include "orbivant/program.h"
#include "plot/surface_source.h"
#include "scenes/surface_picture.h"
#include "wireplot/output/file.h"
#include "wireplot/output/picture_file.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cstdint>
#include <filesystem>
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

    void Save(const std::filesystem::path& Path) const {
        const py::gil_scoped_release Free;
        const std::lock_guard Lock(*Drawing_);
        output::WritePicture(Path.string(), Info(), Program_.DrawPicture);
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

// Coordinates or a (first, last) pair as doubles.
std::vector<double> Doubles(const py::handle& Values, const char* Axis) {
    const auto A = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(Values);
    if (!A || A.ndim() != 1)
        throw py::value_error(std::string(Axis) +
                              " must be a 1D array of coordinates or a (first, last) pair");
    return {A.data(), A.data() + A.size()};
}

scenes::THeightGrid Heights(const py::handle& ZLike, const py::handle& X, const py::handle& Y) {
    py::array Z = py::array::ensure(ZLike);
    // Anything but an array of real numbers becomes one of doubles; an array of the common
    // kinds is read where it lies.
    const char Kind = Z ? Z.dtype().kind() : '?';
    if (!Z || (Kind != 'f' && Kind != 'i' && Kind != 'u'))
        Z = py::array_t<double, py::array::forcecast>::ensure(ZLike);
    if (!Z) throw py::value_error("z must be a 2D array of heights");
    if (Z.ndim() != 2)
        throw py::value_error("z must be a 2D array of heights, rows along y; it has " +
                              std::to_string(Z.ndim()) + " dimensions");
    const int Columns = static_cast<int>(std::min<py::ssize_t>(Z.shape(1), 1 << 30));
    const int Rows = static_cast<int>(std::min<py::ssize_t>(Z.shape(0), 1 << 30));
    scenes::CheckGridSize({Columns, Rows});
    scenes::TRange Range;
    if (!X.is_none()) {
        const auto [X0, X1] = scenes::AxisExtent(Doubles(X, "x"), Columns, "x");
        Range.X0 = X0;
        Range.X1 = X1;
    }
    if (!Y.is_none()) {
        const auto [Y0, Y1] = scenes::AxisExtent(Doubles(Y, "y"), Rows, "y");
        Range.Y0 = Y0;
        Range.Y1 = Y1;
    }
    const py::dtype Type = Z.dtype();
    if (Type.is(py::dtype::of<double>())) return CopyHeights<double>(Z, Range);
    if (Type.is(py::dtype::of<float>())) return CopyHeights<float>(Z, Range);
    if (Type.is(py::dtype::of<std::int64_t>())) return CopyHeights<std::int64_t>(Z, Range);
    if (Type.is(py::dtype::of<std::int32_t>())) return CopyHeights<std::int32_t>(Z, Range);
    return CopyHeights<double>(py::array_t<double, py::array::forcecast>::ensure(Z), Range);
}

// The options the surface viewer's command line has, None taking its default.
struct TStyleOptions {
    std::optional<bool> Hidden, Axes;
    std::optional<std::string> Colour, Title;
    py::object View;
};

scenes::TCamera ViewOf(const py::handle& View) {
    if (py::isinstance<py::str>(View)) return scenes::ParseView(View.cast<std::string>());
    std::vector<double> Values;
    try {
        Values = View.cast<std::vector<double>>();
    } catch (const py::cast_error&) {
        throw py::value_error("view must be (azimuth, elevation[, distance]) in degrees, "
                              "degrees and world units, or \"AZ,EL[,DIST]\"");
    }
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
    return TPicture(crestoma::Program(Source, Style), Size);
}

TPicture Surface(const py::handle& Z, const py::handle& X, const py::handle& Y,
                 std::optional<bool> Hidden, std::optional<bool> Axes,
                 std::optional<std::string> Colour, std::optional<std::string> Title,
                 const py::object& View, TSize Size) {
    const scenes::TSurfaceSource Source(Heights(Z, X, Y), "surface");
    return Picture(Source, {Hidden, Axes, std::move(Colour), std::move(Title), View}, Size);
}

TPicture FormulaPicture(const std::string& Expression,
                        std::pair<std::pair<double, double>, std::pair<double, double>> Range,
                        const py::handle& Grid, std::optional<bool> Hidden,
                        std::optional<bool> Axes, std::optional<std::string> Colour,
                        std::optional<std::string> Title, const py::object& View, TSize Size) {
    scenes::TGridSize Points;
    if (py::isinstance<py::int_>(Grid)) {
        Points.Columns = Points.Rows = Grid.cast<int>();
    } else {
        const auto Sides = Grid.cast<std::pair<int, int>>();
        Points = {Sides.first, Sides.second};
    }
    const scenes::TRange Area{Range.first.first, Range.first.second, Range.second.first,
                              Range.second.second};
    const scenes::TSurfaceSource Source(scenes::TFormula(Expression), Points, Area);
    return Picture(Source, {Hidden, Axes, std::move(Colour), std::move(Title), View}, Size);
}

} // namespace

PYBIND11_MODULE(_wireplot, Module) {
    Module.doc() = "Wire-frame pictures of surfaces and spheres, drawn by the wireplot library.";

    // The core's one-line messages, under Python's names for what went wrong.
    py::register_exception_translator([](std::exception_ptr Error) {
        try {
            if (Error) std::rethrow_exception(Error);
        } catch (const scenes::TInputError& E) {
            PyErr_SetString(PyExc_ValueError, E.what());
        } catch (const cli::EUsage& E) {
            PyErr_SetString(PyExc_ValueError, E.what());
        } catch (const scenes::TStyleError& E) {
            PyErr_SetString(PyExc_ValueError, E.what());
        } catch (const output::EOutput& E) {
            PyErr_SetString(PyExc_OSError, E.what());
        } catch (const scenes::TReadError& E) {
            PyErr_SetString(PyExc_OSError, E.what());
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
        .def("save", &TPicture::Save, py::arg("path"),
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
        "spheres", [](TSize Size) { return TPicture(orbivant::Program(), Size); },
        py::arg("size") = TSize{360, 360}, "The nine views of the cube and the sphere.");
}
