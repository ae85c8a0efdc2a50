// The one view of a user's surface as drawn, measured in the font every output sets its text in:
// the surface stays large beside its labels, each value stands at its tick and each name is
// there, for real-looking data from any camera at any size.
#include "output/font.h"
#include "scenes/surface_picture.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/sampled_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace wireplot;

namespace {

using namespace wireplot::scenes;
using wireplot::testsupport::Sampled;

// A recording canvas that measures text as the PNG, SVG and PDF outputs do and remembers the
// group each line, polygon, rectangle and text was drawn in.
class TMeasuredCanvas : public testsupport::TRecordingCanvas {
public:
    using TRecordingCanvas::TRecordingCanvas;
    kernel::TTextSize TextExtent(std::string_view Text, int Size) const override {
        const output::TTextLayout L = Font_.Measure(Text, Size);
        return {L.Width, L.Height};
    }
    void BeginGroup(std::string_view Name) override { Group_ = Name; }
    void EndGroup() override { Group_.clear(); }
    void LineTo(int X, int Y) override {
        TRecordingCanvas::LineTo(X, Y);
        LineGroups.push_back(Group_);
    }
    void FillRect(const kernel::TRect& R) override {
        TRecordingCanvas::FillRect(R);
        Rects.push_back({R, Group_});
    }
    void TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) override {
        TRecordingCanvas::TextOut(X, Y, Text, Anchor, Size);
        TextGroups.push_back(Group_);
    }
    void Polygon(std::span<const kernel::TPoint> Points) override {
        TRecordingCanvas::Polygon(Points);
        PolygonGroups.push_back(Group_);
    }
    kernel::TRect BoxOf(const testsupport::TCanvasText& T) const {
        return kernel::TextBox(T.X, T.Y, TextExtent(T.Text, T.Size), T.Anchor);
    }

    std::vector<std::string> LineGroups, TextGroups, PolygonGroups;
    struct TGroupRect {
        kernel::TRect Rect;
        std::string Group;
    };
    std::vector<TGroupRect> Rects;

private:
    mutable output::TFont Font_;
    std::string Group_;
};

double Distance(double X, double Y, const kernel::TRect& R) {
    const double DX = std::max({double(R.Left) - X, 0.0, X - double(R.Right)});
    const double DY = std::max({double(R.Top) - Y, 0.0, Y - double(R.Bottom)});
    return std::hypot(DX, DY);
}

bool EndsInEllipsis(const std::string& Text) {
    return Text.size() >= 3 && Text.compare(Text.size() - 3, 3, "\xe2\x80\xa6") == 0;
}

struct TMeasure {
    double Share = 0.0;    // of the free width or height the surface's box covers, the more
    double FarValue = 0.0; // the farthest a value stands from its tick, in text heights
};

