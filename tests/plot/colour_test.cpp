// Colour by height as a reader checks it: each map's bar runs from that map's low end to its
// high end in the written picture, limits and a name show on the bar, a centre puts the map's
// middle colour at its height, and contour levels at chosen values are drawn at those heights
// and marked on the bar while its values stay an even run.
#include "scenes/colour_map.h"
#include "scenes/surface_picture.h"
#include "tests/support/recording_canvas.h"
#include "wireplot/plot/picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace wireplot;
using scenes::TColourMap;

namespace {

// --- Pixels of a written PNG ------------------------------------------------------------------

struct TImage {
    int Width = 0, Height = 0;
    std::vector<kernel::TColor> Pixels; // 0x00BBGGRR
    kernel::TColor At(int X, int Y) const { return Pixels[std::size_t(Y) * Width + X]; }
};

TImage Decoded(const std::string& Bytes) {
    png_image Image{};
    Image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&Image, Bytes.data(), Bytes.size())) return {};
    Image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> Raw(PNG_IMAGE_SIZE(Image));
    if (!png_image_finish_read(&Image, nullptr, Raw.data(), 0, nullptr)) return {};
    TImage Out{int(Image.width), int(Image.height), {}};
    for (std::size_t i = 0; i + 2 < Raw.size(); i += 3)
        Out.Pixels.push_back(Raw[i] | Raw[i + 1] << 8 | Raw[i + 2] << 16);
    return Out;
}

// The colour bar as the picture shows it: the columns of its outline's two upright sides (the
// two rightmost columns with a long run of black) and the rows that run covers.
struct TBarPixels {
    int Left = -1, Right = -1, Top = -1, Bottom = -1;
    int Middle() const { return (Left + Right) / 2; }
};

TBarPixels FindBar(const TImage& Image) {
    TBarPixels Bar;
    for (int X = Image.Width - 1; X >= Image.Width / 2 && Bar.Left < 0; --X) {
        int Run = 0, Best = 0, BestEnd = 0;
        for (int Y = 0; Y < Image.Height; ++Y) {
            Run = Image.At(X, Y) == kernel::clBlack ? Run + 1 : 0;
            if (Run > Best) Best = Run, BestEnd = Y;
        }
        if (Best < Image.Height / 3) continue;
        if (Bar.Right < 0) {
            Bar.Right = X, Bar.Bottom = BestEnd, Bar.Top = BestEnd - Best + 1;
        } else if (Bar.Right - X > 3) {
            Bar.Left = X;
        }
    }
    return Bar;
}

plot::TStyle Unsmoothed(int Size) {
    plot::TStyle Style;
    Style.Antialias = false;
    Style.Width = Style.Height = Size;
    return Style;
}

TImage Png(const plot::TSurface& Surface, const plot::TStyle& Style) {
    return Decoded(plot::TPicture(Surface, Style).Bytes(output::TPictureKind::Png));
}

// --- Texts and lines of the bar on a canvas ---------------------------------------------------

// A recording canvas that keeps the group of each line, text and polygon.
class TGroupedCanvas : public testsupport::TRecordingCanvas {
public:
    using TRecordingCanvas::TRecordingCanvas;
    void BeginGroup(std::string_view Name) override { Group_ = Name; }
    void EndGroup() override { Group_.clear(); }
    void LineTo(int X, int Y) override {
        TRecordingCanvas::LineTo(X, Y);
        LineGroups.push_back(Group_);
    }
    void TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) override {
        TRecordingCanvas::TextOut(X, Y, Text, Anchor, Size);
        TextGroups.push_back(Group_);
    }
    void Polygon(std::span<const kernel::TPoint> Points) override {
        TRecordingCanvas::Polygon(Points);
        PolygonGroups.push_back(Group_);
    }
    std::vector<std::string> LineGroups, TextGroups, PolygonGroups;

    std::vector<std::string> TextsOf(std::string_view Group) const {
        std::vector<std::string> Out;
        for (std::size_t k = 0; k < Texts.size(); ++k)
            if (TextGroups[k] == Group) Out.push_back(Texts[k].Text);
        return Out;
    }

private:
    std::string Group_;
};

