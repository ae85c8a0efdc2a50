#include "plot/surface_source.h"

#include "input/text.h"
#include "scenes/threads.h"

#include <algorithm>
#include <utility>

namespace wireplot::plot {

using namespace input;
using namespace scenes;

static_assert(DefaultGridSide == GridPoints, "a formula is sampled as the built-in surface");

TSurfaceSource::TSurfaceSource(TFormula Formula, TGridSize Size, TRange Range)
    : Size_(Size), Range_(Range), Name_(Formula.Text()) {
    CheckGridSize(Size);
    CheckRange(Range);
    Formula_ = std::make_shared<const TFormula>(std::move(Formula));
}

namespace {

// A picture of gaps alone would be blank: refused rather than drawn as if it were the surface.
void RefuseWithoutHeights(const THeightGrid& Grid) {
    const THeightRange Range = HeightRange(Grid);
    if (Range.Empty) throw TInputError("the surface has no finite height: nothing to draw");
    // A flat surface is drawn flat; heights apart by less than the doubles can divide are not.
    if (Range.Max > Range.Min && TooClose(Range.Min, Range.Max))
        throw TInputError("the heights run from " + detail::ShortestNumber(Range.Min) + " to " +
                          detail::ShortestNumber(Range.Max) +
                          ", too close together to compute with");
}

// Heights that share no cell draw nothing, or loose wires: refused as well.
void RefuseWithoutCells(const THeightGrid& Grid) {
    if (Grid.Z.size() <
        std::size_t(std::max(Grid.Columns, 0)) * std::size_t(std::max(Grid.Rows, 0)))
        return;
    const auto Has = [&Grid](int i, int j) { return !IsGap(Grid.At(i, j)); };
    for (int j = 0; j + 1 < Grid.Rows; ++j)
        for (int i = 0; i + 1 < Grid.Columns; ++i)
            if (Has(i, j) && Has(i + 1, j) && Has(i, j + 1) && Has(i + 1, j + 1)) return;
    throw TInputError("the heights make no cell: no four neighbouring grid points all have a "
                      "height, so there is no surface to draw");
}

} // namespace

TSurfaceSource::TSurfaceSource(THeightGrid Heights, std::string Name,
                               std::array<std::string, 3> AxisNames)
    : Name_(std::move(Name)), AxisNames_(std::move(AxisNames)) {
    RefuseWithoutHeights(Heights);
    RefuseWithoutCells(Heights);
    const TSurfaceBox Box = FitIntoBuiltInBox(Heights);
    Heights_ = std::make_shared<const TFittedSurface>(TFittedSurface{std::move(Heights), Box});
}

std::string TSurfaceSource::Title() const {
    if (Formula_) return "z = " + Name_;
    return Name_;
}

TFittedSurface TSurfaceSource::Sampled(const THook& ColumnDone) const {
    TFittedSurface Surface{Formula_->Sample(Size_, Range_, ColumnDone, Threads()), {}};
    RefuseWithoutHeights(Surface.Grid);
    Surface.Box = FitIntoBuiltInBox(Surface.Grid);
    return Surface;
}

std::shared_ptr<const TFittedSurface> TSurfaceSource::Fitted(const THook& ColumnDone) const {
    if (Heights_) return Heights_;
    if (Formula_) return std::make_shared<const TFittedSurface>(Sampled(ColumnDone));
    return std::make_shared<const TFittedSurface>(
        TFittedSurface{BuiltInHeights(ColumnDone), BuiltInBox()});
}

std::shared_ptr<const THeightGrid> TSurfaceSource::Heights(const THook& ColumnDone) const {
    const std::shared_ptr<const TFittedSurface> Surface = Fitted(ColumnDone);
    return {Surface, &Surface->Grid};
}

void TSurfaceSource::Draw(kernel::TCanvas& Canvas, const TSurfaceHooks& Hooks) const {
    if (Heights_) {
        DrawSurface(Canvas, Heights_->Grid, Hooks.LineDone, Hooks.ColumnDone);
    } else if (Formula_) {
        // This call's own grid: a call nested from ColumnDone has its own.
        const TFittedSurface Surface = Sampled(Hooks.ColumnDone);
        DrawSurface(Canvas, Surface.Grid, Hooks.LineDone, Hooks.ColumnDone);
    } else {
        DrawSurface(Canvas, Hooks);
    }
}

void TSurfaceSource::Draw(kernel::TFigureCanvas& Canvas, const TSurfaceStyle& Style,
                          const TSurfaceHooks& Hooks) const {
    if (Style.Plain() && !Style.View && !Style.Shaped())
        return Smoothed(Canvas, Style.Antialias,
                        [&] { Draw(static_cast<kernel::TCanvas&>(Canvas), Hooks); });
    // This call's own heights: a call nested from ColumnDone has its own.
    const std::shared_ptr<const TFittedSurface> Surface = Fitted(Hooks.ColumnDone);
    // The built-in surface's pump stays after each column of heights alone.
    const THook Waiting = BuiltIn() ? THook{} : Hooks.ColumnDone;
    DrawSurfacePicture(Canvas, Surface->Grid, Surface->Box, Style, Hooks.LineDone, Waiting);
}

void DrawPicture(kernel::TFigureCanvas& Canvas, const plot::TSurfaceSource& Source,
                 const scenes::TSurfaceStyle& Style, const scenes::TSurfaceHooks& Hooks) {
    Source.Draw(Canvas, Style, Hooks);
}

std::string DocumentName(const plot::TSurfaceSource& Source) {
    if (Source.BuiltIn()) return "3D Surface";
    // One line of text, whatever the user typed.
    return scenes::OneLine(Source.Title());
}

std::string DocumentName(const plot::TSurfaceSource& Source, const scenes::TSurfaceStyle& Style) {
    if (Style.Title.empty()) return DocumentName(Source);
    // The title at the picture's top names it; it is one line already.
    return Style.Title;
}

} // namespace wireplot::plot
