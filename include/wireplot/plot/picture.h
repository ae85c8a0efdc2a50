// A picture: a surface in a style, or the spheres; drawn on any canvas, or written as a PNG,
// SVG or PDF file or its bytes.
//
//   const plot::TPicture Picture(plot::TSurface::Formula("sin(x) * cos(y)"), Style);
//   Picture.Write("surface.svg");
#pragma once

#include "wireplot/kernel/figure.h"
#include "wireplot/output/picture_file.h"
#include "wireplot/plot/export.h"
#include "wireplot/plot/style.h"
#include "wireplot/plot/surface.h"

#include <functional>
#include <memory>
#include <string>

namespace wireplot::plot {

/// What a drawing hands back to its caller while it draws, a window's way to show it grow;
/// an empty hook does nothing. A hook may throw to end the drawing.
struct THooks {
    /// After each mesh line, or each row of cells with hidden lines.
    std::function<void()> LineDone;
    /// After each column of heights computed, and while a view drawn on another thread is
    /// awaited: lets pending work run.
    std::function<void()> ColumnDone;
};

/// A picture, drawn afresh each time it is asked for. Cheap to copy.
class WIREPLOT_PLOT_EXPORT TPicture {
public:
    /// Surface in Style. Throws EInput for a style's value that cannot be drawn (CheckStyle).
    explicit TPicture(const TSurface& Surface = {}, const TStyle& Style = {});
    ~TPicture();
    TPicture(const TPicture&);
    TPicture& operator=(const TPicture&);

    /// The cube and the wire-frame sphere in nine views, written at Width x Height.
    static TPicture Spheres(int Width = 360, int Height = 360);

    /// Pixels of the picture written as a file or bytes.
    int Width() const;
    int Height() const;
    /// What names the picture in a PDF, a print job and a window's title: "3D Surface" for the
    /// built-in surface, "z = " and the formula, the file's name, or "Spheres".
    std::string DocumentName() const;
    /// Whether its lines are found to the pixel (the seen pieces of a surface drawn with more
    /// than the plain views), so that an SVG or a PDF is best drawn at a printer's finer
    /// pixels (output::TPictureInfo::FineVectors).
    bool FineVectors() const;

    /// Draws the picture on Canvas, filling its clip rectangle. Throws EInput when the surface
    /// shows itself bad only now (a formula without a finite height), before anything is drawn.
    void Draw(kernel::TFigureCanvas& Canvas, const THooks& Hooks = {}) const;
    /// The picture as the bytes of a file of Kind, at Width x Height; Hooks as for Draw (an
    /// exception from one ends the drawing).
    std::string Bytes(output::TPictureKind Kind, const THooks& Hooks = {}) const;
    /// Writes the picture into Path, a .png, .svg or .pdf file by its ending; an existing file
    /// is replaced only by a complete one. Throws std::invalid_argument for another ending,
    /// output::EOutput when the file cannot be written, EInput as Draw does; an exception from
    /// a hook ends the drawing and writes nothing.
    void Write(const std::string& Path, const THooks& Hooks = {}) const;

    struct TData;

private:
    explicit TPicture(std::shared_ptr<const TData> Data);
    std::shared_ptr<const TData> Data_;
    friend const TData& Data(const TPicture& Picture);
};

} // namespace wireplot::plot
