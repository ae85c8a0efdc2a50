// The surface a program shows, and the drawing of it: a formula or heights read by input/,
// fitted into the built-in surface's box and drawn by the scenes. Inside the picture API's
// library; the programs' windows reach it through plot/internal.h.
#pragma once

#include "input/formula.h"
#include "input/grid.h"
#include "scenes/surface.h"
#include "scenes/surface_picture.h"

#include <array>
#include <memory>
#include <string>

namespace wireplot::plot {

/// The surface a program shows: the built-in one, a formula sampled on a grid over a range, or
/// heights read from a file; any but the built-in fitted into the built-in surface's box. Cheap
/// to copy: copies share the formula and the heights.
class TSurfaceSource {
public:
    /// The built-in surface.
    TSurfaceSource() = default;
    /// Formula at Size points over Range; throws input::TInputError for a size or range out of
    /// bounds.
    TSurfaceSource(input::TFormula Formula, input::TGridSize Size, input::TRange Range);
    /// Heights read from a file, fitted into the box here; Name is the file's name, AxisNames
    /// what its header calls x, y and z. Throws input::TInputError when no height is finite.
    TSurfaceSource(input::THeightGrid Heights, std::string Name,
                   std::array<std::string, 3> AxisNames = {});

    bool BuiltIn() const { return !Formula_ && !Heights_; }
    /// The formula, for a surface given by one; null otherwise.
    const input::TFormula* Formula() const { return Formula_.get(); }
    /// How the surface is called: the formula as given, or the file's name; empty for the
    /// built-in surface.
    const std::string& Name() const { return Name_; }
    /// The names of x, y and z from a file's header; empty strings otherwise.
    const std::array<std::string, 3>& AxisNames() const { return AxisNames_; }
    /// What a picture calls the surface by default: "z = " and the formula, or the file's
    /// name; empty for the built-in surface.
    std::string Title() const;
    /// The heights as drawn: a file's are held and shared; the built-in's and a formula's are
    /// computed afresh, ColumnDone running after each line of constant y. Throws input::TInputError
    /// when a formula has no finite height on its grid.
    std::shared_ptr<const input::THeightGrid> Heights(const scenes::THook& ColumnDone = {}) const;
    /// The heights as drawn with the box that tells where their data was (Heights' sharing).
    std::shared_ptr<const scenes::TFittedSurface>
    Fitted(const scenes::THook& ColumnDone = {}) const;
    /// The four views on Canvas: the heights first (ColumnDone between their lines), then the
    /// mesh (LineDone after each of its lines; ColumnDone also while a view drawn on another
    /// thread is awaited). The built-in surface is drawn as DrawSurface draws it. Throws
    /// input::TInputError, before anything is drawn, when no height is finite.
    void Draw(kernel::TCanvas& Canvas, const scenes::TSurfaceHooks& Hooks = {}) const;
    /// The picture Style asks for on Canvas (DrawSurfacePicture), the heights computed first.
    void Draw(kernel::TFigureCanvas& Canvas, const scenes::TSurfaceStyle& Style,
              const scenes::TSurfaceHooks& Hooks = {}) const;

private:
    // A formula's heights, fitted; Heights_ for a file.
    scenes::TFittedSurface Sampled(const scenes::THook& ColumnDone) const;

    std::shared_ptr<const input::TFormula> Formula_;
    input::TGridSize Size_;
    input::TRange Range_;
    std::shared_ptr<const scenes::TFittedSurface> Heights_;
    std::string Name_;
    std::array<std::string, 3> AxisNames_;
};

/// Source's picture in Style on Canvas: the scene's own plain views, line for line, when the
/// style asks for nothing more; the picture Style asks for otherwise, the heights computed
/// first. Throws input::TInputError, before anything is drawn, when no height is finite.
void DrawPicture(kernel::TFigureCanvas& Canvas, const plot::TSurfaceSource& Source,
                 const scenes::TSurfaceStyle& Style, const scenes::TSurfaceHooks& Hooks = {});

/// What names Source in a window's title, a print job and a PDF: "3D Surface" for the
/// built-in one, else its title on one line.
std::string DocumentName(const plot::TSurfaceSource& Source);
/// What names a picture of Source in Style: the title at its top when it has one, else
/// DocumentName(Source).
std::string DocumentName(const plot::TSurfaceSource& Source, const scenes::TSurfaceStyle& Style);

} // namespace wireplot::plot
