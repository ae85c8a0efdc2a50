// A canvas that records its lines as a one-page PDF document of vector lines, its texts in
// the face the other outputs measure with (embedded, only the glyphs used) and its polygons
// as filled paths.
//
// The page is written directly rather than through a PDF library: a page of straight lines in
// a few colours needs a handful of objects, one content stream and a cross-reference table,
// which is less code than adapting a general library, and it loads nothing beyond zlib.
#pragma once

#include "wireplot/kernel/figure.h"
#include "wireplot/output/export.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct z_stream_s;

namespace wireplot::output {

class TByteSink;
class TFont;

/// How a PDF canvas's pixels lie on paper.
struct TPdfPage {
    double PointsPerPixel = 0.75; ///< 1/96 inch
    double LineWidth = 1.0;       ///< in pixels
    /// The paper in points, when larger than the canvas: 0 for the canvas's own size.
    ///@{
    double PaperWidth = 0, PaperHeight = 0;
    ///@}
    /// Where the canvas's top left corner lies on the paper, in points from its top left.
    ///@{
    double Left = 0, Top = 0;
    ///@}
    /// The canvas's pixels a screen's pixel of text takes (TFigureCanvas::TextScale).
    double TextScale = 1.0;
    /// The colour that fills the page first; none leaves it bare.
    std::optional<kernel::TColor> Paper = kernel::clWhite;
};

/// A canvas that makes a one-page PDF: its lines and fills as vectors, its text in embedded
/// subsets of its faces.
class WIREPLOT_OUTPUT_EXPORT TPdfCanvas : public kernel::TFigureCanvas {
public:
    using TPage = TPdfPage; ///< how its pixels lie on paper

    /// A page of Width x Height pixels, of Page's paper, held in memory (deflated) for Document.
    TPdfCanvas(int Width, int Height, TPage Page = {});
    /// The same page written to Sink as it is drawn, deflated on the way, in pieces of
    /// bounded size; Finish ends it. Throws std::bad_alloc when zlib has no memory.
    TPdfCanvas(int Width, int Height, TByteSink& Sink, TPage Page = {});
    ~TPdfCanvas() override;
    TPdfCanvas(const TPdfCanvas&) = delete;
    TPdfCanvas& operator=(const TPdfCanvas&) = delete;
    kernel::TRect ClipRect() const override { return {0, 0, Width_, Height_}; }
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;
    /// Text in the faces that raster and SVG text is set in, each embedded with the glyphs the
    /// page uses, each glyph where the raster puts it; filled in Pen.Color. The text reads back
    /// as written (a ToUnicode map), marks and ligatures included, and so does what no face
    /// has, though it shows as the replacement mark.
    void TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) override;
    /// The box the raster canvas gives the same text.
    kernel::TTextSize TextExtent(std::string_view Text, int Size) const override;
    /// A filled path (nonzero winding) through the pixel corners, in Brush.Color.
    void Polygon(std::span<const kernel::TPoint> Points) override;
    double TextScale() const override { return Page_.TextScale; }
    std::optional<kernel::TColor> Paper() const override { return Page_.Paper; }
    /// Writes the end of the document to the sink; Title and Creator (UTF-8) go into its
    /// information dictionary. Nothing may be drawn afterwards.
    void Finish(const std::string& Title, const std::string& Creator);
    /// The whole document of a canvas held in memory, finished with Title and Creator.
    std::string Document(const std::string& Title, const std::string& Creator);

private:
    class TMemory;
    void Begin();
    void EndPath();
    void FillColour(kernel::TColor Color);
    // Sends the drawing commands gathered so far through the compressor.
    void Spill() {
        if (Content_.size() >= SpillSize) Compress(false);
    }
    void Compress(bool Last);
    void Emit(const std::string& Bytes);
    static constexpr std::size_t SpillSize = 1 << 16;

    int Width_, Height_;
    TPage Page_;
    int PenX_ = 0, PenY_ = 0;
    std::unique_ptr<TMemory> Memory_; // the sink of a canvas held in memory
    TByteSink* Sink_;
    std::size_t Written_ = 0;          // bytes given to the sink
    std::vector<std::size_t> Offsets_; // of the objects, for the cross-reference table
    std::size_t StreamStart_ = 0;      // where the content stream's bytes begin
    std::unique_ptr<z_stream_s> Deflater_;
    bool Finished_ = false;
    std::string Content_; // drawing commands not yet compressed
    // The path under construction: its colour and where it ends.
    bool InPath_ = false;
    int PathX_ = 0, PathY_ = 0;
    // A reader strokes a path as a whole: one of all the page's lines takes it long and much
    // memory, so paths are cut after this many points.
    static constexpr int MaxPathPoints = 256;
    int PathPoints_ = 0;
    kernel::TColor StrokeColour_;
    bool StrokeSet_ = false;
    kernel::TColor FillColour_ = kernel::clWhite;
    bool FillSet_ = false;
    TFont& Font() const;
    mutable std::unique_ptr<TFont> Font_;
    // The glyphs of each face the page shows, by their code in its font less one: a glyph that
    // stands for two texts (a mark alone and within a cluster, say) has two codes.
    struct TCode {
        unsigned Glyph;
        std::string Text; // what it reads as: empty for a cluster's later glyphs
    };
    std::vector<std::vector<TCode>> Codes_;               // by face
    std::map<std::string, unsigned, std::less<>> CodeOf_; // face, glyph and text to the code
    std::string Key_;
};

/// Text as a PDF text string: UTF-16BE with a byte-order mark, in hexadecimal. Bytes that are
/// not UTF-8 become U+FFFD.
WIREPLOT_OUTPUT_EXPORT std::string PdfTextString(std::string_view Utf8);

} // namespace wireplot::output
