// The page under a picture: white as ever, a colour of the user's, or none at all, a PNG with
// alpha whose smoothed edges lie over any ground as the picture drawn on that ground, and SVG
// and PDF pages with nothing under the drawing.
#include "wireplot/plot/picture.h"

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace wireplot;

namespace {

struct TRgba {
    int Width = 0, Height = 0;
    std::vector<std::array<int, 4>> Pixels;
    const std::array<int, 4>& At(int X, int Y) const {
        return Pixels[std::size_t(Y) * std::size_t(Width) + std::size_t(X)];
    }
};

TRgba ReadRgba(const std::string& Png) {
    png_image Image{};
    Image.version = PNG_IMAGE_VERSION;
    TRgba Result;
    if (!png_image_begin_read_from_memory(&Image, Png.data(), Png.size())) return Result;
    Image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> Bytes(PNG_IMAGE_SIZE(Image));
    if (!png_image_finish_read(&Image, nullptr, Bytes.data(), 0, nullptr)) return Result;
    Result.Width = int(Image.width), Result.Height = int(Image.height);
    for (std::size_t i = 0; i + 3 < Bytes.size(); i += 4)
        Result.Pixels.push_back({Bytes[i], Bytes[i + 1], Bytes[i + 2], Bytes[i + 3]});
    return Result;
}

// A user's surface as drawn by default (filled, lit, smoothed, axes and a colour bar), small.
plot::TPicture Picture(std::optional<plot::TBackground> Background, int Threads = 0) {
    plot::TStyle Style;
    Style.Width = 320;
    Style.Height = 240;
    Style.Background = Background;
    Style.Threads = Threads;
    return plot::TPicture(plot::TSurface::Formula("sin(3*x) * cos(2*y)"), Style);
}

const plot::TBackground None{true}, White{}, Black{false, 0x000000};

TEST(Background, NoneLeavesTransparentCornersAndItsEdgesLieOverAnyGroundAsDrawnOnIt) {
    for (const int Threads : {1, 3}) {
        SCOPED_TRACE(Threads);
        const TRgba Clear = ReadRgba(Picture(None, Threads).Bytes(output::TPictureKind::Png));
        const TRgba OnWhite = ReadRgba(Picture(White, Threads).Bytes(output::TPictureKind::Png));
        const TRgba OnBlack = ReadRgba(Picture(Black, Threads).Bytes(output::TPictureKind::Png));
        ASSERT_EQ(Clear.Width, 320);
        ASSERT_EQ(Clear.Height, 240);
        for (const auto& [X, Y] : {std::array{0, 0}, {319, 0}, {0, 239}, {319, 239}})
            EXPECT_EQ(Clear.At(X, Y)[3], 0) << X << ", " << Y;
        // Laid over white or black, every pixel is the one drawn on that ground: smoothed edges
        // and text blend with no fringe of another colour.
        int Opaque = 0, Partial = 0, Worst = 0;
        for (int Y = 0; Y < Clear.Height; ++Y)
            for (int X = 0; X < Clear.Width; ++X) {
                const auto& P = Clear.At(X, Y);
                Opaque += P[3] == 255;
                Partial += P[3] > 0 && P[3] < 255;
                for (int c = 0; c < 3; ++c) {
                    const double Over = (P[c] * P[3] + 255.0 * (255 - P[3])) / 255.0;
                    const double Under = P[c] * P[3] / 255.0;
                    Worst =
                        std::max({Worst, int(std::lround(std::fabs(Over - OnWhite.At(X, Y)[c]))),
                                  int(std::lround(std::fabs(Under - OnBlack.At(X, Y)[c])))});
                }
            }
        std::printf("opaque %d, partly covered %d, farthest from the drawn ground %d levels\n",
                    Opaque, Partial, Worst);
        EXPECT_GT(Opaque, 320 * 240 / 10);
        EXPECT_GT(Partial, 100);
        EXPECT_LE(Worst, 2);
    }
}

TEST(Background, AColourFillsThePageOfEachKind) {
    const plot::TBackground Blue{false, 0x336699};
    const TRgba Png = ReadRgba(Picture(Blue).Bytes(output::TPictureKind::Png));
    ASSERT_EQ(Png.Width, 320);
    for (const auto& [X, Y] : {std::array{0, 0}, {319, 0}, {0, 239}, {319, 239}})
        EXPECT_EQ(Png.At(X, Y), (std::array{0x33, 0x66, 0x99, 255}));
    const std::string Svg = Picture(Blue).Bytes(output::TPictureKind::Svg);
    EXPECT_NE(Svg.find("<rect width=\"100%\" height=\"100%\" fill=\"#336699\"/>"),
              std::string::npos);
    EXPECT_EQ(Svg.find("#ffffff\"/>"), std::string::npos) << "no white ground left";
}

// The page's content stream, inflated.
std::string PdfContent(const std::string& Pdf) {
    const std::size_t Start = Pdf.find("stream\n", Pdf.find("4 0 obj"));
    if (Start == std::string::npos) return {};
    z_stream Z{};
    if (inflateInit(&Z) != Z_OK) return {};
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Pdf.data() + Start + 7));
    Z.avail_in = uInt(Pdf.size() - Start - 7);
    std::string Out;
    char Buffer[1 << 14];
    int Result = Z_OK;
    while (Result == Z_OK) {
        Z.next_out = reinterpret_cast<Bytef*>(Buffer);
        Z.avail_out = sizeof Buffer;
        Result = inflate(&Z, Z_NO_FLUSH);
        Out.append(Buffer, sizeof Buffer - Z.avail_out);
    }
    inflateEnd(&Z);
    return Out;
}

