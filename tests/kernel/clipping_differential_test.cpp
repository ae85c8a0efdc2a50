// The clip, projection and window mapping of DrawTo against the same computed in long double
// from the original ends, over millions of segments: random ones and ones built to touch faces,
// edges and corners of the region within a few ulps. Every drawn line must lie within one
// device pixel of the exact visible part, nothing visible may be lost, and nothing may be
// drawn outside the viewport.
#include "wireplot/kernel/pantograph.h"

#include "tests/kernel/kernel_test_util.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>

using namespace wireplot;

using namespace wireplot::kernel;
using kerneltest::Show;
using wireplot::testsupport::TRecordingCanvas;

namespace {

using Real = long double;

// The exact visible part as parameters In..Out along A + t (B - A); not Visible when a face
// has both ends beyond it (Beyond) or In > Out.
struct TExactClip {
    bool Visible = true, Beyond = false;
    Real In = 0, Out = 1;
};

TExactClip ExactClip(const TPantoGraph& Plot, const TVector& A, const TVector& B) {
    const auto Faces = [&](const TVector& P, Real* f) {
        const Real x = P.V[0], y = P.V[1];
        if (P.Dim == 4) {
            const Real z = P.V[2];
            f[0] = z + x, f[1] = z - x, f[2] = z + y, f[3] = z - y;
        } else {
            f[0] = x - Plot.WinXMin(), f[1] = Plot.WinXMax() - x;
            f[2] = y - Plot.WinYMin(), f[3] = Plot.WinYMax() - y;
        }
    };
    Real fa[4], fb[4];
    Faces(A, fa);
    Faces(B, fb);
    TExactClip R;
    for (int i = 0; i < 4; ++i) {
        if (fa[i] < 0 && fb[i] < 0) R.Visible = false, R.Beyond = true;
        if (fa[i] < 0 && fb[i] >= 0) R.In = std::max(R.In, fa[i] / (fa[i] - fb[i]));
        if (fa[i] >= 0 && fb[i] < 0) R.Out = std::min(R.Out, fa[i] / (fa[i] - fb[i]));
    }
    if (R.In > R.Out) R.Visible = false;
    return R;
}

struct TDevicePoint {
    Real X, Y;
    Real Depth; // z of a space point, for the perspective's near-zero rule; 1 in the plane
};

// A + t (B - A) projected and mapped without rounding.
TDevicePoint ExactDevice(const TPantoGraph& Plot, const TVector& A, const TVector& B, Real t) {
    Real p[3] = {};
    for (int k = 0; k < A.Dim - 1; ++k)
        p[k] = A.V[k] + t * (Real(B.V[k]) - A.V[k]);
    Real x = p[0], y = p[1], Depth = 1;
    if (A.Dim == 4) {
        Depth = p[2];
        x = Plot.HalfWidth() * (x / Depth) + Plot.CentreX();
        y = Plot.HalfHeight() * (y / Depth) + Plot.CentreY();
    }
    return {Plot.ViewXMin() + (x - Plot.WinXMin()) * Plot.ScaleX(),
            Plot.ViewYMin() + (y - Plot.WinYMin()) * Plot.ScaleY(), Depth};
}

// Moves an exact double by k units in the last place.
double Ulps(double v, int k) {
    for (; k > 0; --k)
        v = std::nextafter(v, HUGE_VAL);
    for (; k < 0; ++k)
        v = std::nextafter(v, -HUGE_VAL);
    return v;
}

using TSegmentMaker = std::function<void(std::mt19937_64&, TVector&, TVector&)>;

struct TTally {
    long Drawn = 0, Visible = 0, Unchecked = 0;
};

// Pixels between two device points, the larger of the two axes' distances.
Real Distance(const TDevicePoint& P, Real X, Real Y) {
    return std::max(std::fabs(P.X - X), std::fabs(P.Y - Y));
}

// Draws every segment of the maker on a fresh path and checks it against the exact clip.
void ExpectExact(TPantoGraph& Plot, TRecordingCanvas& Canvas, const char* Name,
                 const TSegmentMaker& Make, int Count, TTally& Tally) {
    SCOPED_TRACE(Name);
    std::mt19937_64 Random(2024);
    const int XMin = Plot.ViewXMin(), XMax = Plot.ViewXMax();
    const int YMin = Plot.MaxY() - Plot.ViewYMax(), YMax = Plot.MaxY() - Plot.ViewYMin();
    for (int n = 0; n < Count; ++n) {
        TVector A, B;
        Make(Random, A, B);
        Canvas.Clear();
        Plot.MoveTo(A);
        Plot.DrawTo(B);
        const auto Where = [&] { return Show(A) + " - " + Show(B); };
        for (const auto& Call : Canvas.Calls) {
            ASSERT_TRUE(XMin <= Call.X && Call.X <= XMax && YMin <= Call.Y && Call.Y <= YMax)
                << Call << " outside the viewport for " << Where();
        }
        ASSERT_LE(Canvas.Lines.size(), 1u) << Where();
        const TExactClip Exact = ExactClip(Plot, A, B);
        if (!Exact.Visible && Canvas.Lines.empty()) continue;
        ASSERT_FALSE(Exact.Beyond && !Canvas.Lines.empty()) << "drawn beyond a face: " << Where();
        const TDevicePoint From = ExactDevice(Plot, A, B, Exact.In);
        const TDevicePoint To = ExactDevice(Plot, A, B, Exact.Out);
        // Within the perspective's near-zero depth every point maps to the window's centre:
        // there the picture follows that rule, not the geometry, and is not compared.
        if (A.Dim == 4 && std::min(From.Depth, To.Depth) < 1e-5L) {
            ++Tally.Unchecked;
            continue;
        }
        if (Canvas.Lines.empty()) {
            const Real Length = Distance(From, To.X, To.Y);
            ASSERT_LE(Length, 1) << "lost " << double(Length) << " pixels of " << Where();
            continue;
        }
        ++Tally.Drawn;
        const auto& L = Canvas.Lines[0];
        const Real X1 = L.X1, Y1 = Plot.MaxY() - L.Y1, X2 = L.X2, Y2 = Plot.MaxY() - L.Y2;
        const auto Drawn = [&] {
            std::ostringstream Out;
            Out << Where() << " drawn from (" << X1 << ", " << Y1 << ") to (" << X2 << ", " << Y2
                << "), exact from (" << double(From.X) << ", " << double(From.Y) << ") to ("
                << double(To.X) << ", " << double(To.Y) << ")";
            return Out.str();
        };
        if (Exact.Visible) {
            ++Tally.Visible;
            const Real Error = std::max(Distance(From, X1, Y1), Distance(To, X2, Y2));
            ASSERT_LE(Error, 1) << Drawn();
        } else {
            // The segment passes the region within rounding: a point where it comes nearest,
            // at the face it crosses last on the way in or first on the way out.
            const Real Error = std::max(std::min(Distance(From, X1, Y1), Distance(To, X1, Y1)),
                                        std::min(Distance(From, X2, Y2), Distance(To, X2, Y2)));
            ASSERT_LE(std::max(std::fabs(X2 - X1), std::fabs(Y2 - Y1)), 1)
                << "drawn, not visible: " << Drawn();
            ASSERT_LE(Error, 1) << "drawn, not visible: " << Drawn();
        }
    }
}

std::uniform_real_distribution<double> Uniform(double Lo, double Hi) {
    return std::uniform_real_distribution<double>(Lo, Hi);
}

int Pick(std::mt19937_64& Random, int Lo, int Hi) {
    return std::uniform_int_distribution<int>(Lo, Hi)(Random);
}

// A point of the face named by Face (0 x = -z, 1 x = z, 2 y = -z, 3 y = z) at depth z, the
// face's coordinate moved by a few ulps; on one of its edges when Edge.
TVector FacePoint(std::mt19937_64& Random, int Face, double z, bool Edge) {
    const double Side = Face % 2 == 0 ? -1 : 1;
    double Across = Uniform(-z, z)(Random);
    if (Edge) Across = Pick(Random, 0, 1) ? z : -z;
    const double On = Ulps(Side * z, Pick(Random, -3, 3));
    Across = Ulps(Across, Pick(Random, -3, 3));
    return Face < 2 ? Vec3(On, Across, z) : Vec3(Across, On, z);
}

TVector SpacePoint(std::mt19937_64& Random, double Spread) {
    auto U = Uniform(-Spread, Spread);
    return Vec3(U(Random), U(Random), U(Random));
}

// A point of the window's edge (0 left, 1 right, 2 bottom, 3 top), moved by a few ulps; at one
// of its corners when Corner.
TVector EdgePoint(const TPantoGraph& Plot, std::mt19937_64& Random, int Edge, bool Corner) {
    const double X[2] = {Plot.WinXMin(), Plot.WinXMax()}, Y[2] = {Plot.WinYMin(), Plot.WinYMax()};
    double x = Uniform(X[0], X[1])(Random), y = Uniform(Y[0], Y[1])(Random);
    if (Edge < 2) x = X[Edge];
    if (Edge >= 2) y = Y[Edge - 2];
    if (Corner && Edge < 2) y = Y[Pick(Random, 0, 1)];
    if (Corner && Edge >= 2) x = X[Pick(Random, 0, 1)];
    return Vec2(Ulps(x, Pick(Random, -3, 3)), Ulps(y, Pick(Random, -3, 3)));
}

// The segment through C along a random direction, C rounded off it by the ends' rounding.
void Through(std::mt19937_64& Random, const double* C, int n, TVector& A, TVector& B) {
    double d[3];
    for (int k = 0; k < n; ++k)
        d[k] = Uniform(-1, 1)(Random);
    const double s = Uniform(0.01, 3)(Random), t = Uniform(0.01, 3)(Random);
    double a[3] = {}, b[3] = {};
    for (int k = 0; k < n; ++k)
        a[k] = C[k] - s * d[k], b[k] = C[k] + t * d[k];
    A = n == 3 ? Vec3(a[0], a[1], a[2]) : Vec2(a[0], a[1]);
    B = n == 3 ? Vec3(b[0], b[1], b[2]) : Vec2(b[0], b[1]);
}

constexpr int Many = 200000;

} // namespace

