// Pictures in print units: a size in lengths at a resolution, text and lines in points, the
// resolution recorded, vector pages at a printer's pixels.
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using wireplot::testsupport::ReadAll;
using wireplot::testsupport::RunProcess;
using wireplot::testsupport::TProcessResult;
using wireplot::testsupport::TTempDir;

TProcessResult Crestoma(const TTempDir& Dir, std::vector<std::string> Arguments) {
    Arguments.insert(Arguments.begin(), "crestoma");
    return RunProcess(CRESTOMA_PROGRAM, Arguments, {{"CUPS_SERVER", "/nonexistent/cups.sock"}},
                      {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, Dir.Path());
}

// A picture as grey levels, 0 black to 255 white.
struct TGrey {
    int Width = 0, Height = 0;
    std::vector<unsigned char> Rgb; // three bytes a pixel
    int At(int X, int Y) const {
        const std::size_t I = (std::size_t(Y) * std::size_t(Width) + std::size_t(X)) * 3;
        return (Rgb[I] + Rgb[I + 1] + Rgb[I + 2]) / 3;
    }
    bool Coloured(int X, int Y) const {
        const std::size_t I = (std::size_t(Y) * std::size_t(Width) + std::size_t(X)) * 3;
        const int Hi = std::max({Rgb[I], Rgb[I + 1], Rgb[I + 2]});
        const int Lo = std::min({Rgb[I], Rgb[I + 1], Rgb[I + 2]});
        return Hi - Lo > 40;
    }
};

TGrey ReadPng(const std::string& Path) {
    png_image Image{};
    Image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&Image, Path.c_str())) return {};
    Image.format = PNG_FORMAT_RGB;
    TGrey Picture{int(Image.width), int(Image.height), {}};
    Picture.Rgb.resize(PNG_IMAGE_SIZE(Image));
    if (!png_image_finish_read(&Image, nullptr, Picture.Rgb.data(), 0, nullptr)) return {};
    return Picture;
}

// The pixels a metre the PNG records, 0 for none.
unsigned PixelsPerMetre(const std::string& Png) {
    const std::size_t At = Png.find("pHYs");
    if (At == std::string::npos || At + 13 > Png.size()) return 0;
    unsigned X = 0;
    for (int k = 0; k < 4; ++k)
        X = X << 8 | static_cast<unsigned char>(Png[At + 4 + std::size_t(k)]);
    return Png[At + 12] == 1 ? X : 0;
}

// The first page of a PDF rendered at Dpi, without smoothing.
TGrey RenderPdf(const std::string& Path, int Dpi) {
    const TProcessResult R =
        RunProcess("/usr/bin/pdftoppm", {"pdftoppm", "-r", std::to_string(Dpi), "-aa", "no",
                                         "-aaVector", "no", "-singlefile", Path});
    TGrey Picture;
    std::size_t At = 0;
    const auto Token = [&] {
        while (At < R.Out.size() && std::isspace(static_cast<unsigned char>(R.Out[At])))
            ++At;
        const std::size_t Start = At;
        while (At < R.Out.size() && !std::isspace(static_cast<unsigned char>(R.Out[At])))
            ++At;
        return R.Out.substr(Start, At - Start);
    };
    if (R.Code != 0 || Token() != "P6") return {};
    Picture.Width = std::stoi(Token());
    Picture.Height = std::stoi(Token());
    Token();
    Picture.Rgb.assign(R.Out.begin() + std::ptrdiff_t(At + 1), R.Out.end());
    if (Picture.Rgb.size() != std::size_t(Picture.Width) * std::size_t(Picture.Height) * 3)
        return {};
    return Picture;
}

// Of A's ink (darker than mid grey), the share that B has within one pixel.
double InkWithinOne(const TGrey& A, const TGrey& B) {
    long long Ink = 0, Near = 0;
    for (int y = 0; y < A.Height; ++y)
        for (int x = 0; x < A.Width; ++x) {
            if (A.At(x, y) >= 128) continue;
            ++Ink;
            bool Found = false;
            for (int dy = -1; dy <= 1 && !Found; ++dy)
                for (int dx = -1; dx <= 1 && !Found; ++dx) {
                    const int u = x + dx, v = y + dy;
                    Found = u >= 0 && v >= 0 && u < B.Width && v < B.Height && B.At(u, v) < 128;
                }
            Near += Found;
        }
    return Ink > 0 ? double(Near) / double(Ink) : 0.0;
}

// The rows the title's ink spans: the dark rows above the first that holds none below it.
int TitleInkHeight(const TGrey& P) {
    int First = -1, Last = -1;
    for (int y = 0; y < P.Height / 4; ++y) {
        bool Dark = false;
        for (int x = 0; x < P.Width && !Dark; ++x)
            Dark = P.At(x, y) < 128;
        if (Dark && First < 0) First = y;
        if (Dark) Last = y;
        if (!Dark && First >= 0) break;
    }
    return First < 0 ? 0 : Last - First + 1;
}