// Draws Surface from Camera at Size and checks the drawing; what it measured. Each axis keeps
// at least Least values; where Readable (no axis a sliver, none seen end on), its name too.
TMeasure CheckPicture(const TFittedSurface& Surface, const TAxisNames& Names, TCamera Camera,
                      int Size, int Least, bool Readable, TAspect Aspect = {},
                      double ZScale = 1.0) {
    TSurfaceStyle Style = ResolveSurfaceStyle({}, true, "z = the surface of a test");
    Style.View = Camera;
    Style.Names = Names;
    Style.Aspect = Aspect;
    Style.ZScale = ZScale;
    TMeasuredCanvas Canvas(Size, Size);
    DrawSurfacePicture(Canvas, Surface.Grid, Surface.Box, Style);
    const std::vector<std::array<TAxisTexts, 3>> Laid =
        LaidOutAxisTexts(Canvas, Surface.Box, Style);
    TMeasure Measured;
    if (Laid.size() != 1) {
        ADD_FAILURE() << "one view laid out, not " << Laid.size();
        return Measured;
    }

    // What the title and the colour bar leave, as drawn.
    int Top = 0, Right = Size;
    for (std::size_t k = 0; k < Canvas.Texts.size(); ++k) {
        const kernel::TRect R = Canvas.BoxOf(Canvas.Texts[k]);
        if (Canvas.TextGroups[k] == "title") Top = std::max(Top, R.Bottom);
        if (Canvas.TextGroups[k] == "colour-bar") Right = std::min(Right, R.Left);
    }
    for (const auto& R : Canvas.Rects)
        if (R.Group == "colour-bar") Right = std::min(Right, R.Rect.Left);
    // The surface's box: every line and fill but the texts' grounds and the colour bar.
    int L = Size, T = Size, R = 0, B = 0;
    const auto Take = [&](int X, int Y) {
        L = std::min(L, X), R = std::max(R, X), T = std::min(T, Y), B = std::max(B, Y);
    };
    std::vector<std::array<int, 2>> Tips;
    for (std::size_t k = 0; k < Canvas.Lines.size(); ++k) {
        const std::string& G = Canvas.LineGroups[k];
        if (G == "colour-bar" || G == "title" || G == "labels") continue;
        const testsupport::TCanvasLine& Line = Canvas.Lines[k];
        Take(Line.X1, Line.Y1), Take(Line.X2, Line.Y2);
        if (G == "axes") Tips.push_back({Line.X2, Line.Y2});
    }
    for (std::size_t k = 0; k < Canvas.Polygons.size(); ++k)
        if (Canvas.PolygonGroups[k] != "colour-bar")
            for (const kernel::TPoint& P : Canvas.Polygons[k].Points)
                Take(P.X, P.Y);
    const double FreeW = Right, FreeH = Size - Top;
    Measured.Share = std::max((R - L) / FreeW, (B - T) / FreeH);
    EXPECT_GE(Measured.Share, 0.5) << "box " << L << ", " << T << " .. " << R << ", " << B << " of "
                                   << FreeW << " x " << FreeH;

    // Every value drawn stands next to a tick drawn, the one it labels.
    std::vector<bool> Matched(Canvas.Texts.size(), false);
    for (std::size_t a = 0; a < 3; ++a) {
        int Drawn = 0;
        for (const TPlacedText& V : Laid[0][a].Values) {
            // Drawn where laid out, or a little lower where it met another label.
            std::size_t Found = Canvas.Texts.size();
            for (std::size_t k = 0; k < Canvas.Texts.size() && Found == Canvas.Texts.size(); ++k) {
                const auto& Text = Canvas.Texts[k];
                if (!Matched[k] && Canvas.TextGroups[k] == "labels" && Text.Text == V.Text &&
                    Text.X == V.X && Text.Y >= V.Y && Text.Y <= V.Y + Text.Size + 1)
                    Found = k;
            }
            if (Found == Canvas.Texts.size()) continue;
            Matched[Found] = true;
            ++Drawn;
            const bool AtATick = std::any_of(Tips.begin(), Tips.end(), [&](const auto& P) {
                return std::hypot(P[0] - V.TipX, P[1] - V.TipY) <= 1.5;
            });
            EXPECT_TRUE(AtATick) << V.Text << " labels no tick drawn";
            const kernel::TRect Box = Canvas.BoxOf(Canvas.Texts[Found]);
            const double Height = Box.Bottom - Box.Top;
            const double Far = Distance(V.TipX, V.TipY, Box) / Height;
            Measured.FarValue = std::max(Measured.FarValue, Far);
            EXPECT_LE(Distance(V.TipX, V.TipY, Box), 1.5 * Height + 1.0)
                << "value " << V.Text << " of axis " << a;
        }
        // Thinned or not, 0 stays where it is a height (placed first, no other axis's value
        // takes its place at a corner).
        const TTicks& Ticks = Laid[0][a].Ticks;
        const bool HasZero = std::find(Ticks.Values.begin(), Ticks.Values.begin() + Ticks.Count,
                                       0.0) != Ticks.Values.begin() + Ticks.Count;
        if (Readable && HasZero && a == 2) {
            EXPECT_TRUE(std::any_of(Laid[0][a].Values.begin(), Laid[0][a].Values.end(),
                                    [](const TPlacedText& V) { return V.Text == "0"; }))
                << "0 of axis " << a;
        }
        if (Laid[0][a].Ticks.Count >= 2) {
            EXPECT_GE(Drawn, Least) << "values of axis " << a;
        }
    }
    // The rest of the labels are the names: each there, whole or shortened.
    const std::array<const std::string*, 3> Given{&Names.X, &Names.Y, &Names.Z};
    for (std::size_t a = 0; a < 3; ++a) {
        int Drawn = 0;
        for (std::size_t k = 0; k < Canvas.Texts.size(); ++k) {
            if (Matched[k] || Canvas.TextGroups[k] != "labels") continue;
            const std::string& Text = Canvas.Texts[k].Text;
            // Shortened, with what its values leave out after the mark.
            const std::size_t Mark = Text.find("\xe2\x80\xa6");
            const std::string Stem = Mark != std::string::npos ? Text.substr(0, Mark) : Text;
            // Whole with what its values leave out ("north (m)  +4.13e6"), or shortened.
            const bool Whole = Text.starts_with(*Given[a] + "  ") || Text == *Given[a];
            if (!Whole && (Stem.empty() ||
                           !(Given[a]->starts_with(Stem) || Stem.starts_with(*Given[a] + "  "))))
                continue;
            Matched[k] = true;
            ++Drawn;
        }
        EXPECT_LE(Drawn, 1) << "names of axis " << a << ": " << *Given[a];
        if (Readable) {
            EXPECT_EQ(Drawn, 1) << "name of axis " << a << ": " << *Given[a];
        }
    }
    for (std::size_t k = 0; k < Canvas.Texts.size(); ++k)
        if (Canvas.TextGroups[k] == "labels") {
            EXPECT_TRUE(Matched[k]) << Canvas.Texts[k].Text << " is neither a value nor a name";
        }
    return Measured;
}