TEST(ClipDifferential, PyramidAgreesWithTheExactClip) {
    TRecordingCanvas Canvas(360, 300);
    TPantoGraph Plot(Canvas);
    Plot.SetWindow(-1.25, 1.25, -1.25, 1.25);
    Plot.SetView(0.1, 0.95, 0.05, 0.9);
    TTally Tally;
    const std::pair<const char*, TSegmentMaker> Makers[] = {
        {"anywhere",
         [](auto& R, TVector& A, TVector& B) { A = SpacePoint(R, 3), B = SpacePoint(R, 3); }},
        {"from a face",
         [](auto& R, TVector& A, TVector& B) {
             A = FacePoint(R, Pick(R, 0, 3), Uniform(0.01, 3)(R), false), B = SpacePoint(R, 3);
         }},
        {"along a face",
         [](auto& R, TVector& A, TVector& B) {
             const int Face = Pick(R, 0, 3);
             A = FacePoint(R, Face, Uniform(0.01, 3)(R), false);
             B = FacePoint(R, Face, Uniform(0.01, 1000)(R), false);
         }},
        {"edge to edge",
         [](auto& R, TVector& A, TVector& B) {
             A = FacePoint(R, Pick(R, 0, 3), Uniform(0.01, 3)(R), true);
             B = FacePoint(R, Pick(R, 0, 3), Uniform(0.01, 3)(R), true);
         }},
        {"from an edge",
         [](auto& R, TVector& A, TVector& B) {
             A = SpacePoint(R, 3), B = FacePoint(R, Pick(R, 0, 3), Uniform(0.01, 3)(R), true);
         }},
        {"through an edge",
         [](auto& R, TVector& A, TVector& B) {
             const TVector E = FacePoint(R, Pick(R, 0, 3), Uniform(0.01, 3)(R), true);
             Through(R, E.V.data(), 3, A, B);
         }},
        {"from behind the eye",
         [](auto& R, TVector& A, TVector& B) {
             A = SpacePoint(R, 3), A.V[2] = -std::fabs(A.V[2]);
             B = Pick(R, 0, 1) ? SpacePoint(R, 3)
                               : FacePoint(R, Pick(R, 0, 3), Uniform(0.01, 3)(R), Pick(R, 0, 1));
         }},
    };
    for (const auto& [Name, Make] : Makers)
        ExpectExact(Plot, Canvas, Name, Make, Many, Tally);
    // Both outcomes were exercised in earnest.
    EXPECT_GT(Tally.Drawn, Many);
    EXPECT_GT(Tally.Visible, Many);
    EXPECT_LT(Tally.Unchecked, Many / 100);
}

