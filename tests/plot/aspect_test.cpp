// The box's proportions as a user asks for them, measured on the PNG: true relief in the data's
// unit, a chosen exaggeration of it, a cube whatever the range; each refusal in one line.
#include "wireplot/plot/picture.h"

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace wireplot;

namespace {

// The box of every pixel that is not white in a PNG.
struct TInk {
    int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;
    double Width() const { return Right - Left + 1; }
    double Height() const { return Bottom - Top + 1; }
};

TInk InkOf(const std::string& Png) {
    png_image Image{};
    Image.version = PNG_IMAGE_VERSION;
    TInk Ink;
    if (!png_image_begin_read_from_memory(&Image, Png.data(), Png.size())) return Ink;
    Image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> Bytes(PNG_IMAGE_SIZE(Image));
    if (!png_image_finish_read(&Image, nullptr, Bytes.data(), 0, nullptr)) return Ink;
    for (int Y = 0; Y < int(Image.height); ++Y)
        for (int X = 0; X < int(Image.width); ++X) {
            const png_byte* P = &Bytes[(std::size_t(Y) * Image.width + std::size_t(X)) * 3];
            if (P[0] == 255 && P[1] == 255 && P[2] == 255) continue;
            Ink.Left = std::min(Ink.Left, X), Ink.Right = std::max(Ink.Right, X);
            Ink.Top = std::min(Ink.Top, Y), Ink.Bottom = std::max(Ink.Bottom, Y);
        }
    return Ink;
}

// A plane rising along x: seen from the side, its mesh is one line from corner to corner of the
// box's face, so the ink's box is that face.
plot::TSurface Plane(double XSpan, double YSpan, double Rise) {
    const int Columns = 21, Rows = 11;
    std::vector<double> Z;
    for (int j = 0; j < Rows; ++j)
        for (int i = 0; i < Columns; ++i)
            Z.push_back(Rise * i / (Columns - 1));
    return plot::TSurface::Heights(Z, Columns, Rows, plot::TRange{0, XSpan, 0, YSpan});
}

// The mesh alone, hidden lines on so that the view is fitted to the box, seen from far away
// (no perspective) from the azimuth and elevation given.
plot::TStyle Bare(double Azimuth, double Elevation) {
    plot::TStyle Style;
    Style.Axes = false;
    Style.Colour = plot::TColour::None;
    Style.Title = "";
    Style.Fill = false;
    Style.Antialias = false;
    Style.View = plot::TView{Azimuth, Elevation, 1e5};
    Style.Width = Style.Height = 600;
    return Style;
}

TInk Drawn(const plot::TSurface& Surface, const plot::TStyle& Style) {
    return InkOf(plot::TPicture(Surface, Style).Bytes(output::TPictureKind::Png));
}

TEST(Aspect, DataDrawsTheTrueReliefAndZScaleExaggeratesIt) {
    // 2000 m by 1000 m, 500 m of relief: the box's face is a quarter as high as wide.
    const plot::TSurface Surface = Plane(2000, 1000, 500);
    plot::TStyle Style = Bare(0, 0);
    const TInk Auto = Drawn(Surface, Style);
    Style.Aspect = plot::TAspect{plot::TAspectKind::Data};
    const TInk True = Drawn(Surface, Style);
    Style.ZScale = 3.0;
    const TInk Three = Drawn(Surface, Style);
    const double Relief = True.Height() / True.Width();
    const double Exaggerated = Three.Height() / Three.Width();
    std::printf("height over width: auto %.4f, data %.4f (true 0.25), zscale 3 %.4f (0.75)\n",
                Auto.Height() / Auto.Width(), Relief, Exaggerated);
    EXPECT_NEAR(Relief, 0.25, 0.05 * 0.25);
    EXPECT_NEAR(Exaggerated, 0.75, 0.05 * 0.75);
    // The default keeps its fixed share: 2.4 high for 4 wide.
    EXPECT_NEAR(Auto.Height() / Auto.Width(), 0.6, 0.05 * 0.6);
    // Fitted to the picture however flat: the box spans most of the free width.
    EXPECT_GE(True.Width(), 0.6 * 600);
}

TEST(Aspect, AGivenRatioIsTheBoxsShapeWhateverTheRange) {
    // 10 by 1, rising 10: a sliver by default, a cube at 1:1:1.
    const plot::TSurface Surface = Plane(10, 1, 10);
    plot::TStyle Above = Bare(0, 90), Side = Bare(0, 0);
    const TInk Sliver = Drawn(Surface, Above);
    EXPECT_NEAR(Sliver.Width() / Sliver.Height(), 10.0, 0.5);
    Above.Aspect = Side.Aspect = plot::TAspect{plot::TAspectKind::Ratio, 1, 1, 1};
    const TInk Top = Drawn(Surface, Above), Face = Drawn(Surface, Side);
    std::printf("1:1:1 on 10:1: from above %.4f, from the side %.4f\n", Top.Width() / Top.Height(),
                Face.Height() / Face.Width());
    EXPECT_NEAR(Top.Width() / Top.Height(), 1.0, 0.02);
    EXPECT_NEAR(Face.Height() / Face.Width(), 1.0, 0.02);
    // 2:1:3: three halves as high as wide from the side.
    Side.Aspect = plot::TAspect{plot::TAspectKind::Ratio, 2, 1, 3};
    const TInk Tall = Drawn(Surface, Side);
    EXPECT_NEAR(Tall.Height() / Tall.Width(), 1.5, 0.03);
}

TEST(Aspect, BadProportionsAreRefusedInOneLine) {
    for (const char* Text : {"0:1:1", "1:-1:1", "1:1:x", "1:1", "1:1:1:1", "", "nan:1:1", "inf:1:1",
                             "1e400:1:1", "Data", "1::1"}) {
        SCOPED_TRACE(Text);
        try {
            plot::ParseAspect(Text);
            ADD_FAILURE() << "taken";
        } catch (const plot::EInput& Error) {
            EXPECT_EQ(std::string(Error.what()).find('\n'), std::string::npos);
            EXPECT_NE(std::string(Error.what()).find("aspect"), std::string::npos) << Error.what();
        }
    }
    for (const char* Text : {"0", "-3", "x", "", "inf", "nan", "1e999", "3 3"}) {
        SCOPED_TRACE(Text);
        EXPECT_THROW(plot::ParseZScale(Text), plot::EInput);
    }
    EXPECT_EQ(plot::ParseZScale(" 2.5"), 2.5);
    const plot::TAspect Given = plot::ParseAspect("2:1:0.5");
    EXPECT_EQ(Given.Kind, plot::TAspectKind::Ratio);
    EXPECT_EQ(Given.X, 2.0);
    EXPECT_EQ(Given.Z, 0.5);
    EXPECT_EQ(plot::ParseAspect("data").Kind, plot::TAspectKind::Data);
    // The same checks on a style built in code.
    plot::TStyle Style;
    Style.Aspect = plot::TAspect{plot::TAspectKind::Ratio, 1, 0, 1};
    EXPECT_THROW(plot::CheckStyle(Style), plot::EInput);
    Style.Aspect.reset();
    Style.ZScale = -1.0;
    EXPECT_THROW(plot::CheckStyle(Style), plot::EInput);
    Style.ZScale = std::numeric_limits<double>::infinity();
    EXPECT_THROW(plot::CheckStyle(Style), plot::EInput);
}

} // namespace