double Hills(double X, double Y) {
    // Heights in metres over degrees of longitude and latitude.
    const double U = (X + 84.25) / 0.12, V = (Y - 36.6) / 0.1;
    return 300 + 900 * std::exp(-U * U - V * V) + 200 * std::sin(30 * X) * std::cos(40 * Y);
}
double Valley(double X, double Y) {
    return 250 + 80 * std::sin((X - 512000) / 300) * std::cos((Y - 4131000) / 350);
}
double Wave(double X, double Y) {
    return std::sin(X) * std::cos(Y * 6);
}
double Tiny(double X, double Y) {
    return 1e-9 * std::sin(X * 3e6) * std::cos(Y * 2e6);
}
double Huge(double X, double Y) {
    return 1e20 * (1 + std::sin(X / 1e12) * std::cos(Y / 1e14));
}
double Holes(double X, double Y) {
    return std::log(X * X + Y - 0.5) + 1 / (X - 0.3);
}
double Peaks(double X, double Y) {
    return 3 * (1 - X) * (1 - X) * std::exp(-X * X - (Y + 1) * (Y + 1)) -
           10 * (X / 5 - X * X * X - std::pow(Y, 5)) * std::exp(-X * X - Y * Y) -
           std::exp(-(X + 1) * (X + 1) - Y * Y) / 3;
}

TEST(Fit, TheSurfaceStaysLargeAndEachValueAtItsTickForRealDataFromAnyCamera) {
    const TFittedSurface Model = Sampled(Hills, 30, 25, -84.41, -84.08, 36.45, 36.73);
    const TFittedSurface Map = Sampled(Valley, 21, 21, 512000, 514000, 4131000, 4133000);
    const TFittedSurface Long = Sampled(Wave, 41, 9, 0, 10, 20, 21);
    const TFittedSurface Small = Sampled(Tiny, 21, 21, 0, 1e-6, 0, 2e-6);
    const TFittedSurface Large = Sampled(Huge, 21, 21, 0, 3e12, -1e15, 1e15);
    const TFittedSurface Gaps = Sampled(Holes, 25, 25, -1, 1, -1, 1);
    const TFittedSurface Peak = Sampled(Peaks, 31, 31, -3, 3, -3, 3);
    const std::string LongName(200, 'n');
    const struct {
        const char* Name;
        const TFittedSurface* Surface;
        TAxisNames Names;
        bool Proportioned = true; // no axis a sliver beside another
    } Cases[] = {
        {"degrees", &Model, {"longitude (\xc2\xb0)", "latitude (\xc2\xb0)", "elevation (m)"}},
        {"map coordinates", &Map, {"east (m)", "north (m)", "elevation (m)"}},
        {"10:1", &Long, {}, false},
        {"tiny", &Small, {"x (m)", "y (m)", "z (m)"}},
        {"huge", &Large, {}, false},
        {"gaps", &Gaps, {}},
        {"peaks", &Peak, {}},
        {"long names",
         &Peak,
         {"a rather long name for the x axis here", LongName, "height above the sea (m)"}},
    };
    std::vector<TCamera> Cameras{{30, 30, 15}, {210, 30, 15}, {-60, 30, 15}, {30, 60, 15},
                                 {0, 90, 15},  {30, 0, 15},   {120, -30, 15}};
    std::mt19937 Random(20240611);
    std::uniform_real_distribution<double> Azimuth(-360, 360), Elevation(-90, 90);
    for (int k = 0; k < 6; ++k)
        Cameras.push_back({Azimuth(Random), Elevation(Random), 15});
    double Least = 1.0, Farthest = 0.0;
    for (const auto& Case : Cases)
        for (const TCamera& Camera : Cameras)
            for (const int Size : {300, 400, 600, 800}) {
                SCOPED_TRACE(std::string(Case.Name) + " from " + std::to_string(Camera.Azimuth) +
                             ", " + std::to_string(Camera.Elevation) + " at " +
                             std::to_string(Size));
                const bool Usual = Camera.Elevation >= 15 && Camera.Elevation <= 70;
                // A sliver seen edge on may lose its values to the long axis on its line.
                const bool Readable = Case.Proportioned && Usual;
                const int Fewest = Readable                                     ? 2
                                   : Case.Proportioned || Camera.Elevation != 0 ? 1
                                                                                : 0;
                const TMeasure M =
                    CheckPicture(*Case.Surface, Case.Names, Camera, Size, Fewest, Readable);
                Least = std::min(Least, M.Share);
                Farthest = std::max(Farthest, M.FarValue);
            }
    RecordProperty("LeastShare", std::to_string(Least));
    RecordProperty("FarthestValue", std::to_string(Farthest));
    std::printf("least share of the free area %.3f, farthest value %.2f text heights\n", Least,
                Farthest);
}

