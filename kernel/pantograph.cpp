#include "wireplot/kernel/pantograph.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>

namespace wireplot::kernel {

namespace {

constexpr std::uint8_t Left = 8, Right = 4, Below = 2, Above = 1;

// A segment needs at most one pass per flag and end; more means rounding keeps it from settling.
constexpr int MaxClipPasses = 16;

constexpr double Largest = std::numeric_limits<double>::max();

std::int16_t Saturate16(std::int64_t V) {
    if (V > std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    if (V < std::numeric_limits<std::int16_t>::min())
        return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(V);
}

// Nearest integer, exact halves to the even neighbour, saturated to 32 bits; NaN gives 0.
std::int32_t Round32(double V) {
    if (!(V == V)) return 0;
    if (V >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (V <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    // Adding and removing 1.5 * 2^52 leaves the nearest integer under the default rounding.
    constexpr double Magic = 6755399441055744.0;
    return static_cast<std::int32_t>((V + Magic) - Magic);
}

bool IsPoint(const TVector& P) {
    return P.Dim == 3 || P.Dim == 4;
}

// Every coordinate of a plane or space point is a finite number.
inline bool IsFinite(const TVector& P) {
    const double z = P.Dim == 4 ? P.V[2] : 0.0;
    return std::isfinite(P.V[0]) && std::isfinite(P.V[1]) && std::isfinite(z);
}

} // namespace

TVector ToCartesian(std::uint8_t System, TVector P) {
    if (System == kCartesian) return P;
    const double r = P.V[0], Theta = P.V[1];
    if (System == kSpherical && P.Dim == 4) {
        const double Phi = P.V[2], SinPhi = std::sin(Phi);
        P.V[0] = std::cos(Theta) * r * SinPhi;
        P.V[1] = std::sin(Theta) * r * SinPhi;
        P.V[2] = std::cos(Phi) * r;
        return P;
    }
    P.V[0] = std::cos(Theta) * r;
    P.V[1] = std::sin(Theta) * r;
    return P;
}

TPantoGraph::TPantoGraph(TCanvas& Canvas) : PlotCanvas_(Canvas) {
    const TRect Clip = Canvas.ClipRect();
    MaxX_ = Saturate16(std::int64_t{Clip.Right} - 1);
    MaxY_ = Saturate16(std::int64_t{Clip.Bottom} - 1);
    SetClipping(kClippingOn);
    SetCoordMode(kAbsolute);
    ClearTransform(kTransform2D);
    ClearTransform(kTransform3D);
    SetProjection(kPerspective);
    CoordSystem_ = kCartesian;
    WinXMin_ = 0.0;
    WinXMax_ = 1.0;
    WinYMin_ = 0.0;
    WinYMax_ = 1.0;
    CentreX_ = CentreY_ = HalfWidth_ = HalfHeight_ = 0.5;
    SetView(0.0, 1.0, 0.0, 1.0);
    RelOrigin_ = Vec3(0.0, 0.0, 0.0);
}

TPantoGraph::~TPantoGraph() = default;

void TPantoGraph::DevMoveTo(std::int16_t X, std::int16_t Y) {
    PenX_ = X;
    PenY_ = Y;
    PenAstray_ = !InView(X, Y);
}

void TPantoGraph::DevLineTo(std::int16_t X, std::int16_t Y) {
    LinePen(X, Y, false);
    PenAstray_ = !InView(X, Y);
}

void TPantoGraph::LinePen(std::int16_t X, std::int16_t Y, bool InViewport) {
    // The flip can leave 16 bits (MaxY - -32768); the canvas gets 16-bit pixels all the same.
    // Between pixels of the viewport it cannot.
    const auto Flip = [this, InViewport](std::int16_t v) {
        return InViewport ? int{MaxY_} - v : int{Saturate16(int{MaxY_} - v)};
    };
    PlotCanvas_.MoveTo(PenX_, Flip(PenY_));
    PlotCanvas_.LineTo(X, Flip(Y));
    PenX_ = X;
    PenY_ = Y;
}

void TPantoGraph::SetCoordMode(std::uint8_t M) {
    CoordMode_ = M;
}
void TPantoGraph::SetClipping(std::uint8_t C) {
    Clipping_ = C;
}
void TPantoGraph::SetProjection(std::uint8_t P) {
    Projection_ = P;
}
void TPantoGraph::SetCoordSystem(std::uint8_t S) {
    CoordSystem_ = S;
}

void TPantoGraph::ClearTransform(std::uint8_t Which) {
    if (Which == kTransform2D) Transform2D_.Dim = 1;
    if (Which == kTransform3D) Transform3D_.Dim = 1;
}

void TPantoGraph::SetTransform(const TMatrix& M) {
    if (M.Dim == 3) Transform2D_ = M;
    if (M.Dim == 4) Transform3D_ = M;
}

void TPantoGraph::WriteLimits(std::string_view Title, double A, double B, double C, double D) {
    // As "%7.2f" in the C locale: a report reads the same under any locale.
    const auto Fixed = [](double V) {
        // Room for the widest fixed-point double: sign, 309 digits, point, 2 decimals.
        char Text[320];
        const auto [End, Error] =
            std::to_chars(Text, Text + sizeof Text, V, std::chars_format::fixed, 2);
        const std::string Digits = Error == std::errc() ? std::string(Text, End) : "?";
        return std::string(Digits.size() < 7 ? 7 - Digits.size() : 0, ' ') + Digits;
    };
    const std::string Line = "    xMin =" + Fixed(A) + ", xMax =" + Fixed(B) +
                             ", yMin =" + Fixed(C) + ", yMax =" + Fixed(D);
    if (std::ostream* Out = Reports()) *Out << Title << '\n' << Line << std::endl;
}

void TPantoGraph::UpdateScales() {
    const double Width = WinXMax_ - WinXMin_, Height = WinYMax_ - WinYMin_;
    const double Columns = int{ViewXMax_} - int{ViewXMin_}, Rows = int{ViewYMax_} - int{ViewYMin_};
    // A window wider than the largest double is measured by its halves.
    ScaleX_ = Width <= Largest ? Columns / Width : (Columns * 0.5) / HalfWidth_;
    ScaleY_ = Height <= Largest ? Rows / Height : (Rows * 0.5) / HalfHeight_;
}

void TPantoGraph::SetWindow(double XMin, double XMax, double YMin, double YMax) {
    if (!(XMax > XMin && YMax > YMin)) {
        WriteLimits("Window parameter error(s):", XMin, XMax, YMin, YMax);
        return;
    }
    WinXMin_ = XMin;
    WinXMax_ = XMax;
    WinYMin_ = YMin;
    WinYMax_ = YMax;
    // Sums and differences that overflow are taken of the halves instead.
    const auto Mid = [](double Lo, double Hi) {
        const double M = (Hi + Lo) * 0.5;
        return std::fabs(M) <= Largest ? M : Hi * 0.5 + Lo * 0.5;
    };
    const auto Half = [](double Lo, double Hi) {
        const double H = (Hi - Lo) * 0.5;
        return H <= Largest ? H : Hi * 0.5 - Lo * 0.5;
    };
    CentreX_ = Mid(WinXMin_, WinXMax_);
    CentreY_ = Mid(WinYMin_, WinYMax_);
    HalfWidth_ = Half(WinXMin_, WinXMax_);
    HalfHeight_ = Half(WinYMin_, WinYMax_);
    UpdateScales();
    CurrentPoint_ = Vec2(WinXMin_, WinYMin_);
    DevMoveTo(ViewXMin_, ViewYMin_);
}

void TPantoGraph::SetView(double XMin, double XMax, double YMin, double YMax) {
    if (!(XMin >= 0 && XMax <= 1 && YMin >= 0 && YMax <= 1 && XMax > XMin && YMax > YMin)) {
        WriteLimits("View parameter error(s):", XMin, XMax, YMin, YMax);
        return;
    }
    ViewXMin_ = Saturate16(Round32(MaxX_ * XMin));
    ViewXMax_ = Saturate16(Round32(MaxX_ * XMax));
    ViewYMin_ = Saturate16(Round32(MaxY_ * YMin));
    ViewYMax_ = Saturate16(Round32(MaxY_ * YMax));
    UpdateScales();
    CurrentPoint_ = Vec2(WinXMin_, WinYMin_);
    DevMoveTo(ViewXMin_, ViewYMin_);
}

namespace {

// Where a space point falls on the window plane. WorldToDevice takes it straight from here,
// so the hot path does not pass a point record through memory.
inline void ProjectXY(const TPantoGraph& G, const TVector& P, double& X, double& Y) {
    const double x = P.V[0], y = P.V[1], z = P.V[2];
    switch (G.Projection()) {
    case kParallelXZ:
        X = x, Y = z;
        break;
    case kParallelYZ:
        X = y, Y = z;
        break;
    case kPerspective:
        if (SnapZero(z) == 0.0) {
            X = G.CentreX(), Y = G.CentreY();
        } else {
            X = G.HalfWidth() * x / z, Y = G.HalfHeight() * y / z;
            // The product can overflow where the ratio cannot: on the pyramid x/z is in -1..1.
            if (!(std::fabs(X) <= Largest)) X = G.HalfWidth() * (x / z);
            if (!(std::fabs(Y) <= Largest)) Y = G.HalfHeight() * (y / z);
            X += G.CentreX(), Y += G.CentreY();
        }
        break;
    default:
        X = x, Y = y;
        break;
    }
}

} // namespace

TVector TPantoGraph::Project(TVector P) const {
    if (P.Dim != 4) {
        TVector R{};
        R.Dim = 1;
        return R;
    }
    double X, Y;
    ProjectXY(*this, P, X, Y);
    return Vec2(X, Y);
}

namespace {

// Pixels from the window's edge Lo to v; a distance too large for a double is taken in halves.
inline double Offset(double v, double Lo, double Scale) {
    const double d = (v - Lo) * Scale;
    return std::fabs(d) <= Largest ? d : (v * 0.5 - Lo * 0.5) * (Scale * 2);
}

} // namespace

void TPantoGraph::WorldToDevice(TVector P, std::int16_t& X, std::int16_t& Y) const {
    double x = P.V[0], y = P.V[1];
    if (P.Dim == 4) ProjectXY(*this, P, x, y);
    X = Saturate16(std::int64_t{ViewXMin_} + Round32(Offset(x, WinXMin_, ScaleX_)));
    Y = Saturate16(std::int64_t{ViewYMin_} + Round32(Offset(y, WinYMin_, ScaleY_)));
}

namespace {

// The visible part of A-B found in one step from the original ends (a parametric clip): each
// face's crossing is the ratio of the ends' signed distances to it. Each distance carries the
// rounding of one subtraction only, so nothing drifts near faces, edges and corners, which the
// cut-by-cut loop can, and each cut is measured from the nearer end. Everything is first scaled by
// a power of two so that no step overflows. False when no part is inside. The window is read for
// plane points only.
bool ClipByParameters(TVector& A, TVector& B, const TPantoGraph& G) {
    const bool Space = A.Dim == 4;
    const int n = Space ? 3 : 2;
    double Big = 0;
    for (int k = 0; k < n; ++k)
        Big = std::max({Big, std::fabs(A.V[k]), std::fabs(B.V[k])});
    // An infinite window edge bounds nothing and stays infinite at any scale.
    if (!Space)
        for (double Edge : {G.WinXMin(), G.WinXMax(), G.WinYMin(), G.WinYMax()})
            if (std::fabs(Edge) <= Largest) Big = std::max(Big, std::fabs(Edge));
    // Below 2^500 nothing can overflow, and most segments need no scaling.
    int Shift = 0;
    if (Big > 0x1p500) std::frexp(Big, &Shift);
    const auto Down = [Shift](double v) { return Shift ? std::ldexp(v, -Shift) : v; };
    double a[3] = {}, b[3] = {};
    for (int k = 0; k < n; ++k)
        a[k] = Down(A.V[k]), b[k] = Down(B.V[k]);
    const double XMin = Down(G.WinXMin()), XMax = Down(G.WinXMax());
    const double YMin = Down(G.WinYMin()), YMax = Down(G.WinYMax());
    // Signed distances to the four faces, in the order of the flags 8, 4, 2, 1; inside >= 0.
    const auto Faces = [&](const double* p, double* f) {
        if (Space)
            f[0] = p[2] + p[0], f[1] = p[2] - p[0], f[2] = p[2] + p[1], f[3] = p[2] - p[1];
        else
            f[0] = p[0] - XMin, f[1] = XMax - p[0], f[2] = p[1] - YMin, f[3] = YMax - p[1];
    };
    double fa[4], fb[4];
    Faces(a, fa);
    Faces(b, fb);
    double In = 0, Out = 1; // parameters from A
    int InFace = -1, OutFace = -1;
    for (int i = 0; i < 4; ++i) {
        if (fa[i] < 0 && fb[i] < 0) return false;
        // The ends lie on opposite sides: the difference adds magnitudes and cannot cancel.
        if (fa[i] < 0) {
            const double t = fa[i] / (fa[i] - fb[i]);
            if (InFace < 0 || t > In) In = t, InFace = i;
        } else if (fb[i] < 0) {
            const double t = fa[i] / (fa[i] - fb[i]);
            if (OutFace < 0 || t < Out) Out = t, OutFace = i;
        }
    }
    if (In > Out) return false;
    // Each cut is measured from the nearer end, so a cut at an end is that end exactly.
    const auto Cut = [&](int Face, double t, double* p) {
        const bool FromA = t <= 0.5;
        const double s = FromA ? t : fb[Face] / (fb[Face] - fa[Face]);
        const double *From = FromA ? a : b, *To = FromA ? b : a;
        for (int k = 0; k < n; ++k)
            p[k] = From[k] + s * (To[k] - From[k]);
    };
    double pa[3] = {a[0], a[1], a[2]}, pb[3] = {b[0], b[1], b[2]};
    if (InFace >= 0) Cut(InFace, In, pa);
    if (OutFace >= 0) Cut(OutFace, Out, pb);
    // Back to the caller's scale, exactly onto the face of the cut, and into the region where
    // rounding left a coordinate a hair beyond another face.
    const auto Place = [&](const double* p, int Face, TVector& R) {
        const auto Up = [Shift](double v) { return Shift ? std::ldexp(v, Shift) : v; };
        double x = Up(p[0]), y = Up(p[1]);
        if (Space) {
            const double z = Up(p[2]);
            // Rounding put the cut behind the eye (or past the largest double): it has no
            // place on the pyramid.
            if (!(0 <= z && z <= Largest)) return false;
            if (Face == 0) x = -z;
            if (Face == 1) x = z;
            if (Face == 2) y = -z;
            if (Face == 3) y = z;
            R = Vec3(std::clamp(x, -z, z), std::clamp(y, -z, z), z);
        } else {
            if (Face == 0) x = G.WinXMin();
            if (Face == 1) x = G.WinXMax();
            if (Face == 2) y = G.WinYMin();
            if (Face == 3) y = G.WinYMax();
            R = Vec2(std::clamp(x, G.WinXMin(), G.WinXMax()),
                     std::clamp(y, G.WinYMin(), G.WinYMax()));
        }
        return true;
    };
    return Place(pa, InFace, A) && Place(pb, OutFace, B);
}

// Whether P lies within a billionth of the region's size of Q, in every coordinate: far below
// a pixel of any viewport. In space the size is the pyramid's width at Q's depth.
bool Near(const TPantoGraph& G, const TVector& P, const TVector& Q) {
    if (Q.Dim == 4) {
        const double Tolerance = std::fabs(Q.V[2]) * 0x1p-30;
        return std::fabs(P.V[0] - Q.V[0]) <= Tolerance && std::fabs(P.V[1] - Q.V[1]) <= Tolerance &&
               std::fabs(P.V[2] - Q.V[2]) <= Tolerance;
    }
    return std::fabs(P.V[0] - Q.V[0]) <= G.HalfWidth() * 0x1p-30 &&
           std::fabs(P.V[1] - Q.V[1]) <= G.HalfHeight() * 0x1p-30;
}

// A clipped segment. Helpers out of line take and give records by value, so that the ends of
// the common path never have to leave registers for memory.
struct TClipped {
    bool Visible;
    TVector A, B;
};

// The cut-by-cut loop's result A-B of the segment A0-B0 stands where the parametric clip
// confirms it (so ordinary segments keep their exact ends); where rounding led the loop
// astray (a zero or false denominator, an end drifting along a face, no settling) the
// parametric result replaces it.
TClipped Confirm(const TPantoGraph& G, TVector A0, TVector B0, TClipped Loop, bool Settled) {
    const bool Seen = ClipByParameters(A0, B0, G);
    if (Settled && Loop.Visible && IsFinite(Loop.A) && IsFinite(Loop.B)) {
        // Visible where no part is inside is acceptable only as a point where the ends touch.
        if (Seen ? Near(G, Loop.A, A0) && Near(G, Loop.B, B0) : Near(G, Loop.A, Loop.B))
            return Loop;
    } else if (Settled && !Loop.Visible) {
        if (!Seen || Near(G, A0, B0)) return Loop;
    }
    return {Seen, A0, B0};
}

} // namespace

namespace {

// The region code of P: the window's for a plane point, the pyramid's for a space point.
inline std::uint8_t OutCode(const TPantoGraph& G, const TVector& P) {
    double x, y, Lo, Hi, Bottom, Top;
    if (P.Dim == 3) {
        x = P.V[0], y = P.V[1];
        Lo = G.WinXMin(), Hi = G.WinXMax(), Bottom = G.WinYMin(), Top = G.WinYMax();
    } else if (P.Dim == 4) {
        x = P.V[0], y = P.V[1];
        Lo = -P.V[2], Hi = P.V[2], Bottom = -P.V[2], Top = P.V[2];
    } else {
        return 0;
    }
    // Each flag is a half-space of its own. Behind the eye (z < 0) -z exceeds z and a point
    // can lie beyond both faces of a pair; dropping either flag there would let a segment
    // wholly beyond one face be cut at that face's plane outside the segment, and draw a
    // point that is not on it. Written so that not a number lies beyond every face.
    std::uint8_t Code = 0;
    if (!(x >= Lo)) Code |= Left;
    if (!(x <= Hi)) Code |= Right;
    if (!(y >= Bottom)) Code |= Below;
    if (!(y <= Top)) Code |= Above;
    return Code;
}

// The cut-by-cut loop over finite ends of one kind with codes c1 and c2, at least one of
// them not 0.
TClipped ClipByCodes(const TPantoGraph& G, TVector A, TVector B, std::uint8_t c1, std::uint8_t c2) {
    // Both compute from A, also when B is the end being moved.
    const auto WindowEdgePoint = [&G](const TVector& A, const TVector& B, std::uint8_t Code) {
        const double dx = B.V[0] - A.V[0], dy = B.V[1] - A.V[1];
        if (Code & Left) return Vec2(G.WinXMin(), (G.WinXMin() - A.V[0]) * dy / dx + A.V[1]);
        if (Code & Right) return Vec2(G.WinXMax(), (G.WinXMax() - A.V[0]) * dy / dx + A.V[1]);
        if (Code & Below) return Vec2((G.WinYMin() - A.V[1]) * dx / dy + A.V[0], G.WinYMin());
        return Vec2((G.WinYMax() - A.V[1]) * dx / dy + A.V[0], G.WinYMax());
    };
    const auto PyramidFacePoint = [](const TVector& A, const TVector& B, std::uint8_t Code) {
        const double Ax = A.V[0], Ay = A.V[1], Az = A.V[2];
        const double Bx = B.V[0], By = B.V[1], Bz = B.V[2];
        double t;
        if (Code & Left)
            t = (Az + Ax) / ((Ax - Bx) - (Bz - Az));
        else if (Code & Right)
            t = (Az - Ax) / ((Bx - Ax) - (Bz - Az));
        else if (Code & Below)
            t = (Az + Ay) / ((Ay - By) - (Bz - Az));
        else
            t = (Az - Ay) / ((By - Ay) - (Bz - Az));
        const double z = (Bz - Az) * t + Az;
        if (Code & Left) return Vec3(-z, (By - Ay) * t + Ay, z);
        if (Code & Right) return Vec3(z, (By - Ay) * t + Ay, z);
        if (Code & Below) return Vec3((Bx - Ax) * t + Ax, -z, z);
        return Vec3((Bx - Ax) * t + Ax, z, z);
    };
    const TVector A0 = A, B0 = B;
    bool Visible = true, Settled = true;
    for (int Pass = 0; Visible && (c1 != 0 || c2 != 0); ++Pass) {
        if (Pass == MaxClipPasses) {
            Settled = false;
            break;
        }
        const std::uint8_t Code = c1 != 0 ? c1 : c2;
        const TVector P = A.Dim == 3 ? WindowEdgePoint(A, B, Code) : PyramidFacePoint(A, B, Code);
        if (Code == c1) {
            A = P;
            c1 = OutCode(G, A);
        } else {
            B = P;
            c2 = OutCode(G, B);
        }
        Visible = (c1 & c2) == 0;
    }
    return Confirm(G, A0, B0, {Visible, A, B}, Settled);
}

} // namespace

void TPantoGraph::ClipLine(TVector& A, TVector& B, bool& Visible) const {
    const std::uint8_t c1 = OutCode(*this, A), c2 = OutCode(*this, B);
    Visible = (c1 & c2) == 0;
    // Ends of different kinds, or an outside end with no boundary rule, bound no region.
    if (A.Dim != B.Dim || (!IsPoint(A) && c2 != 0)) {
        Visible = false;
        return;
    }
    if (!Visible) return;
    // A point at infinity or not a number has no place on a segment that can be drawn. Inside
    // the region (no NaN there) only z = +inf, or an infinite window edge, lets one in.
    if (c1 == 0 && c2 == 0) {
        if (A.Dim == 4) {
            if (A.V[2] <= Largest && B.V[2] <= Largest) return;
        } else if (A.Dim != 3 || (HalfWidth_ <= Largest && HalfHeight_ <= Largest)) {
            return; // the window's half sizes are finite exactly when its edges are
        }
        Visible = IsPoint(A) && IsFinite(A) && IsFinite(B);
        return;
    }
    if (!IsFinite(A) || !IsFinite(B)) {
        Visible = false;
        return;
    }
    const TClipped Result = ClipByCodes(*this, A, B, c1, c2);
    Visible = Result.Visible;
    A = Result.A;
    B = Result.B;
}

[[gnu::flatten]] void TPantoGraph::MapInside(std::span<const TVector> Points,
                                             std::span<TMappedPoint> Mapped) const {
    const std::size_t Count = std::min(Points.size(), Mapped.size());
    for (std::size_t k = 0; k < Count; ++k) {
        TMappedPoint& M = Mapped[k];
        M.Inside = MapInside(Points[k], M.X, M.Y);
    }
}

bool TPantoGraph::MapInside(TVector P, std::int16_t& X, std::int16_t& Y) const {
    if (CoordMode_ == kRelative || Clipping_ == kClippingOff) return false;
    if (CoordSystem_ != kCartesian) P = ToCartesian(CoordSystem_, P);
    ApplyTransform(P, P);
    // What ClipLine passes whole: code 0 and finite. Off the perspective, a space segment is
    // clipped once more as a picture.
    if (P.Dim == 4 && Projection_ != kPerspective) return false;
    if (!IsPoint(P) || OutCode(*this, P) != 0 || !IsFinite(P)) return false;
    WorldToDevice(P, X, Y);
    return InView(X, Y);
}

namespace {

// VecMatMul for a point and a matrix of its own order N, without copying the matrix. Each
// column sums the same terms in the same order and is snapped the same way. Unrolled, the
// three columns' chains of additions run side by side in registers; without the pragmas
// DrawTo takes 1.4 to 2.7 times as long (bench/kernel_bench, GCC 12 -O2).
template <int N> TVector Transformed(const TVector& V, const TMatrix& M) {
    double Sum[N - 1] = {};
#pragma GCC unroll 4
    for (int k = 0; k < N; ++k)
#pragma GCC unroll 3
        for (int j = 0; j < N - 1; ++j)
            Sum[j] = V.V[k] * M.M[k][j] + Sum[j];
    TVector R = V;
#pragma GCC unroll 3
    for (int j = 0; j < N - 1; ++j)
        R.V[j] = SnapZero(Sum[j]);
    R.V[N - 1] = 1.0;
    return R;
}

} // namespace

void TPantoGraph::ApplyTransform(TVector V, TVector& R) const {
    switch (V.Dim) {
    case 1:
        R.Dim = 1;
        break;
    case 3:
        R = Transform2D_.Dim == 3 ? Transformed<3>(V, Transform2D_) : V;
        break;
    case 4:
        R = Transform3D_.Dim == 4 ? Transformed<4>(V, Transform3D_) : V;
        break;
    default:
        break;
    }
}

void TPantoGraph::MoveTo(TVector P) {
    if (CoordMode_ == kRelative) {
        P = VecAdd(RelOrigin_, P);
        RelOrigin_ = P;
    }
    P = ToCartesian(CoordSystem_, P);
    ApplyTransform(P, CurrentPoint_);
    PlacePen(CurrentPoint_);
}

void TPantoGraph::PlacePen(const TVector& P) {
    // An invalid point has no position: the pen stays where it is.
    if (!IsPoint(P)) return;
    std::int16_t X, Y;
    WorldToDevice(P, X, Y);
    if (Clipping_ == kClippingOff || InView(X, Y)) DevMoveTo(X, Y);
}

namespace {

// Under a parallel projection the pyramid does not bound the window, so the picture of the
// clipped segment is clipped to the window too: the result is that picture, in plane points,
// and whether its start moved.
TClipped ClipPicture(const TPantoGraph& G, TVector A, TVector B, bool& Moved) {
    double x, y;
    ProjectXY(G, A, x, y);
    TClipped Picture{false, Vec2(x, y), {}};
    ProjectXY(G, B, x, y);
    Picture.B = Vec2(x, y);
    const TVector Start = Picture.A;
    G.ClipLine(Picture.A, Picture.B, Picture.Visible);
    Moved = Moved || Picture.A.V[0] != Start.V[0] || Picture.A.V[1] != Start.V[1];
    return Picture;
}

} // namespace

bool TPantoGraph::InView(std::int16_t X, std::int16_t Y) const {
    return ViewXMin_ <= X && X <= ViewXMax_ && ViewYMin_ <= Y && Y <= ViewYMax_;
}

void TPantoGraph::DeviceInView(const TVector& P, std::int16_t& X, std::int16_t& Y) const {
    WorldToDevice(P, X, Y);
    // Clipped ends map inside up to rounding; the bounds hold whatever the window's numbers.
    X = std::max(ViewXMin_, std::min(X, ViewXMax_));
    Y = std::max(ViewYMin_, std::min(Y, ViewYMax_));
}

// The hot path of every picture. Flattened, every stage is inlined here and a point stays in
// registers between the stages; without it DrawTo takes 1.8 times as long (bench/kernel_bench,
// GCC 12 -O2).
[[gnu::flatten]] void TPantoGraph::DrawTo(TVector P) {
    if (CoordMode_ == kRelative) {
        P = VecAdd(RelOrigin_, P);
        RelOrigin_ = P;
    }
    if (CoordSystem_ != kCartesian) P = ToCartesian(CoordSystem_, P);
    ApplyTransform(P, P);
    if (!IsPoint(P)) {
        // Nothing to draw to; the pen stays for the next valid point.
    } else if (!IsPoint(CurrentPoint_)) {
        // Nothing to draw from: the path starts afresh here, as after a MoveTo, so that the
        // next segment does not start from the pen's stale position.
        PlacePen(P);
    } else if (Clipping_ == kClippingOff) {
        std::int16_t X, Y;
        WorldToDevice(P, X, Y);
        LinePen(X, Y, false);
        // Wherever it is, the next clipped segment moves the pen to its own start.
        PenAstray_ = true;
    } else {
        TVector A = CurrentPoint_, B = P;
        bool Visible;
        ClipLine(A, B, Visible);
        bool Moved = A.V[0] != CurrentPoint_.V[0] || A.V[1] != CurrentPoint_.V[1] ||
                     (A.Dim == 4 && A.V[2] != CurrentPoint_.V[2]);
        if (Visible && A.Dim == 4 && Projection_ != kPerspective) {
            bool PictureMoved = Moved;
            const TClipped Picture = ClipPicture(*this, A, B, PictureMoved);
            Visible = Picture.Visible, Moved = PictureMoved;
            A = Picture.A;
            B = Picture.B;
        }
        if (Visible) {
            std::int16_t X, Y;
            // A pen outside the viewport, left there by a device call or by drawing with
            // clipping off, is not where this segment starts.
            if (Moved || PenAstray_) {
                DeviceInView(A, X, Y);
                DevMoveTo(X, Y);
            }
            DeviceInView(B, X, Y);
            LinePen(X, Y, true);
            PenAstray_ = false;
        }
    }
    // Member by member: P was just written that way, and a block copy of it would stall.
    CurrentPoint_.Dim = P.Dim;
    for (int i = 0; i < 4; ++i)
        CurrentPoint_.V[i] = P.V[i];
}

} // namespace wireplot::kernel