// The width of the colour bar's frame: the black run atop the column that is coloured most.
int BarFrameWidth(const TGrey& P) {
    int Best = 0, Column = 0;
    for (int x = 0; x < P.Width; ++x) {
        int Count = 0;
        for (int y = 0; y < P.Height; ++y)
            Count += P.Coloured(x, y);
        if (Count > Best) Best = Count, Column = x;
    }
    // Up from the bar's middle to its top edge, whatever text stands above it.
    int y = P.Height / 2;
    while (y >= 0 && P.At(Column, y) >= 64)
        --y;
    int Run = 0;
    while (y >= 0 && P.At(Column, y) < 64)
        --y, ++Run;
    return Run;
}

const std::vector<std::string> Surface = {"--function", "sin(x)*cos(y)", "--no-antialias"};

std::vector<std::string> With(std::vector<std::string> More) {
    std::vector<std::string> All = Surface;
    All.insert(All.end(), More.begin(), More.end());
    return All;
}

// At 600 dpi the picture is the one at 300 dpi at twice the pixels: its size, its text and its
// lines; the resolution is recorded.
TEST(PrintUnits, ALengthAtTwiceTheResolutionIsTheSameFigureAtTwiceThePixels) {
    TTempDir Dir;
    struct TCase {
        int Dpi, Width, Height;
    };
    std::vector<TGrey> Pictures;
    for (const TCase C : {TCase{300, 1004, 827}, TCase{600, 2008, 1654}}) {
        SCOPED_TRACE(C.Dpi);
        // Appended, not "f" + a string: GCC's optimiser warns falsely on that.
        std::string Name = "f";
        Name += std::to_string(C.Dpi);
        Name += ".png";
        const TProcessResult R = Crestoma(
            Dir, With({"--size", "85mmx70mm", "--dpi", std::to_string(C.Dpi), "--export", Name}));
        ASSERT_EQ(R.Code, 0) << R.Err;
        const std::string Bytes = ReadAll(Dir.File(Name));
        EXPECT_EQ(PixelsPerMetre(Bytes), unsigned(std::lround(C.Dpi / 0.0254)));
        Pictures.push_back(ReadPng(Dir.File(Name)));
        EXPECT_EQ(Pictures.back().Width, C.Width);
        EXPECT_EQ(Pictures.back().Height, C.Height);
    }
    const int Title300 = TitleInkHeight(Pictures[0]), Title600 = TitleInkHeight(Pictures[1]);
    // 8-point values, a title a third larger: about 45 pixels of ink at 300 dpi.
    EXPECT_GT(Title300, 25);
    EXPECT_NEAR(double(Title600) / Title300, 2.0, 0.12) << Title300 << " " << Title600;
    const int Line300 = BarFrameWidth(Pictures[0]), Line600 = BarFrameWidth(Pictures[1]);
    // Half a point: 2 pixels at 300 dpi, 4 at 600.
    EXPECT_EQ(Line300, 2);
    EXPECT_EQ(Line600, 4);
    // A line width and a text size asked for.
    ASSERT_EQ(Crestoma(Dir, With({"--size", "85mmx70mm", "--dpi", "300", "--line-width", "1.5",
                                  "--font-size", "16", "--export", "big.png"}))
                  .Code,
              0);
    const TGrey Big = ReadPng(Dir.File("big.png"));
    EXPECT_EQ(BarFrameWidth(Big), 6);
    EXPECT_NEAR(double(TitleInkHeight(Big)) / Title300, 2.0, 0.12);
}

// A page in lengths is that size on paper, and so is a drawing's.
TEST(PrintUnits, PagesAndDrawingsHaveThePhysicalSize) {
    TTempDir Dir;
    for (const std::string& Size : {std::string("85mmx70mm"), std::string("8.5cmx7cm")}) {
        SCOPED_TRACE(Size);
        const TProcessResult R =
            Crestoma(Dir, With({"--size", Size, "--dpi", "600", "--export", "p.pdf"}));
        ASSERT_EQ(R.Code, 0) << R.Err;
        const std::string Info = RunProcess("/usr/bin/pdfinfo", {"pdfinfo", Dir.File("p.pdf")}).Out;
        const std::size_t At = Info.find("Page size:");
        ASSERT_NE(At, std::string::npos);
        double W = 0, H = 0;
        ASSERT_EQ(std::sscanf(Info.c_str() + At, "Page size: %lf x %lf", &W, &H), 2);
        EXPECT_NEAR(W / 72 * 25.4, 85.0, 0.1);
        EXPECT_NEAR(H / 72 * 25.4, 70.0, 0.1);
        ASSERT_EQ(Crestoma(Dir, With({"--size", Size, "--dpi", "600", "--export", "p.svg"})).Code,
                  0);
        const std::string Svg = ReadAll(Dir.File("p.svg"));
        double SW = 0, SH = 0;
        const std::size_t Tag = Svg.find("<svg ");
        ASSERT_NE(Tag, std::string::npos);
        ASSERT_EQ(std::sscanf(Svg.c_str() + Svg.find("width=\"", Tag),
                              "width=\"%lfmm\" height=\"%lfmm\"", &SW, &SH),
                  2);
        EXPECT_NEAR(SW, 85.0, 0.1);
        EXPECT_NEAR(SH, 70.0, 0.1);
    }
    // Inches: 3.5 x 2.8 at 200 dpi.
    ASSERT_EQ(
        Crestoma(Dir, With({"--size", "3.5inx2.8in", "--dpi", "200", "--export", "i.png"})).Code,
        0);
    const TGrey Inches = ReadPng(Dir.File("i.png"));
    EXPECT_EQ(Inches.Width, 700);
    EXPECT_EQ(Inches.Height, 560);
}

