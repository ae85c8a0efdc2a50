// The Python module wireplot: pictures of NumPy arrays, formulas and the spheres, drawn by the
// picture API as the programs draw them. Only conversions live here: arrays and tuples into
// the API's values, its errors into Python's.
#include "wireplot/output/file.h"
#include "wireplot/output/picture_file.h"
#include "wireplot/plot/picture.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cstdint>
#include <filesystem>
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
    explicit TPicture(plot::TPicture Picture) : Picture_(std::move(Picture)) {}

    py::bytes Bytes(output::TPictureKind Kind) const {
        std::string Data;
        {
            const py::gil_scoped_release Free;
            Data = Picture_.Bytes(Kind);
        }
        return py::bytes(Data);
    }

    void Save(const std::filesystem::path& Path) const {
        const py::gil_scoped_release Free;
        Picture_.Write(Path.string());
    }

    TSize Size() const { return {Picture_.Width(), Picture_.Height()}; }

private:
    plot::TPicture Picture_;
};

// The heights of a 2D array-like, rows along y, copied once, x fastest.
template <class T> std::vector<double> CopyHeights(const py::array& Z) {
    const auto View = Z.unchecked<T, 2>();
    std::vector<double> Heights;
    Heights.reserve(static_cast<std::size_t>(View.shape(0)) *
                    static_cast<std::size_t>(View.shape(1)));
    for (py::ssize_t j = 0; j < View.shape(0); ++j)
        for (py::ssize_t i = 0; i < View.shape(1); ++i)
            Heights.push_back(static_cast<double>(View(j, i)));
    return Heights;
}

// Coordinates or a (first, last) pair as doubles; -2..2 for None.
std::vector<double> Doubles(const py::handle& Values, const char* Axis) {
    if (Values.is_none()) return {-2.0, 2.0};
    const auto A = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(Values);
    if (!A || A.ndim() != 1)
        throw py::value_error(std::string(Axis) +
                              " must be a 1D array of coordinates or a (first, last) pair");
    return {A.data(), A.data() + A.size()};
}

plot::TSurface Heights(const py::handle& ZLike, const py::handle& X, const py::handle& Y) {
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
    // The grid and its coordinates are checked before the heights are copied.
    const plot::TRange Range = plot::GridRange(Columns, Rows, Doubles(X, "x"), Doubles(Y, "y"));
    const py::dtype Type = Z.dtype();
    std::vector<double> Heights;
    if (Type.is(py::dtype::of<double>()))
        Heights = CopyHeights<double>(Z);
    else if (Type.is(py::dtype::of<float>()))
        Heights = CopyHeights<float>(Z);
    else if (Type.is(py::dtype::of<std::int64_t>()))
        Heights = CopyHeights<std::int64_t>(Z);
    else if (Type.is(py::dtype::of<std::int32_t>()))
        Heights = CopyHeights<std::int32_t>(Z);
    else
        Heights = CopyHeights<double>(py::array_t<double, py::array::forcecast>::ensure(Z));
    return plot::TSurface::Heights(std::move(Heights), Columns, Rows, Range);
}

// The options the surface viewer's command line has, None taking its default.
struct TStyleOptions {
    std::optional<bool> Hidden, Axes;
    std::optional<std::string> Colour, Title;
    py::object View;
    // The fill and what goes over it.
    std::optional<bool> Fill;
    py::object Light;
    std::optional<std::string> Lines;
    std::optional<int> Contours;
};

// True or False switches the light; (azimuth, elevation) or "AZ,EL" places it.
void TakeLight(const py::handle& Light, plot::TStyle& Style) {
    if (Light.is_none()) return;
    if (py::isinstance<py::bool_>(Light)) {
        Style.Lit = Light.cast<bool>();
        return;
    }
    if (py::isinstance<py::str>(Light)) {
        Style.Light = plot::ParseLight(Light.cast<std::string>());
    } else {
        std::pair<double, double> Angles;
        try {
            Angles = Light.cast<std::pair<double, double>>();
        } catch (const py::cast_error&) {
            throw py::value_error("light must be True, False, (azimuth, elevation) in degrees "
                                  "or \"AZ,EL\"");
        }
        Style.Light = plot::TLight{Angles.first, Angles.second};
    }
    Style.Lit = true;
}

plot::TView ViewOf(const py::handle& View) {
    if (py::isinstance<py::str>(View)) return plot::ParseView(View.cast<std::string>());
    std::vector<double> Values;
    try {
        Values = View.cast<std::vector<double>>();
    } catch (const py::cast_error&) {
        throw py::value_error("view must be (azimuth, elevation[, distance]) in degrees, "
                              "degrees and world units, or \"AZ,EL[,DIST]\"");
    }
    if (Values.size() != 2 && Values.size() != 3)
        throw py::value_error("view must have 2 or 3 numbers: azimuth, elevation[, distance]");
    plot::TView Camera{Values[0], Values[1]};
    if (Values.size() == 3) Camera.Distance = Values[2];
    return Camera;
}