TEST(ClipDifferential, WindowAgreesWithTheExactClip) {
    TRecordingCanvas Canvas(400, 250);
    TPantoGraph Plot(Canvas);
    Plot.SetWindow(-1, 2, 0.5, 1.5);
    Plot.SetView(0.05, 0.9, 0.1, 1);
    TTally Tally;
    const auto Anywhere = [](auto& R) { return Vec2(Uniform(-3, 4)(R), Uniform(-1, 3)(R)); };
    const std::pair<const char*, TSegmentMaker> Makers[] = {
        {"anywhere", [&](auto& R, TVector& A, TVector& B) { A = Anywhere(R), B = Anywhere(R); }},
        {"from an edge",
         [&](auto& R, TVector& A, TVector& B) {
             A = EdgePoint(Plot, R, Pick(R, 0, 3), false), B = Anywhere(R);
         }},
        {"along an edge",
         [&](auto& R, TVector& A, TVector& B) {
             const int Edge = Pick(R, 0, 3);
             A = EdgePoint(Plot, R, Edge, false), B = EdgePoint(Plot, R, Edge, false);
             // Out past the window's ends along the edge, too.
             const int k = Edge < 2 ? 1 : 0;
             A.V[k] += Uniform(-2, 0)(R), B.V[k] += Uniform(0, 2)(R);
         }},
        {"corner to corner",
         [&](auto& R, TVector& A, TVector& B) {
             A = EdgePoint(Plot, R, Pick(R, 0, 3), true),
             B = EdgePoint(Plot, R, Pick(R, 0, 3), true);
         }},
        {"through a corner",
         [&](auto& R, TVector& A, TVector& B) {
             const TVector C = EdgePoint(Plot, R, Pick(R, 0, 3), true);
             Through(R, C.V.data(), 2, A, B);
         }},
    };
    for (const auto& [Name, Make] : Makers)
        ExpectExact(Plot, Canvas, Name, Make, Many, Tally);
    EXPECT_GT(Tally.Drawn, Many);
    EXPECT_GT(Tally.Visible, Many);
}