// The seen pieces of a surface's lines on a PDF are found at its resolution: rendered there, they
// are the PNG's lines, not dashes along the silhouettes.
TEST(PrintUnits, APdfRenderedAtItsResolutionHasThePngsLines) {
    TTempDir Dir;
    for (const auto& [Dpi, PageDpi] : {std::pair{300, 300}, std::pair{600, 600}}) {
        SCOPED_TRACE(Dpi);
        const std::vector<std::string> Picture = {
            "--function", "sin(2*x)*cos(3*y)", "--grid",  "60", "--no-fill",      "--colour",
            "none",       "--no-axes",         "--title", "",   "--no-antialias", "--size",
            "85mmx70mm"};
        std::vector<std::string> Png = Picture, Pdf = Picture;
        Png.insert(Png.end(), {"--dpi", std::to_string(Dpi), "--export", "m.png"});
        Pdf.insert(Pdf.end(), {"--dpi", std::to_string(PageDpi), "--export", "m.pdf"});
        ASSERT_EQ(Crestoma(Dir, Png).Code, 0);
        ASSERT_EQ(Crestoma(Dir, Pdf).Code, 0);
        const TGrey Drawn = ReadPng(Dir.File("m.png")),
                    Rendered = RenderPdf(Dir.File("m.pdf"), Dpi);
        ASSERT_GT(Rendered.Width, 0);
        EXPECT_NEAR(Rendered.Width, Drawn.Width, 1);
        EXPECT_NEAR(Rendered.Height, Drawn.Height, 1);
        const double PngInPdf = InkWithinOne(Drawn, Rendered),
                     PdfInPng = InkWithinOne(Rendered, Drawn);
        RecordProperty("png_in_pdf_" + std::to_string(Dpi), std::to_string(PngInPdf));
        RecordProperty("pdf_in_png_" + std::to_string(Dpi), std::to_string(PdfInPng));
        std::printf("dpi %d: png ink in pdf %.4f, pdf ink in png %.4f\n", Dpi, PngInPdf, PdfInPng);
        EXPECT_GE(PngInPdf, 0.95);
        EXPECT_GE(PdfInPng, 0.95);
    }
}

// A size in an unknown unit, a resolution out of bounds, a picture beyond the largest side, a
// text or a line of no size: one line, exit code 2, nothing written.
TEST(PrintUnits, BadSizesResolutionsAndWidthsAreRefusedInOneLine) {
    TTempDir Dir;
    const std::vector<std::vector<std::string>> Cases = {
        {"--size", "85ptx70pt"},  {"--size", "85mmx"},
        {"--size", "0mmx70mm"},   {"--size", "mmx70mm"},
        {"--size", "85mmx-70mm"}, {"--size", "1e2mmx70mm"},
        {"--size", "85mm70mm"},   {"--dpi", "9"},
        {"--dpi", "2401"},        {"--dpi", "abc"},
        {"--dpi", "nan"},         {"--size", "2000mmx70mm", "--dpi", "600"},
        {"--size", "800x800mm"},  {"--font-size", "0"},
        {"--font-size", "201"},   {"--line-width", "0"},
        {"--line-width", "29"},   {"--line-width", "-1"},
    };
    for (const std::vector<std::string>& Case : Cases) {
        std::string Shown;
        for (const std::string& A : Case)
            Shown += A + " ";
        SCOPED_TRACE(Shown);
        std::vector<std::string> Again = Case;
        Again.insert(Again.end(), {"--export", "x.png"});
        const TProcessResult E = Crestoma(Dir, With(Again));
        EXPECT_EQ(E.Code, 2);
        EXPECT_TRUE(E.Err.starts_with("crestoma: ")) << E.Err;
        EXPECT_EQ(std::count(E.Err.begin(), E.Err.end(), '\n'), 1) << E.Err;
        EXPECT_EQ(E.Out, "");
    }
    EXPECT_EQ(Dir.Names(), std::set<std::string>{});
}

} // namespace