// z = x over 0..10 by 0..1: a height is a place along x.
scenes::TFittedSurface Ramp() {
    input::THeightGrid Grid;
    Grid.Columns = 41, Grid.Rows = 5;
    Grid.X0 = 0, Grid.X1 = 10, Grid.Y0 = 0, Grid.Y1 = 1;
    for (int j = 0; j < Grid.Rows; ++j)
        for (int i = 0; i < Grid.Columns; ++i)
            Grid.Z.push_back(Grid.X(i));
    const scenes::TSurfaceBox Box = scenes::FitIntoBuiltInBox(Grid);
    return {std::move(Grid), Box};
}

// A text of the bar as a number: the typographic minus read as '-'.
std::optional<double> Number(const std::string& Given) {
    // Built afresh, not replaced in place: GCC's optimiser warns falsely on the latter.
    const std::string_view Minus = "\u2212";
    std::string Text;
    for (std::size_t At = 0; At < Given.size();) {
        if (Given.compare(At, Minus.size(), Minus) == 0) {
            Text += '-';
            At += Minus.size();
        } else {
            Text += Given[At++];
        }
    }
    try {
        std::size_t Used = 0;
        const double V = std::stod(Text, &Used);
        if (Used == Text.size()) return V;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

TEST(ColourMaps, EachRunsBetweenItsPublishedEndsAndItsLightnessAsDesigned) {
    const struct {
        TColourMap Map;
        unsigned Low, High; // #rrggbb
        bool Rising;        // lightness rises along the whole map
    } Maps[] = {
        {TColourMap::Viridis, 0x440154, 0xfde725, true},
        {TColourMap::Cividis, 0x00204d, 0xffea46, true},
        {TColourMap::Magma, 0x000004, 0xfcfdbf, true},
        {TColourMap::Inferno, 0x000004, 0xfcffa4, true},
        {TColourMap::Plasma, 0x0d0887, 0xf0f921, true},
        {TColourMap::Grey, 0x000000, 0xffffff, true},
    };
    const auto Near = [](kernel::TColor C, unsigned Rgb) {
        const kernel::TRgb Got = kernel::RgbOf(C);
        return std::abs(Got.R - int(Rgb >> 16)) <= 3 &&
               std::abs(Got.G - int(Rgb >> 8 & 0xff)) <= 3 &&
               std::abs(Got.B - int(Rgb & 0xff)) <= 3;
    };
    for (const auto& M : Maps) {
        SCOPED_TRACE(scenes::ColourMapNames[std::size_t(M.Map)]);
        EXPECT_TRUE(Near(scenes::ColourAt(0, M.Map), M.Low));
        EXPECT_TRUE(Near(scenes::ColourAt(1, M.Map), M.High));
        for (int n = 1; n < scenes::ColourSteps; ++n)
            EXPECT_GT(scenes::Lightness(scenes::ColourTable(M.Map)[std::size_t(n)]),
                      scenes::Lightness(scenes::ColourTable(M.Map)[std::size_t(n - 1)]) - 1e-3)
                << n;
    }
    // The viridis of a picture not asked for a map is the map it always had.
    EXPECT_EQ(scenes::ColourTable(TColourMap::Viridis), scenes::ColourTable(TColourMap{}));

    // Blue through white to red, as light at each distance below the middle as above it, and
    // lightest in the middle.
    const auto& Diverging = scenes::ColourTable(TColourMap::Diverging);
    const kernel::TRgb Blue = kernel::RgbOf(Diverging.front()),
                       Red = kernel::RgbOf(Diverging.back());
    EXPECT_GT(Blue.B, Blue.R + 60);
    EXPECT_GT(Red.R, Red.B + 60);
    const kernel::TRgb White = kernel::RgbOf(scenes::ColourAt(0.5, TColourMap::Diverging));
    EXPECT_GT(std::min({White.R, White.G, White.B}), 235);
    for (int n = 0; n < scenes::ColourSteps / 2; ++n) {
        const double Below = scenes::Lightness(Diverging[std::size_t(n)]);
        const double Above = scenes::Lightness(Diverging[std::size_t(scenes::ColourSteps - 1 - n)]);
        EXPECT_NEAR(Below, Above, 0.01) << n;
        if (n > 0) {
            EXPECT_GT(Below, scenes::Lightness(Diverging[std::size_t(n - 1)])) << n;
        }
    }
    EXPECT_EQ(scenes::ParseColourMap("gray"), TColourMap::Grey);
}

TEST(ColourMaps, ACentreIsTheMiddleColourEachSideReachingItsEnd) {
    for (const TColourMap Map : {TColourMap::Diverging, TColourMap::Magma}) {
        const auto& Table = scenes::ColourTable(Map);
        // Heights -4000..1000 about sea level: either end its colour, sea level the middle.
        const scenes::THeightColour Colour = scenes::HeightColour(-4000, 1000, Map, 0.0);
        EXPECT_EQ(Colour(-4000), Table.front());
        EXPECT_EQ(Colour(1000), Table.back());
        EXPECT_EQ(Colour(0), Table[scenes::ColourSteps / 2]);
        // Halfway up each side is a quarter of the map from its end.
        EXPECT_EQ(Colour(-2000), scenes::ColourAt(0.25, Map));
        EXPECT_EQ(Colour(500), scenes::ColourAt(0.75, Map));
        // Beyond the ends, the ends; a gap, the middle.
        EXPECT_EQ(Colour(-1e9), Table.front());
        EXPECT_EQ(Colour(1e300), Table.back());
        EXPECT_EQ(Colour(NAN), Table[scenes::ColourSteps / 2]);
        // A centre beyond the range leaves that side's colours unused.
        EXPECT_EQ(scenes::HeightColour(10, 20, Map, 0.0)(10), scenes::ColourAt(0.75, Map));
    }
}

TEST(ColourBar, EachMapsBarEndsAreThatMapsEndsInTheWrittenPicture) {
    const plot::TSurface Surface = plot::TSurface::Formula("x*y");
    for (std::size_t k = 0; k < scenes::ColourMapNames.size(); ++k) {
        SCOPED_TRACE(scenes::ColourMapNames[k]);
        plot::TStyle Style = Unsmoothed(400);
        Style.ColourMap = plot::TColourMap(k);
        const TImage Image = Png(Surface, Style);
        const TBarPixels Bar = FindBar(Image);
        ASSERT_GE(Bar.Left, 0);
        ASSERT_GT(Bar.Bottom - Bar.Top, 100);
        const auto& Table = scenes::ColourTable(TColourMap(k));
        EXPECT_EQ(Image.At(Bar.Middle(), Bar.Top + 1), Table.back());
        EXPECT_EQ(Image.At(Bar.Middle(), Bar.Bottom - 1), Table.front());
        // Every colour of the bar is the map's, in order up the bar.
        std::size_t Last = 0;
        for (int Y = Bar.Bottom - 1; Y > Bar.Top; --Y) {
            const auto At = std::find(Table.begin(), Table.end(), Image.At(Bar.Middle(), Y));
            ASSERT_NE(At, Table.end()) << Y;
            EXPECT_GE(std::size_t(At - Table.begin()), Last) << Y;
            Last = std::size_t(At - Table.begin());
        }
    }
}

TEST(ColourBar, LimitsSpanTheBarAndHeightsBeyondExtendItInTheEndColours) {
    // x*y over -2..2 reaches -4 and 4.
    const plot::TSurface Surface = plot::TSurface::Formula("x*y");
    const auto& Table = scenes::ColourTable(TColourMap::Viridis);
    // The limits for x*y, and for the ramp's heights 0..10: beyond both ends, or around all.
    const struct {
        plot::TColourLimits Limits, RampLimits;
        bool Extended;
    } Cases[] = {{{-1, 2.5}, {2, 7}, true}, {{-10, 10}, {-5, 20}, false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Limits.Lo);
        plot::TStyle Style = Unsmoothed(400);
        Style.ColourLimits = Case.Limits;
        const TImage Image = Png(Surface, Style);
        const TBarPixels Bar = FindBar(Image);
        ASSERT_GE(Bar.Left, 0);
        EXPECT_EQ(Image.At(Bar.Middle(), Bar.Top + 1), Table.back());
        EXPECT_EQ(Image.At(Bar.Middle(), Bar.Bottom - 1), Table.front());
        // A triangle of the end colour beyond each side's end, narrowing to a point.
        const kernel::TColor Above = Image.At(Bar.Middle(), Bar.Top - 3);
        const kernel::TColor Below = Image.At(Bar.Middle(), Bar.Bottom + 3);
        EXPECT_EQ(Above == Table.back(), Case.Extended);
        EXPECT_EQ(Below == Table.front(), Case.Extended);
        if (Case.Extended) {
            EXPECT_NE(Image.At(Bar.Left + 1, Bar.Top - 3), Table.back());
            EXPECT_NE(Image.At(Bar.Left + 1, Bar.Bottom + 3), Table.front());
        }

        // The values beside the bar are the limits' ticks, an even run; the surface's colours
        // are held to the ends beyond them.
        TGroupedCanvas Canvas(400, 400);
        scenes::TSurfaceRequest Request;
        Request.ColourLimits = scenes::TColourLimits{Case.RampLimits.Lo, Case.RampLimits.Hi};
        Request.ColourLabel = "height (m)";
        const scenes::TFittedSurface S = Ramp();
        scenes::DrawSurfacePicture(Canvas, S.Grid, S.Box,
                                   scenes::ResolveSurfaceStyle(Request, true, "ramp"));
        const std::vector<std::string> Texts = Canvas.TextsOf("colour-bar");
        ASSERT_GE(Texts.size(), 3u);
        EXPECT_EQ(Texts.front(), "height (m)");
        std::vector<double> Values;
        for (std::size_t k = 1; k < Texts.size(); ++k)
            Values.push_back(Number(Texts[k]).value_or(NAN));
        const double Span = Case.RampLimits.Hi - Case.RampLimits.Lo;
        EXPECT_NEAR(Values.front(), Case.RampLimits.Lo, 0.25 * Span);
        EXPECT_NEAR(Values.back(), Case.RampLimits.Hi, 0.25 * Span);
        for (std::size_t k = 2; k < Values.size(); ++k)
            EXPECT_NEAR(Values[k] - Values[k - 1], Values[1] - Values[0], 1e-9) << k;
        std::size_t Triangles = 0;
        for (const auto& G : Canvas.PolygonGroups)
            Triangles += G == "colour-bar";
        EXPECT_EQ(Triangles, Case.Extended ? 2u : 0u);
    }
}

TEST(ColourBar, ACentrePutsTheMapsMiddleColourAtItsHeightOnTheBar) {
    // Heights -3..1: sea level at three quarters of the way up.
    const plot::TSurface Surface = plot::TSurface::Formula("x", {-3, 1, 0, 1});
    plot::TStyle Style = Unsmoothed(500);
    Style.ColourMap = plot::TColourMap::Diverging;
    Style.ColourCentre = 0.0;
    const TImage Image = Png(Surface, Style);
    const TBarPixels Bar = FindBar(Image);
    ASSERT_GE(Bar.Left, 0);
    const auto& Table = scenes::ColourTable(TColourMap::Diverging);
    const int Sea = Bar.Bottom - int(std::lround(0.75 * (Bar.Bottom - Bar.Top)));
    bool Middle = false;
    for (int Y = Sea - 1; Y <= Sea + 1; ++Y)
        Middle = Middle || Image.At(Bar.Middle(), Y) == Table[scenes::ColourSteps / 2];
    EXPECT_TRUE(Middle) << "row " << Sea;
    // Below it the blues down to the darkest, above it the reds up to the darkest.
    EXPECT_EQ(Image.At(Bar.Middle(), Bar.Bottom - 1), Table.front());
    EXPECT_EQ(Image.At(Bar.Middle(), Bar.Top + 1), Table.back());
    const kernel::TRgb Low = kernel::RgbOf(Image.At(Bar.Middle(), (Sea + Bar.Bottom) / 2));
    const kernel::TRgb High = kernel::RgbOf(Image.At(Bar.Middle(), (Sea + Bar.Top) / 2));
    EXPECT_GT(Low.B, Low.R);
    EXPECT_GT(High.R, High.B);
    // The same without a centre: the middle colour halfway up.
    Style.ColourCentre.reset();
    const TImage Even = Png(Surface, Style);
    EXPECT_NE(Even.At(Bar.Middle(), Sea), Image.At(Bar.Middle(), Sea));
}

TEST(ContourValues, LinesStandAtTheChosenHeightsAndAreMarkedOnTheBarBetweenItsEvenTicks) {
    const scenes::TFittedSurface S = Ramp();
    scenes::TSurfaceRequest Request;
    Request.ContourValues = std::vector<double>{7, 1, 2.5};
    // From straight above and far: a height of the ramp is a column of the canvas.
    Request.View = scenes::TCamera{0, 89, 1e5};
    Request.Hidden = false;
    Request.Fill = false;
    Request.Axes = false;
    TGroupedCanvas Canvas(600, 600);
    scenes::DrawSurfacePicture(Canvas, S.Grid, S.Box,
                               scenes::ResolveSurfaceStyle(Request, true, "ramp"));

    // The contours' columns, as many as the values, spaced as the values are.
    std::map<int, int> Columns;
    for (std::size_t k = 0; k < Canvas.Lines.size(); ++k)
        if (Canvas.LineGroups[k] == "contours") {
            const auto& L = Canvas.Lines[k];
            EXPECT_LE(std::abs(L.X1 - L.X2), 1) << L;
            ++Columns[(L.X1 + L.X2) / 2];
        }
    std::vector<double> At; // the columns, those a pixel apart taken as one
    for (const auto& [X, Count] : Columns)
        if (At.empty() || X - At.back() > 2) At.push_back(X);
    ASSERT_EQ(At.size(), 3u);
    EXPECT_NEAR((At[1] - At[0]) / (At[2] - At[0]), (2.5 - 1) / (7 - 1.0), 0.02);

    // On the bar: a line across at each value, spaced as they are, and a mark at its left.
    std::vector<int> Rows;
    int BarLeft = 0, BarRight = 0;
    for (std::size_t k = 0; k < Canvas.Lines.size(); ++k) {
        const auto& L = Canvas.Lines[k];
        if (Canvas.LineGroups[k] != "colour-bar" || L.Y1 != L.Y2) continue;
        if (L.Color != kernel::clBlack) {
            Rows.push_back(L.Y1);
            BarLeft = L.X1, BarRight = L.X2;
        }
    }
    ASSERT_EQ(Rows.size(), 3u);
    std::sort(Rows.begin(), Rows.end(), std::greater<>());
    // The bar spans 0..10: 1, 2.5 and 7 at a tenth, a quarter and seven tenths of it.
    const double Unit = (Rows[0] - Rows[2]) / 6.0;
    EXPECT_NEAR(Rows[0] - Rows[1], 1.5 * Unit, 1.0);
    for (const int Y : Rows) {
        const bool Marked = std::any_of(Canvas.Lines.begin(), Canvas.Lines.end(), [&](auto& L) {
            return L.Y1 == Y && L.Y2 == Y && L.Color == kernel::clBlack &&
                   std::max(L.X1, L.X2) == std::min(BarLeft, BarRight);
        });
        EXPECT_TRUE(Marked) << Y;
    }
    // The values beside it are its nice ticks alone, at even steps: no level among them.
    EXPECT_EQ(Canvas.TextsOf("colour-bar"),
              (std::vector<std::string>{"z", "0", "2", "4", "6", "8", "10"}));
}

TEST(ContourValues, ParsedRisingEachOnceAndRefusedWhenNotNumbers) {
    EXPECT_EQ(scenes::ParseContourValues("250,0,100,0"), (std::vector<double>{0, 100, 250}));
    EXPECT_EQ(scenes::ParseContourValues("-2.5,"), (std::vector<double>{-2.5}));
    EXPECT_EQ(scenes::ParseContourValues(" 1 , +2"), (std::vector<double>{1, 2}));
    for (const char* Bad : {"", ",", "1,,2", "1,two", ",1", "1,2,", "nan,1", "1,inf", "0x10,1"})
        EXPECT_THROW(scenes::ParseContourValues(Bad), scenes::TStyleError) << Bad;
    // Chosen values with a count are refused; values alone are what the style keeps.
    scenes::TSurfaceRequest Both;
    Both.Contours = 5;
    Both.ContourValues = std::vector<double>{1};
    EXPECT_THROW(scenes::ResolveSurfaceStyle(Both, true, ""), scenes::TStyleError);
    plot::TStyle Style;
    Style.ContourValues = std::vector<double>(51, 1.0);
    EXPECT_THROW(plot::CheckStyle(Style), plot::EInput);
    Style.ContourValues = std::vector<double>{1, NAN};
    EXPECT_THROW(plot::CheckStyle(Style), plot::EInput);
    Style.ContourValues.reset();
    Style.ColourMap = plot::TColourMap(200);
    EXPECT_THROW(plot::CheckStyle(Style), plot::EInput);
    Style.ColourMap.reset();
    Style.ColourLimits = plot::TColourLimits{1, 1};
    EXPECT_THROW(plot::CheckStyle(Style), plot::EInput);
    Style.ColourLimits = plot::TColourLimits{NAN, NAN};
    EXPECT_THROW(plot::CheckStyle(Style), plot::EInput);
    // One end open is the data's own.
    Style.ColourLimits = plot::TColourLimits{0, NAN};
    EXPECT_NO_THROW(plot::CheckStyle(Style));
    Style.ColourLimits.reset();
    Style.ColourCentre = INFINITY;
    EXPECT_THROW(plot::CheckStyle(Style), plot::EInput);
}
