/*
 * Turns a drawing callback into a PNG, SVG or PDF picture, either as bytes in memory or as a file
 * whose kind follows from its name. Both ways check the limits first, then set up a canvas, run
 * the callback on it and encode the result. PNG draws on one raster, or on two when there is no
 * paper. SVG and PDF share a page geometry worked out from one scale factor, which their own page
 * settings then turn into physical sizes. A file is committed only after its last byte has been
 * written.
 */
#include "wireplot/output/picture_file.h"

#include "wireplot/output/file.h"
#include "wireplot/output/message.h"
#include "wireplot/output/pdf.h"
#include "wireplot/output/png.h"
#include "wireplot/output/raster.h"
#include "wireplot/output/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>

namespace wireplot::output {

// Only the part after the last slash is searched, so a dot in a directory's name doesn't count:
// "a.png/plot" has no kind, while "plot.PDF" matches as "pdf".
std::optional<TPictureKind> PictureKindOf(std::string_view Path) {
    const std::size_t Slash = Path.rfind('/');
    const std::string_view Name = Slash == std::string_view::npos ? Path : Path.substr(Slash + 1);
    const std::size_t Dot = Name.rfind('.');
    if (Dot == std::string_view::npos) return std::nullopt;
    std::string Suffix(Name.substr(Dot + 1));
    for (char& C : Suffix)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    for (const TPictureKindName& Kind : PictureKinds)
        if (Suffix == Kind.Suffix) return Kind.Kind;
    return std::nullopt;
}

namespace {

// Up to six significant digits without trailing zeros, so that a message says 0.5 where
// std::to_string would say 0.500000.
std::string ShownNumber(double Value) {
    char Text[32];
    std::snprintf(Text, sizeof Text, "%g", Value);
    return Text;
}

// A raster of the size on Paper, or a plain message when it does not fit in memory; in print
// units its text scaled and its lines as wide as Info asks.
void MakeRaster(std::optional<TRasterCanvas>& Picture, const TPictureInfo& Info,
                kernel::TColor Paper) {
    // The runtime_error thrown here names the size, and it passes by WritePicture's handler for
    // bad_alloc, so this more exact message is the one that survives.
    try {
        Picture.emplace(Info.Width, Info.Height, Paper);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("not enough memory for a " + std::to_string(Info.Width) + "x" +
                                 std::to_string(Info.Height) + " picture");
    }
    if (Info.PrintUnits) {
        Picture->SetTextScale(Info.Dpi / DefaultDpi);
        // Points to pixels: 1.5 points at 144 dpi are 3 pixels.
        Picture->SetLineWidth(Info.LineWidth * Info.Dpi / 72.0);
    }
}

// A vector page: Scale (VectorScale) of its pixels a pixel of the picture.
struct TVectorPage {
    int Width, Height;
    double Scale, TextScale, LineWidth; // line width in the page's pixels
};

TVectorPage VectorPage(const TPictureInfo& Info) {
    const double Scale = VectorScale(Info);
    const auto Side = [&](int Pixels) {
        // Rounding can move a side off its exact scaled length: 101 pixels at a scale of 1.5 give
        // 152, not 151.5.
        return int(std::clamp(std::lround(Pixels * Scale), 1L, long(MaxPictureSide)));
    };
    const double Units = Info.PrintUnits ? Info.Dpi / DefaultDpi : 1.0;
    return {Side(Info.Width), Side(Info.Height), Scale, Scale * Units,
            Info.PrintUnits ? Info.LineWidth * Info.Dpi / 72.0 * Scale : Scale};
}

TSvgPage SvgPage(const TPictureInfo& Info, const TVectorPage& Page) {
    TSvgPage Svg;
    // A screen's picture keeps its size in CSS pixels; one given a resolution, in millimetres.
    if (Info.PrintUnits || Info.Dpi != DefaultDpi) {
        // Pixels to inches to millimetres: 600 pixels at 300 dpi are 2 inches, or 50.8 mm.
        Svg.WidthMm = Info.Width / Info.Dpi * 25.4;
        Svg.HeightMm = Info.Height / Info.Dpi * 25.4;
    } else {
        Svg.WidthPixels = Info.Width;
        Svg.HeightPixels = Info.Height;
    }
    Svg.LineWidth = Page.LineWidth;
    Svg.TextScale = Page.TextScale;
    Svg.Paper = Info.Paper;
    return Svg;
}

TPdfPage PdfPage(const TPictureInfo& Info, const TVectorPage& Page) {
    TPdfPage Pdf;
    // The page has Dpi * Scale pixels to the inch. At 150 dpi and a scale of 2 each is 0.24
    // points, so a picture 600 pixels wide becomes 1200 page pixels and 288 points, which agrees
    // with PaperWidth.
    Pdf.PointsPerPixel = 72.0 / (Info.Dpi * Page.Scale);
    // The paper as large as the picture at its resolution, to within a rounding of the page's
    // pixels.
    Pdf.PaperWidth = Info.Width * 72.0 / Info.Dpi;
    Pdf.PaperHeight = Info.Height * 72.0 / Info.Dpi;
    Pdf.LineWidth = Page.LineWidth;
    Pdf.TextScale = Page.TextScale;
    Pdf.Paper = Info.Paper;
    return Pdf;
}

// The picture drawn on its paper; on none, drawn on black and on white, to be told apart.
struct TRasters {
    std::optional<TRasterCanvas> Picture, OnWhite;
};

// Without paper Draw runs twice and has to draw the same both times, as the two rasters are
// compared. OnWhite stays empty when there is paper, and callers choose the PNG encoder by that.
void DrawRasters(TRasters& R, const TPictureInfo& Info, const TDrawPicture& Draw) {
    MakeRaster(R.Picture, Info, Info.Paper.value_or(kernel::clBlack));
    Draw(*R.Picture);
    if (Info.Paper) return;
    MakeRaster(R.OnWhite, Info, kernel::clWhite);
    Draw(*R.OnWhite);
}

} // namespace

// How much finer than the picture a vector page is, never below 1. A Dpi of half LeastVectorDpi
// gives 2, unless the longest side would then pass MaxPictureSide, which lowers the factor. Dpi is
// clamped and the side kept at 1 or more, so neither division meets a zero even for sizes not yet
// checked.
double VectorScale(const TPictureInfo& Info) {
    if (!Info.PrintUnits) return 1.0;
    const double Dpi = std::clamp(Info.Dpi, MinDpi, MaxDpi);
    const int Longest = std::max({Info.Width, Info.Height, 1});
    return std::max(
        1.0, std::min(std::max(LeastVectorDpi, Dpi) / Dpi, double(MaxPictureSide) / Longest));
}

void CheckPictureSize(const TPictureInfo& Info) {
    const auto Fits = [](int Side) { return Side >= 1 && Side <= MaxPictureSide; };
    if (!Fits(Info.Width) || !Fits(Info.Height))
        throw std::invalid_argument("picture size " + std::to_string(Info.Width) + "x" +
                                    std::to_string(Info.Height) +
                                    " is out of bounds: each side needs 1 to " +
                                    std::to_string(MaxPictureSide) + " pixels");
    // Written as a negated range so that a NaN, which fails each comparison, is refused too.
    if (!(Info.Dpi >= MinDpi && Info.Dpi <= MaxDpi))
        throw std::invalid_argument("dpi " + ShownNumber(Info.Dpi) + " is out of bounds: 10 to " +
                                    "2400 pixels an inch");
    // Line width matters only in print units; otherwise the value goes unused and isn't checked.
    if (Info.PrintUnits && !(Info.LineWidth > 0.0 && Info.LineWidth <= MaxLineWidth))
        throw std::invalid_argument("line width " + ShownNumber(Info.LineWidth) +
                                    " is out of bounds: more than 0 and at most 28 points");
}

// Unlike WritePicture, this has no handler of its own for bad_alloc.
std::string PictureBytes(TPictureKind Kind, const TPictureInfo& Info, const TDrawPicture& Draw) {
    CheckPictureSize(Info);
    switch (Kind) {
    case TPictureKind::Png: {
        TRasters R;
        DrawRasters(R, Info, Draw);
        return R.OnWhite ? TransparentPngBytes(*R.Picture, *R.OnWhite, Info.Dpi)
                         : PngBytes(*R.Picture, Info.Dpi);
    }
    case TPictureKind::Svg: {
        const TVectorPage Page = VectorPage(Info);
        TSvgCanvas Canvas(Page.Width, Page.Height, SvgPage(Info, Page));
        Draw(Canvas);
        return Canvas.Document();
    }
    case TPictureKind::Pdf: {
        const TVectorPage Page = VectorPage(Info);
        TPdfCanvas Canvas(Page.Width, Page.Height, PdfPage(Info, Page));
        Draw(Canvas);
        return Canvas.Document(Info.Title, Info.Creator);
    }
    }
    // Each case above returns, so only a value outside the three kinds gets here.
    throw std::invalid_argument("no such kind of picture");
}

void WritePicture(const std::string& Path, const TPictureInfo& Info, const TDrawPicture& Draw) {
    const std::optional<TPictureKind> Kind = PictureKindOf(Path);
    if (!Kind)
        throw std::invalid_argument("cannot write '" + ShownText(Path) +
                                    "': the name must end in " + PictureEndings);
    // Checked before a file is opened, so a bad size or resolution leaves the path untouched.
    CheckPictureSize(Info);
    try {
        switch (*Kind) {
        case TPictureKind::Png: {
            TRasters R;
            DrawRasters(R, Info, Draw);
            // Opened only once the drawing is done, so a callback that throws does so before there
            // is a file.
            TSafeFile File(Path);
            if (R.OnWhite)
                WriteTransparentPng(*R.Picture, *R.OnWhite, File, Info.Dpi);
            else
                WritePng(*R.Picture, File, Info.Dpi);
            File.Commit();
            return;
        }
        case TPictureKind::Svg: {
            TSafeFile File(Path);
            const TVectorPage Page = VectorPage(Info);
            TSvgCanvas Canvas(Page.Width, Page.Height, File, SvgPage(Info, Page));
            Draw(Canvas);
            Canvas.Finish();
            File.Commit();
            return;
        }
        case TPictureKind::Pdf: {
            // Deflated as it is drawn, straight into the file: a large mesh is never held.
            TSafeFile File(Path);
            const TVectorPage Page = VectorPage(Info);
            // The canvas keeps a pointer to File and writes to it while drawing, so File must be
            // declared first and outlive it.
            TPdfCanvas Canvas(Page.Width, Page.Height, File, PdfPage(Info, Page));
            Draw(Canvas);
            // Ends the compressed page and writes the fonts, cross-reference table and trailer, so
            // it has to come before Commit.
            Canvas.Finish(Info.Title, Info.Creator);
            File.Commit();
            return;
        }
        }
    } catch (const std::bad_alloc&) {
        // The file being written is gone by now.
        throw std::runtime_error(NotEnoughMemory);
    }
}

} // namespace wireplot::output