TPicture Picture(const plot::TSurface& Surface, const TStyleOptions& Options, TSize Size) {
    plot::TStyle Style;
    Style.Hidden = Options.Hidden;
    Style.Axes = Options.Axes;
    Style.Colour = Options.Colour;
    // The colouring is checked before the view, the size last.
    plot::CheckStyle(Style);
    Style.Title = Options.Title;
    if (!Options.View.is_none()) Style.View = ViewOf(Options.View);
    Style.Fill = Options.Fill;
    TakeLight(Options.Light, Style);
    Style.Lines = Options.Lines;
    Style.Contours = Options.Contours;
    Style.Width = Size.first;
    Style.Height = Size.second;
    return TPicture(plot::TPicture(Surface, Style));
}

TPicture Surface(const py::handle& Z, const py::handle& X, const py::handle& Y,
                 std::optional<bool> Hidden, std::optional<bool> Axes,
                 std::optional<std::string> Colour, std::optional<std::string> Title,
                 const py::object& View, TSize Size, std::optional<bool> Fill,
                 const py::object& Light, std::optional<std::string> Lines,
                 std::optional<int> Contours) {
    return Picture(Heights(Z, X, Y),
                   {Hidden, Axes, std::move(Colour), std::move(Title), View, Fill, Light,
                    std::move(Lines), Contours},
                   Size);
}

TPicture FormulaPicture(const std::string& Expression,
                        std::pair<std::pair<double, double>, std::pair<double, double>> Range,
                        const py::handle& Grid, std::optional<bool> Hidden,
                        std::optional<bool> Axes, std::optional<std::string> Colour,
                        std::optional<std::string> Title, const py::object& View, TSize Size,
                        std::optional<bool> Fill, const py::object& Light,
                        std::optional<std::string> Lines, std::optional<int> Contours) {
    plot::TGridSize Points;
    if (py::isinstance<py::int_>(Grid)) {
        Points.Columns = Points.Rows = Grid.cast<int>();
    } else {
        const auto Sides = Grid.cast<std::pair<int, int>>();
        Points = {Sides.first, Sides.second};
    }
    const plot::TRange Area{Range.first.first, Range.first.second, Range.second.first,
                            Range.second.second};
    return Picture(plot::TSurface::Formula(Expression, Area, Points),
                   {Hidden, Axes, std::move(Colour), std::move(Title), View, Fill, Light,
                    std::move(Lines), Contours},
                   Size);
}

} // namespace

PYBIND11_MODULE(_wireplot, Module) {
    Module.doc() = "Wire-frame pictures of surfaces and spheres, drawn by the wireplot library.";

    // The library's one-line messages, under Python's names for what went wrong.
    py::register_exception_translator([](std::exception_ptr Error) {
        try {
            if (Error) std::rethrow_exception(Error);
        } catch (const plot::EInput& E) {
            PyErr_SetString(PyExc_ValueError, E.what());
        } catch (const output::EOutput& E) {
            PyErr_SetString(PyExc_OSError, E.what());
        } catch (const plot::ERead& E) {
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
               py::arg("size") = TSize{800, 800}, py::arg("fill") = py::none(),
               py::arg("light") = py::none(), py::arg("lines") = py::none(),
               py::arg("contours") = py::none(),
               "The surface of heights z (2D, rows along y, NaN for gaps) over x and y (1D "
               "coordinates or (first, last); -2..2 when None) in four perspective views.");
    Module.def(
        "formula", &FormulaPicture, py::arg("expr"),
        py::arg("range") = std::make_pair(std::make_pair(-2.0, 2.0), std::make_pair(-2.0, 2.0)),
        py::arg("grid") = 41, py::kw_only(), py::arg("hidden") = py::none(),
        py::arg("axes") = py::none(), py::arg("colour") = py::none(), py::arg("title") = py::none(),
        py::arg("view") = py::none(), py::arg("size") = TSize{800, 800},
        py::arg("fill") = py::none(), py::arg("light") = py::none(), py::arg("lines") = py::none(),
        py::arg("contours") = py::none(),
        "The surface z = expr, a formula in x and y, computed at grid points (n or (nx, "
        "ny)) over range ((x0, x1), (y0, y1)).");
    Module.def(
        "spheres",
        [](TSize Size) { return TPicture(plot::TPicture::Spheres(Size.first, Size.second)); },
        py::arg("size") = TSize{360, 360}, "The nine views of the cube and the sphere.");
}