TEST(Fit, AFlatOrTallBoxStaysLargeAndEachValueAtItsTick) {
    // Map coordinates in metres, 160 m of relief over 2 km: in true relief a flat slab, ten
    // times that a low box; a tall column; a cube over a 10:1 range.
    const TFittedSurface Map = Sampled(Valley, 21, 21, 512000, 514000, 4131000, 4133000);
    const TFittedSurface Long = Sampled(Wave, 41, 9, 0, 10, 20, 21);
    const TAxisNames Metres{"east (m)", "north (m)", "elevation (m)"};
    const struct {
        const char* Name;
        const TFittedSurface* Surface;
        TAspect Aspect;
        double ZScale;
    } Cases[] = {
        {"true relief", &Map, {TAspect::TKind::Data}, 1.0},
        {"relief x 10", &Map, {TAspect::TKind::Data}, 10.0},
        {"column", &Map, {TAspect::TKind::Given, 1, 1, 8}, 1.0},
        {"cube on 10:1", &Long, {TAspect::TKind::Given, 1, 1, 1}, 1.0},
        {"auto x 3", &Map, {}, 3.0},
    };
    double Least = 1.0;
    for (const auto& Case : Cases)
        for (const TCamera Camera : {TCamera{30, 30, 15}, TCamera{210, 30, 15},
                                     TCamera{-60, 60, 15}, TCamera{120, -30, 15}})
            for (const int Size : {400, 800}) {
                SCOPED_TRACE(std::string(Case.Name) + " from " + std::to_string(Camera.Azimuth) +
                             ", " + std::to_string(Camera.Elevation) + " at " +
                             std::to_string(Size));
                const TMeasure M = CheckPicture(*Case.Surface, Metres, Camera, Size, 1, false,
                                                Case.Aspect, Case.ZScale);
                Least = std::min(Least, M.Share);
            }
    std::printf("least share of the free area of a reshaped box %.3f\n", Least);
}

// The box as drawn: every line and fill but the texts' grounds, the title and the colour bar.
kernel::TRect DrawnBox(const TMeasuredCanvas& Canvas) {
    kernel::TRect Box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (std::size_t k = 0; k < Canvas.Lines.size(); ++k) {
        const std::string& G = Canvas.LineGroups[k];
        if (G == "colour-bar" || G == "title" || G == "labels") continue;
        const testsupport::TCanvasLine& L = Canvas.Lines[k];
        Box.Left = std::min({Box.Left, L.X1, L.X2}), Box.Right = std::max({Box.Right, L.X1, L.X2});
        Box.Top = std::min({Box.Top, L.Y1, L.Y2}), Box.Bottom = std::max({Box.Bottom, L.Y1, L.Y2});
    }
    return Box;
}

TEST(Fit, ALongNameNeverShrinksTheSurfaceNorVanishes) {
    const TFittedSurface S = Sampled(Peaks, 31, 31, -3, 3, -3, 3);
    for (const TCamera Camera : {TCamera{30, 30, 15}, TCamera{210, 30, 15}, TCamera{-60, 30, 15}})
        for (const std::string& Long :
             {std::string("a rather long name for the x axis here"), std::string(200, 'n')}) {
            SCOPED_TRACE(std::to_string(Camera.Azimuth) + " " + Long);
            TSurfaceStyle Style = ResolveSurfaceStyle({}, true, "z = peaks");
            Style.View = Camera;
            TMeasuredCanvas Short(800, 800), Named(800, 800);
            DrawSurfacePicture(Short, S.Grid, S.Box, Style);
            Style.Names.X = Long;
            DrawSurfacePicture(Named, S.Grid, S.Box, Style);
            const kernel::TRect A = DrawnBox(Short), B = DrawnBox(Named);
            EXPECT_GE(B.Right - B.Left, 0.9 * (A.Right - A.Left));
            EXPECT_GE(B.Bottom - B.Top, 0.9 * (A.Bottom - A.Top));
            // The name whole, or as much of it as its room holds and "\u2026".
            int Shown = 0;
            for (const auto& T : Named.Texts) {
                const bool Shortened =
                    EndsInEllipsis(T.Text) && Long.starts_with(T.Text.substr(0, T.Text.size() - 3));
                if (T.Text == Long || (Shortened && T.Text.size() > 6)) ++Shown;
            }
            EXPECT_EQ(Shown, 1);
        }
}

} // namespace
