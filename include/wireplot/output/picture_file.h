// The picture file: its kind chosen by its name, and the picture written in it. The one place
// that knows which endings make which file.
#pragma once

#include "wireplot/kernel/figure.h"
#include "wireplot/output/export.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wireplot::output {

/// What a picture file holds.
enum class TPictureKind { Png, Svg, Pdf };

/// One kind of picture file as a file dialog offers it.
struct TPictureKindName {
    TPictureKind Kind;       ///< the kind
    const char* Suffix;      ///< the ending without its dot, e.g. "png"
    const char* Description; ///< e.g. "PNG picture"
};

/// Every kind, the default first.
inline constexpr std::array<TPictureKindName, 3> PictureKinds{{
    {TPictureKind::Png, "png", "PNG picture"},
    {TPictureKind::Svg, "svg", "SVG drawing"},
    {TPictureKind::Pdf, "pdf", "PDF document"},
}};

/// The endings a picture file's name may have, for messages: ".png, .svg or .pdf".
inline constexpr const char* PictureEndings = ".png, .svg or .pdf";

/// The kind the ending of Path's last name gives, in any case ("x.PNG" is a PNG); none for
/// another ending or none.
WIREPLOT_OUTPUT_EXPORT std::optional<TPictureKind> PictureKindOf(std::string_view Path);

/// What a program says when memory runs out, whatever it was drawing.
inline constexpr const char* NotEnoughMemory = "not enough memory to draw this picture";

/// The resolution of a picture not given one: a screen's.
inline constexpr double DefaultDpi = 96.0;
/// The resolutions a picture may have, in pixels an inch.
inline constexpr double MinDpi = 10.0, MaxDpi = 2400.0;
/// Lines of a picture in print units, in points: the thinnest that journals ask a figure's
/// lines to keep.
inline constexpr double DefaultLineWidth = 0.5;
/// The least resolution an SVG or a PDF is drawn at: the pieces of lines that a surface leaves
/// in sight are found on its pixels, and rendered finer they must not break into dashes.
inline constexpr double LeastVectorDpi = 300.0;

/// What writing a picture needs besides the drawing.
struct TPictureInfo {
    /// Its size in pixels.
    ///@{
    int Width = 0, Height = 0;
    ///@}
    std::string Title;   ///< the document's title, in a PDF
    std::string Creator; ///< the program that made it, in a PDF
    /// The page's colour; none for a transparent one: a PNG with alpha (drawn twice, on black
    /// and on white paper, to tell what covers each pixel), an SVG or PDF page left bare.
    std::optional<kernel::TColor> Paper = kernel::clWhite;
    /// Pixels an inch, MinDpi to MaxDpi: a PNG records it; an SVG or a PDF is Width / Dpi
    /// inches wide, drawn at VectorDpi.
    double Dpi = DefaultDpi;
    /// Text and lines in print units: the canvas's TextScale is Dpi / 96 (a screen's pixel is
    /// a 96th of an inch), and lines are LineWidth points across. Otherwise lines are one
    /// pixel, as on a screen.
    bool PrintUnits = false;
    double LineWidth = DefaultLineWidth; ///< points (1/72 inch), with PrintUnits
};

/// How many of a vector page's pixels a pixel of Info takes: 1 unless Info asks for print units
/// (a screen's picture keeps its pixels, and its files their size); then LeastVectorDpi / Dpi
/// or 1, whichever is more, but no more than keeps each side within MaxPictureSide, so that
/// the seen pieces of lines, found to the page's pixel, stay whole at print resolution.
WIREPLOT_OUTPUT_EXPORT double VectorScale(const TPictureInfo& Info);

/// Draws the picture.
using TDrawPicture = std::function<void(kernel::TFigureCanvas& Canvas)>;

/// Writes the picture Draw makes at Info's size into Path, of the kind its name asks for. An
/// existing file is replaced only by a complete one. An SVG or a PDF is written as it is
/// drawn, so a large mesh is never held whole. Throws std::invalid_argument for a name of no
/// kind, EOutput when the file cannot be written, std::runtime_error with NotEnoughMemory when
/// the picture does not fit in memory, and whatever Draw throws.
WIREPLOT_OUTPUT_EXPORT void WritePicture(const std::string& Path, const TPictureInfo& Info,
                                         const TDrawPicture& Draw);

/// The largest side of a picture: device coordinates are signed 16 bits.
inline constexpr int MaxPictureSide = 32767;
/// The widest line, in points: a centimetre.
inline constexpr double MaxLineWidth = 28.0;

/// Throws std::invalid_argument unless each side of Info is 1 to MaxPictureSide, its Dpi
/// within MinDpi to MaxDpi and, with PrintUnits, its LineWidth a finite number of points over
/// 0 and at most MaxLineWidth.
WIREPLOT_OUTPUT_EXPORT void CheckPictureSize(const TPictureInfo& Info);

/// The picture Draw makes at Info's size, as the bytes of a file of Kind. Throws as
/// WritePicture does, and std::invalid_argument for a size that CheckPictureSize refuses.
WIREPLOT_OUTPUT_EXPORT std::string PictureBytes(TPictureKind Kind, const TPictureInfo& Info,
                                                const TDrawPicture& Draw);

} // namespace wireplot::output
