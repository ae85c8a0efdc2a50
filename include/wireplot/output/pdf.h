// A canvas that records its lines as a one-page PDF document of vector lines, its texts in
// the standard Helvetica and its polygons as filled paths.
//
// The page is written directly rather than through a PDF library: a page of straight lines in
// a few colours needs five objects, one content stream and a cross-reference table, which is
// less code than adapting a general library, and it loads nothing beyond zlib.
#pragma once

#include "wireplot/kernel/figure.h"
#include "wireplot/output/export.h"

#include <string>

namespace output {

class WIREPLOT_OUTPUT_EXPORT TPdfCanvas : public kernel::TFigureCanvas {
public:
    /// A page of Width x Height pixels of 1/96 inch, white.
    TPdfCanvas(int Width, int Height);
    kernel::TRect ClipRect() const override { return {0, 0, Width_, Height_}; }
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;
    /// Text in Helvetica, one of the fonts every reader has, so nothing is embedded; filled
    /// in Pen.Color. Characters are encoded in WinAnsi; U+2212 reads as a hyphen, and what
    /// WinAnsi lacks as '?'.
    void TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) override;
    /// Helvetica's published advance widths for the characters as encoded; the height is
    /// the font's box, 0.931 em above the baseline and 0.225 em below.
    kernel::TTextSize TextExtent(std::string_view Text, int Size) const override;
    /// A filled path (nonzero winding) through the pixel corners, in Brush.Color.
    void Polygon(std::span<const kernel::TPoint> Points) override;
    /// The whole document; Title and Creator go into its information dictionary.
    std::string Document(const std::string& Title, const std::string& Creator) const;

private:
    void EndPath();
    void FillColour(kernel::TColor Color);

    int Width_, Height_;
    int PenX_ = 0, PenY_ = 0;
    std::string Content_;
    // The path under construction: its colour and where it ends.
    bool InPath_ = false;
    int PathX_ = 0, PathY_ = 0;
    kernel::TColor StrokeColour_;
    bool StrokeSet_ = false;
    kernel::TColor FillColour_ = kernel::clWhite;
    bool FillSet_ = false;
    bool UsesFont_ = false; // the page's resources name Helvetica
};

} // namespace output
