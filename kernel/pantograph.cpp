#include "kernel/pantograph.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>

namespace kernel {

namespace {

constexpr std::uint8_t Left = 8, Right = 4, Below = 2, Above = 1;

// A segment needs at most one pass per flag and end; more means rounding keeps it from settling.
constexpr int MaxClipPasses = 16;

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

} // namespace

TVector ToCartesian(std::uint8_t System, TVector P) {
    if (System == 0) return P;
    const double r = P.V[0], Theta = P.V[1];
    if (System == 1 && P.Dim == 4) {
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
    SetClipping(1);
    SetCoordMode(0);
    ClearTransform(0);
    ClearTransform(1);
    SetProjection(3);
    CoordSystem_ = 0;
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
}

void TPantoGraph::DevLineTo(std::int16_t X, std::int16_t Y) {
    PlotCanvas_.MoveTo(PenX_, MaxY_ - PenY_);
    PlotCanvas_.LineTo(X, MaxY_ - Y);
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
    if (Which == 0) Transform2D_.Dim = 1;
    if (Which == 1) Transform3D_.Dim = 1;
}

void TPantoGraph::SetTransform(const TMatrix& M) {
    if (M.Dim == 3) Transform2D_ = M;
    if (M.Dim == 4) Transform3D_ = M;
}

void TPantoGraph::WriteLimits(std::string_view Title, double A, double B, double C, double D) {
    // Room for four of the widest fixed-point doubles (sign, 309 digits, point, 2 decimals).
    char Line[4 * 313 + 64];
    std::snprintf(Line, sizeof Line, "    xMin =%7.2f, xMax =%7.2f, yMin =%7.2f, yMax =%7.2f", A, B,
                  C, D);
    std::cout << Title << '\n' << Line << std::endl;
}

void TPantoGraph::UpdateScales() {
    ScaleX_ = static_cast<double>(int{ViewXMax_} - int{ViewXMin_}) / (WinXMax_ - WinXMin_);
    ScaleY_ = static_cast<double>(int{ViewYMax_} - int{ViewYMin_}) / (WinYMax_ - WinYMin_);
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
    CentreX_ = (WinXMax_ + WinXMin_) * 0.5;
    CentreY_ = (WinYMax_ + WinYMin_) * 0.5;
    HalfWidth_ = (WinXMax_ - WinXMin_) * 0.5;
    HalfHeight_ = (WinYMax_ - WinYMin_) * 0.5;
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
    case 1:
        X = x, Y = z;
        break;
    case 2:
        X = y, Y = z;
        break;
    case 3:
        if (SnapZero(z) == 0.0)
            X = G.CentreX(), Y = G.CentreY();
        else
            X = G.HalfWidth() * x / z + G.CentreX(), Y = G.HalfHeight() * y / z + G.CentreY();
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

void TPantoGraph::WorldToDevice(TVector P, std::int16_t& X, std::int16_t& Y) const {
    double x = P.V[0], y = P.V[1];
    if (P.Dim == 4) ProjectXY(*this, P, x, y);
    X = Saturate16(std::int64_t{ViewXMin_} + Round32((x - WinXMin_) * ScaleX_));
    Y = Saturate16(std::int64_t{ViewYMin_} + Round32((y - WinYMin_) * ScaleY_));
}

void TPantoGraph::ClipLine(TVector& A, TVector& B, bool& Visible) const {
    const auto OutCode = [this](const TVector& P) -> std::uint8_t {
        double x, y, Lo, Hi, Bottom, Top;
        if (P.Dim == 3) {
            x = P.V[0], y = P.V[1];
            Lo = WinXMin_, Hi = WinXMax_, Bottom = WinYMin_, Top = WinYMax_;
        } else if (P.Dim == 4) {
            x = P.V[0], y = P.V[1];
            Lo = -P.V[2], Hi = P.V[2], Bottom = -P.V[2], Top = P.V[2];
        } else {
            return 0;
        }
        // Each flag is a half-space of its own. Behind the eye (z < 0) -z exceeds z and a point
        // can lie beyond both faces of a pair; dropping either flag there would let a segment
        // wholly beyond one face be cut at that face's plane outside the segment, and draw a
        // point that is not on it.
        std::uint8_t Code = 0;
        if (x < Lo) Code |= Left;
        if (x > Hi) Code |= Right;
        if (y < Bottom) Code |= Below;
        if (y > Top) Code |= Above;
        return Code;
    };
    // Both compute from A, also when B is the end being moved.
    const auto WindowEdgePoint = [this](const TVector& A, const TVector& B, std::uint8_t Code) {
        const double dx = B.V[0] - A.V[0], dy = B.V[1] - A.V[1];
        if (Code & Left) return Vec2(WinXMin_, (WinXMin_ - A.V[0]) * dy / dx + A.V[1]);
        if (Code & Right) return Vec2(WinXMax_, (WinXMax_ - A.V[0]) * dy / dx + A.V[1]);
        if (Code & Below) return Vec2((WinYMin_ - A.V[1]) * dx / dy + A.V[0], WinYMin_);
        return Vec2((WinYMax_ - A.V[1]) * dx / dy + A.V[0], WinYMax_);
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

    std::uint8_t c1 = OutCode(A), c2 = OutCode(B);
    Visible = (c1 & c2) == 0;
    // Ends of different kinds, or an outside end with no boundary rule, bound no region.
    if (A.Dim != B.Dim || (!IsPoint(A) && c2 != 0)) {
        Visible = false;
        return;
    }
    for (int Pass = 0; Visible && (c1 != 0 || c2 != 0); ++Pass) {
        if (Pass == MaxClipPasses) {
            Visible = false;
            return;
        }
        const std::uint8_t Code = c1 != 0 ? c1 : c2;
        const TVector P = A.Dim == 3 ? WindowEdgePoint(A, B, Code) : PyramidFacePoint(A, B, Code);
        if (Code == c1) {
            A = P;
            c1 = OutCode(A);
        } else {
            B = P;
            c2 = OutCode(B);
        }
        Visible = (c1 & c2) == 0;
    }
}

namespace {

// VecMatMul for a point and a matrix of its own order N, without copying the matrix. Each
// column sums the same terms in the same order and is snapped the same way; unrolled, the
// three columns' chains of additions run side by side in registers.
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
    if (CoordMode_ == 1) {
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
    if (Clipping_ == 0 || (ViewXMin_ <= X && X <= ViewXMax_ && ViewYMin_ <= Y && Y <= ViewYMax_))
        DevMoveTo(X, Y);
}

// Flattened, every stage is inlined here and a point stays in registers between the stages
// instead of being copied as a record from call to call: the hot path of every picture.
[[gnu::flatten]] void TPantoGraph::DrawTo(TVector P) {
    if (CoordMode_ == 1) {
        P = VecAdd(RelOrigin_, P);
        RelOrigin_ = P;
    }
    if (CoordSystem_ != 0) P = ToCartesian(CoordSystem_, P);
    ApplyTransform(P, P);
    if (!IsPoint(P)) {
        // Nothing to draw to; the pen stays for the next valid point.
    } else if (!IsPoint(CurrentPoint_)) {
        // Nothing to draw from: the path starts afresh here, as after a MoveTo, so that the
        // next segment does not start from the pen's stale position.
        PlacePen(P);
    } else if (Clipping_ == 0) {
        std::int16_t X, Y;
        WorldToDevice(P, X, Y);
        DevLineTo(X, Y);
    } else {
        TVector A = CurrentPoint_, B = P;
        bool Visible;
        ClipLine(A, B, Visible);
        if (Visible) {
            std::int16_t X, Y;
            if (A.V[0] != CurrentPoint_.V[0] || A.V[1] != CurrentPoint_.V[1] ||
                (A.Dim == 4 && A.V[2] != CurrentPoint_.V[2])) {
                WorldToDevice(A, X, Y);
                DevMoveTo(X, Y);
            }
            WorldToDevice(B, X, Y);
            DevLineTo(X, Y);
        }
    }
    // Member by member: P was just written that way, and a block copy of it would stall.
    CurrentPoint_.Dim = P.Dim;
    for (int i = 0; i < 4; ++i)
        CurrentPoint_.V[i] = P.V[i];
}

} // namespace kernel