TEST(Background, NoneLeavesSvgAndPdfPagesBareAndAColourFillsThem) {
    const std::string BareSvg = Picture(None).Bytes(output::TPictureKind::Svg);
    const std::string WhiteSvg = Picture(std::nullopt).Bytes(output::TPictureKind::Svg);
    EXPECT_EQ(BareSvg.find("height=\"100%\""), std::string::npos);
    EXPECT_NE(WhiteSvg.find("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>"),
              std::string::npos);
    // No label's ground either: nothing on a bare page is cleared to a colour.
    EXPECT_EQ(BareSvg.find("#ffffff"), std::string::npos);
    EXPECT_NE(BareSvg.find("<text"), std::string::npos);

    // The page is 240 points wide and 180 high (a pixel 3/4 point): the fill of the whole
    // page, first in the content, is there on white and on a colour, and not on none.
    const std::string Page = "0 0 240 180 re f\n";
    const std::string White = PdfContent(Picture(std::nullopt).Bytes(output::TPictureKind::Pdf));
    const std::string Blue =
        PdfContent(Picture(plot::TBackground{false, 0x336699}).Bytes(output::TPictureKind::Pdf));
    const std::string Bare = PdfContent(Picture(None).Bytes(output::TPictureKind::Pdf));
    ASSERT_FALSE(White.empty());
    ASSERT_FALSE(Bare.empty());
    EXPECT_EQ(White.rfind("1 1 1 rg\n" + Page, 0), 0u) << White.substr(0, 80);
    EXPECT_EQ(Blue.rfind("0.2 0.4 0.6 rg\n" + Page, 0), 0u) << Blue.substr(0, 80);
    EXPECT_EQ(Bare.find(Page), std::string::npos) << Bare.substr(0, 80);
}

TEST(Background, BadGroundsAreRefusedInOneLine) {
    for (const char* Text :
         {"", "White", "#12345", "#1234567", "#gg0000", "red", "#ffffff ", "transparent"}) {
        SCOPED_TRACE(Text);
        try {
            plot::ParseBackground(Text);
            ADD_FAILURE() << "taken";
        } catch (const plot::EInput& Error) {
            EXPECT_EQ(std::string(Error.what()).find('\n'), std::string::npos);
            EXPECT_NE(std::string(Error.what()).find("background"), std::string::npos);
        }
    }
    EXPECT_TRUE(plot::ParseBackground("none").None);
    EXPECT_EQ(plot::ParseBackground("white").Rgb, 0xFFFFFFu);
    EXPECT_EQ(plot::ParseBackground("#3366aA").Rgb, 0x3366AAu);
    EXPECT_FALSE(plot::ParseBackground("#000000").None);
}

} // namespace
