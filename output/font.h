// The sans-serif face that every output's text is set in, read through FreeType and shaped by
// HarfBuzz, with faces that fontconfig finds for the characters it lacks, and the UTF-8 reading
// that every canvas's text shares.
#pragma once

#include "wireplot/kernel/figure.h"
#include "wireplot/output/export.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wireplot::output {

/// The font file every raster and SVG text is measured and drawn with (Debian's
/// fonts-dejavu-core unless the build names another).
WIREPLOT_OUTPUT_EXPORT extern const char* const DefaultFontFile;

using kernel::MaxTextSize;

/// The code point that starts at Text[At], advancing At past it. A byte that does not start
/// a well-formed, shortest UTF-8 sequence of a scalar value reads as U+FFFD and is skipped
/// alone.
WIREPLOT_OUTPUT_EXPORT char32_t NextCodePoint(std::string_view Text, std::size_t& At);

/// Where a text lies around the pen's start on its baseline, in whole pixels.
struct TTextLayout {
    int Width = 0;   ///< the box: every glyph's advance and every inked pixel
    int Ascent = 0;  ///< the face's ascent: the box's top lies this far above the baseline
    int Height = 0;  ///< ascent plus descent
    int Origin = 0;  ///< the pen's start, this far right of the box's left edge
    int Advance = 0; ///< where the pen ends, right of its start
};

/// One rendered glyph: 8-bit coverage, Rows rows of Width bytes, Pitch bytes apart, its top
/// left pixel at (Left, Top) relative to the pen's start on the baseline.
struct TGlyphImage {
    int Left, Top, Width, Rows, Pitch;
    const std::uint8_t* Coverage;
};

/// The face's design, in its own units, for a document that embeds it.
struct TFaceMetrics {
    int UnitsPerEm = 1000;
    int Ascender = 0, Descender = 0; ///< above and (negative) below the baseline
    int XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    unsigned Glyphs = 0; ///< how many glyphs the face has
    std::string Name;    ///< its PostScript name, letters and digits only
};

/// One glyph of a laid out text: the face it comes from (0 the main one), its index in that
/// face, the character it shows, the whole pixel its pen starts at, and the text it stands for:
/// its whole shaping cluster (a base with its marks, the letters of a ligature) for the first
/// glyph drawn of that cluster, empty for the others; and whether it reads right to left.
struct TPlacedGlyph {
    unsigned Glyph;
    char32_t Code;
    int PenX;
    unsigned Face = 0;
    std::string_view Text = {};
    bool RightToLeft = false;
};

/// A face's glyphs cut down to those a document shows, as a font file of their own.
struct TFontSubset {
    std::string Bytes;           ///< empty when the face cannot be cut
    std::vector<unsigned> Glyph; ///< the new index of each glyph asked for, in order
};

/// A face loaded from a font file. Not shared between threads: each canvas loads its own.
class WIREPLOT_OUTPUT_EXPORT TFont {
public:
    /// Throws EOutput naming the file and the package to install when it cannot be read.
    explicit TFont(const std::string& Path = DefaultFontFile);
    ~TFont();
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    /// The box of Text at Size pixels to the em (see MaxTextSize); all zero for Size < 1.
    TTextLayout Measure(std::string_view Text, int Size);
    /// Renders Text at Size glyph by glyph, antialiased, in the places Measure counts.
    void Render(std::string_view Text, int Size,
                const std::function<void(const TGlyphImage&)>& Put);

    /// The glyphs of Text at Size in the places Measure counts, in order.
    void Place(std::string_view Text, int Size, const std::function<void(TPlacedGlyph)>& Put);
    /// The design of a face that Place has named (0: the main one).
    TFaceMetrics Metrics(unsigned Face = 0) const;
    /// A glyph's advance in its face's units.
    int AdvanceUnits(unsigned Glyph, unsigned Face = 0) const;
    /// The bytes of one of the main font file's tables ("glyf", say); empty where it has none.
    std::string Table(std::string_view Tag) const;
    /// A TrueType font file of a face's outlines for Glyphs and glyph 0, without hinting, the
    /// glyphs renumbered; empty Bytes when the face cannot be cut.
    TFontSubset Subset(unsigned Face, const std::vector<unsigned>& Glyphs) const;

private:
    struct TFace;
    struct TEngine;
    bool SetSize(int Size);
    bool Sized(unsigned Face);
    unsigned FaceFor(char32_t Code);
    void Lay(std::string_view Text,
             const std::function<void(const TGlyphImage&, int PenX, const TPlacedGlyph&)>& Put);
    std::unique_ptr<TEngine> Engine_;
    int Size_ = 0; // the size asked for last, in pixels to the em
    // A text's characters with the bytes each starts at, their bidirectional types and levels,
    // and its runs of one level and script in the order they are shown: kept, so that laying
    // out a label allocates nothing once they have grown.
    struct TRun {
        std::size_t From, To; // bytes
        std::uint8_t Level;   // odd: right to left
        std::uint8_t Face;
    };
    std::vector<char32_t> Codes_;
    std::vector<std::size_t> Starts_;
    std::vector<std::uint32_t> Types_, Brackets_;
    std::vector<std::uint8_t> Levels_;
    std::vector<std::uint8_t> Faces_; // each character's face
    std::vector<TRun> Runs_;
};

} // namespace wireplot::output
