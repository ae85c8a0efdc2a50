// A canvas that records its lines as SVG in canvas pixels, with their pen colours: each run of
// connected lines as one <path> (its first point absolute, each next one relative, all whole
// pixels), the paths of one colour in a <g> that sets the stroke once; texts as <text> and
// filled polygons as <polygon>; each group of a kind (BeginGroup) as a <g class="kind">.
#pragma once

#include "wireplot/kernel/figure.h"
#include "wireplot/output/export.h"

#include <memory>
#include <optional>
#include <string>

namespace wireplot::output {

class TFont;
class TSafeFile;

/// How an SVG canvas's pixels lie on paper.
struct TSvgPage {
    /// The drawing's size on paper in millimetres; where 0, its size in CSS pixels (a 96th of
    /// an inch), where that is 0 one a canvas pixel.
    ///@{
    double WidthMm = 0, HeightMm = 0;
    int WidthPixels = 0, HeightPixels = 0;
    ///@}
    double LineWidth = 1.0; ///< in canvas pixels
    /// The canvas's pixels a screen's pixel of text takes (TFigureCanvas::TextScale).
    double TextScale = 1.0;
    /// The page's colour, filling it; none leaves it bare.
    std::optional<kernel::TColor> Paper = kernel::clWhite;
};

/// A canvas that makes an SVG document of its lines, fills and texts, in canvas pixels.
class WIREPLOT_OUTPUT_EXPORT TSvgCanvas : public kernel::TFigureCanvas {
public:
    /// A document held in memory, for Document.
    TSvgCanvas(int Width, int Height, TSvgPage Page = {});
    /// A document written to File as it is drawn, in pieces of bounded size; Finish closes it.
    TSvgCanvas(int Width, int Height, TSafeFile& File, TSvgPage Page = {});
    double TextScale() const override { return Page_.TextScale; }
    ~TSvgCanvas() override;
    kernel::TRect ClipRect() const override { return {0, 0, Width_, Height_}; }
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;
    /// A `<text>` in "DejaVu Sans, sans-serif" at font-size Size, filled in Pen.Color, its
    /// baseline and anchor point computed from DejaVu Sans's own metrics, so that it fills the
    /// box TextExtent reports where the reader has that face. The text is escaped for XML;
    /// bytes that are not UTF-8 and control characters become U+FFFD.
    void TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) override;
    /// The box DejaVu Sans fills, as on the raster; throws EOutput without the font file.
    kernel::TTextSize TextExtent(std::string_view Text, int Size) const override;
    /// A `<polygon>` filled in Brush.Color with fill-rule nonzero; its points lie half a pixel
    /// up and left of the lines' pixel centres, on the pixel corners.
    void Polygon(std::span<const kernel::TPoint> Points) override;
    /// A `<g class="Name">` around what follows; one of the same name right after EndGroup
    /// goes on in the same element.
    void BeginGroup(std::string_view Name) override;
    /// Ends the group; its element is closed before anything else is written.
    void EndGroup() override;
    std::optional<kernel::TColor> Paper() const override { return Page_.Paper; }
    /// The whole document, closed: the page's rectangle of paper (none for a bare page), then every
    /// line and fill in drawing order.
    std::string Document() const;
    /// Writes the rest of the document to the file given at construction.
    void Finish();

private:
    std::string Head() const;
    TFont& Font() const;
    // With a file, the body goes out whenever it holds this much.
    void Spill() {
        if (File_ && Body_.size() >= SpillSize) SpillNow();
    }
    void SpillNow();
    static constexpr std::size_t SpillSize = 1 << 16;
    static constexpr int MaxPathPoints = 1 << 14;
    /// Ends the path and the colour's group under way, before anything else is written.
    void EndRun();
    /// Closes the kind's group once it has ended, before anything else is written.
    void EndKind() {
        if (KindEnded_) CloseKind();
    }
    void CloseKind();

    int Width_, Height_;
    TSvgPage Page_;
    int PenX_ = 0, PenY_ = 0;
    bool InPath_ = false;  // a <path> is open, ending at the pen
    bool InGroup_ = false; // a <g> of GroupColor_ is open
    kernel::TColor GroupColor_ = 0;
    int PathPoints_ = 0; // points of the open path
    std::string Kind_;   // the open <g class>, empty for none
    bool KindEnded_ = false;
    std::string Body_;
    TSafeFile* File_ = nullptr;
    mutable std::unique_ptr<TFont> Font_; // read on the first text
};

} // namespace wireplot::output
