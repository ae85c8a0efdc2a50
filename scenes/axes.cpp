#include "scenes/axes.h"

#include "scenes/ticks.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace scenes {

kernel::TRect TLabelPlacer::Box(int X, int Y, std::string_view Text, kernel::TAnchor Anchor,
                                int Size) const {
    return kernel::TextBox(X, Y, Canvas_.TextExtent(Text, Size), Anchor);
}

namespace {

// True when A and B, each grown by Gap, do not meet.
bool Apart(const kernel::TRect& A, const kernel::TRect& B, int Gap) {
    return A.Left >= B.Right + Gap || B.Left >= A.Right + Gap || A.Top >= B.Bottom + Gap ||
           B.Top >= A.Bottom + Gap;
}

bool Inside(const kernel::TRect& R, const kernel::TRect& Bounds) {
    return R.Left >= Bounds.Left && R.Top >= Bounds.Top && R.Right <= Bounds.Right &&
           R.Bottom <= Bounds.Bottom;
}

} // namespace

int TLabelPlacer::Gap(int Size) {
    // About a space of the font: numbers side by side still read as two.
    return std::max(2, Size / 3);
}

bool TLabelPlacer::Fits(const kernel::TRect& R, int Size, kernel::TRect Bounds) const {
    if (!Inside(R, Bounds)) return false;
    return std::all_of(Placed_.begin(), Placed_.end(),
                       [&](const kernel::TRect& P) { return Apart(R, P, Gap(Size)); });
}

void TLabelPlacer::Put(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) {
    Placed_.push_back(Box(X, Y, Text, Anchor, Size));
    Canvas_.TextOut(X, Y, Text, Anchor, Size);
}

bool TLabelPlacer::Place(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size,
                         kernel::TRect Bounds) {
    if (!Fits(Box(X, Y, Text, Anchor, Size), Size, Bounds)) return false;
    Put(X, Y, Text, Anchor, Size);
    return true;
}

namespace {

// One axis: the edge it runs along, the scale of its values and the way its ticks point.
struct TAxisEdge {
    TAxisScale Scale;
    // The world point of the data value V on the edge.
    std::array<double, 3> Origin; // the edge's point with its own coordinate left out
    int Along;                    // 0 x, 1 y, 2 z
    std::array<double, 3> Out;    // world direction of the tick marks, a tick long
};

kernel::TVector PointOn(const TAxisEdge& Edge, double World) {
    std::array<double, 3> P = Edge.Origin;
    P[std::size_t(Edge.Along)] = World;
    return kernel::Vec3(P[0], P[1], P[2]);
}

kernel::TVector Shifted(kernel::TVector P, const std::array<double, 3>& By, double Times) {
    return kernel::Vec3(P.V[0] + By[0] * Times, P.V[1] + By[1] * Times, P.V[2] + By[2] * Times);
}

// Distance from the eye along its line of sight; larger is farther.
double Depth(const kernel::TPantoGraph& Plotter, double X, double Y, double Z) {
    kernel::TVector R;
    Plotter.ApplyTransform(kernel::Vec3(X, Y, Z), R);
    return R.Dim == 4 ? R.V[2] : 0.0;
}

// The canvas pixel of a world point before the eye, and within the view pyramid unless
// Anywhere: a label may stand beside the picture of what it labels.
bool CanvasPoint(const kernel::TPantoGraph& Plotter, kernel::TVector P, double& X, double& Y,
                 bool Anywhere = false) {
    kernel::TVector R;
    Plotter.ApplyTransform(P, R);
    if (R.Dim != 4) return false;
    const double x = R.V[0], y = R.V[1], z = R.V[2];
    if (!(z > 0.0) || (!Anywhere && (std::fabs(x) > z || std::fabs(y) > z))) return false;
    const kernel::TVector Q = Plotter.Project(R);
    // The device mapping without rounding: labels are placed from it.
    X = Plotter.ViewXMin() + (Q.V[0] - Plotter.WinXMin()) * Plotter.ScaleX();
    Y = Plotter.MaxY() - (Plotter.ViewYMin() + (Q.V[1] - Plotter.WinYMin()) * Plotter.ScaleY());
    return std::isfinite(X) && std::isfinite(Y);
}

std::array<TAxisEdge, 3> Edges(const kernel::TPantoGraph& Plotter, const TSurfaceBox& Box) {
    const double Floor = Box.Z.Lo;
    const std::array<double, 2> Xs{Box.X.Lo, Box.X.Hi}, Ys{Box.Y.Lo, Box.Y.Hi};
    // The floor's corner nearest the eye: the x and y axes run from it, in front of the mesh.
    int NearX = 0, NearY = 0;
    double Nearest = Depth(Plotter, Xs[0], Ys[0], Floor);
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            const double D = Depth(Plotter, Xs[std::size_t(a)], Ys[std::size_t(b)], Floor);
            if (D < Nearest - 1e-9) Nearest = D, NearX = a, NearY = b;
        }
    // The z axis stands at the corner drawn farthest left, beside the mesh rather than in it.
    int LeftX = 1 - NearX, LeftY = NearY;
    double Leftmost = 0.0;
    bool Found = false;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            if (a == NearX && b == NearY) continue;
            double X, Y;
            if (!CanvasPoint(Plotter, kernel::Vec3(Xs[std::size_t(a)], Ys[std::size_t(b)], Floor),
                             X, Y))
                continue;
            if (!Found || X < Leftmost) Leftmost = X, LeftX = a, LeftY = b, Found = true;
        }
    const double Side = std::max({Box.X.Hi - Box.X.Lo, Box.Y.Hi - Box.Y.Lo, Box.Z.Hi - Box.Z.Lo});
    const double Tick = 0.04 * Side;
    const double SignX = NearX == 0 ? -1.0 : 1.0, SignY = NearY == 0 ? -1.0 : 1.0;
    const double ZSignX = LeftX == 0 ? -1.0 : 1.0, ZSignY = LeftY == 0 ? -1.0 : 1.0;
    return {{
        {Box.X, {0.0, Ys[std::size_t(NearY)], Floor}, 0, {0.0, SignY * Tick, 0.0}},
        {Box.Y, {Xs[std::size_t(NearX)], 0.0, Floor}, 1, {SignX * Tick, 0.0, 0.0}},
        {Box.Z,
         {Xs[std::size_t(LeftX)], Ys[std::size_t(LeftY)], 0.0},
         2,
         {ZSignX * Tick * 0.7071, ZSignY * Tick * 0.7071, 0.0}},
    }};
}

TTicks TicksOf(const TAxisScale& Scale) {
    return NiceTicks(Scale.Data0, Scale.Data1);
}

} // namespace

void DrawAxisLines(kernel::TPantoGraph& Plotter, const TSurfaceBox& Box) {
    for (const TAxisEdge& Edge : Edges(Plotter, Box)) {
        const TTicks Ticks = TicksOf(Edge.Scale);
        // The line reaches every tick, one a little beyond the data's end included.
        double From = Edge.Scale.Lo, To = Edge.Scale.Hi;
        if (Ticks.Count > 0) {
            From = std::min(From, Edge.Scale.World(Ticks.At(0)));
            To = std::max(To, Edge.Scale.World(Ticks.At(Ticks.Count - 1)));
        }
        Plotter.MoveTo(PointOn(Edge, From));
        Plotter.DrawTo(PointOn(Edge, To));
        for (int k = 0; k < Ticks.Count; ++k) {
            const kernel::TVector At = PointOn(Edge, Edge.Scale.World(Ticks.At(k)));
            Plotter.MoveTo(At);
            Plotter.DrawTo(Shifted(At, Edge.Out, 1.0));
        }
    }
}

namespace {

kernel::TAnchor AnchorAway(double DX, double DY) {
    // The side of the text that faces the point it labels.
    const double Length = std::hypot(DX, DY);
    kernel::TAnchor Anchor{kernel::THorizontalAnchor::Centre, kernel::TVerticalAnchor::Middle};
    if (!(Length > 0.0)) return Anchor;
    DX /= Length, DY /= Length;
    if (DX > 0.38) Anchor.Horizontal = kernel::THorizontalAnchor::Left;
    if (DX < -0.38) Anchor.Horizontal = kernel::THorizontalAnchor::Right;
    if (DY > 0.38) Anchor.Vertical = kernel::TVerticalAnchor::Top;
    if (DY < -0.38) Anchor.Vertical = kernel::TVerticalAnchor::Bottom;
    return Anchor;
}

} // namespace

void DrawAxisLabels(kernel::TPantoGraph& Plotter, const TSurfaceBox& Box, const TAxisNames& Names,
                    int FontSize, kernel::TRect Bounds, TLabelPlacer& Placer) {
    const std::array<const std::string*, 3> Name{&Names.X, &Names.Y, &Names.Z};
    const double Gap = std::max(2, FontSize / 3);
    const std::array<TAxisEdge, 3> All = Edges(Plotter, Box);
    // The heights first: where labels compete for room, the values of z matter most.
    for (const TAxisEdge& Edge : {All[2], All[0], All[1]}) {
        const TTicks Ticks = TicksOf(Edge.Scale);
        // The direction labels go on the canvas: from the axis out along its ticks.
        double AX, AY, BX, BY;
        const kernel::TVector Middle = PointOn(Edge, (Edge.Scale.Lo + Edge.Scale.Hi) * 0.5);
        if (!CanvasPoint(Plotter, Middle, AX, AY, true) ||
            !CanvasPoint(Plotter, Shifted(Middle, Edge.Out, 1.0), BX, BY, true))
            continue;
        double DX = BX - AX, DY = BY - AY;
        const double Length = std::hypot(DX, DY);
        if (Length < 0.5) {
            // A tick seen end on: the labels go left of the axis.
            DX = -1.0, DY = 0.0;
        } else {
            DX /= Length, DY /= Length;
        }
        const kernel::TAnchor Anchor = AnchorAway(DX, DY);
        struct TLabel {
            int X, Y;
            std::string Text;
            kernel::TRect Box;
            long long Index; // the tick's value in steps
        };
        std::array<TLabel, TTicks::MaxCount> Labels;
        int Count = 0;
        for (int k = 0; k < Ticks.Count; ++k) {
            double X, Y, TX, TY;
            const kernel::TVector At = PointOn(Edge, Edge.Scale.World(Ticks.At(k)));
            // A tick cut off by the view goes unlabelled; its label may stand outside it.
            if (!CanvasPoint(Plotter, At, X, Y) ||
                !CanvasPoint(Plotter, Shifted(At, Edge.Out, 1.0), TX, TY, true))
                continue;
            const double Reach = std::hypot(TX - X, TY - Y) + Gap;
            TLabel& L = Labels[std::size_t(Count++)];
            L.X = int(std::lround(X + DX * Reach));
            L.Y = int(std::lround(Y + DY * Reach));
            L.Text = TickLabel(Ticks.At(k), Ticks.Step);
            L.Box = Placer.Box(L.X, L.Y, L.Text, Anchor, FontSize);
            const double Steps = Ticks.Step > 0.0 ? Ticks.At(k) / Ticks.Step : 0.0;
            L.Index = std::fabs(Steps) < 1e15 && Ticks.Step > 0.0 ? std::llround(Steps) : k;
        }
        // Every tick labelled if there is room, else every second, third, ... tick, so that the
        // labels shown stay evenly spaced; first those whose values the stride divides.
        int Widest = 0, Tallest = 0;
        bool Done = false;
        for (int Stride = 1; Stride <= Count && !Done; ++Stride)
            for (int Offset = 0; Offset < Stride && !Done; ++Offset) {
                std::array<const TLabel*, TTicks::MaxCount> Chosen;
                int Taken = 0;
                bool Fit = true;
                for (int k = 0; k < Count && Fit; ++k) {
                    const TLabel& L = Labels[std::size_t(k)];
                    if ((L.Index - Offset) % Stride != 0 || !Inside(L.Box, Bounds)) continue;
                    Fit = Placer.Fits(L.Box, FontSize, Bounds);
                    for (int c = 0; c < Taken && Fit; ++c)
                        Fit =
                            Apart(L.Box, Chosen[std::size_t(c)]->Box, TLabelPlacer::Gap(FontSize));
                    Chosen[std::size_t(Taken++)] = &L;
                }
                if (!Fit || Taken == 0) continue;
                for (int c = 0; c < Taken; ++c) {
                    const TLabel& L = *Chosen[std::size_t(c)];
                    Placer.Put(L.X, L.Y, L.Text, Anchor, FontSize);
                    Widest = std::max(Widest, L.Box.Right - L.Box.Left);
                    Tallest = std::max(Tallest, L.Box.Bottom - L.Box.Top);
                }
                Done = true;
            }
        // The name beyond the numbers, at the middle of the axis.
        const std::string& Text = *Name[std::size_t(Edge.Along)];
        if (Text.empty()) continue;
        const double Beyond = std::hypot(BX - AX, BY - AY) + 2 * Gap + std::fabs(DX) * Widest +
                              std::fabs(DY) * Tallest;
        if (Placer.Place(int(std::lround(AX + DX * Beyond)), int(std::lround(AY + DY * Beyond)),
                         Text, Anchor, FontSize, Bounds))
            continue;
        // No room there: beyond the axis's far end, as a name above an upright axis reads.
        double EX, EY;
        if (!CanvasPoint(Plotter, PointOn(Edge, Edge.Scale.Hi), EX, EY)) continue;
        double UX = EX - AX, UY = EY - AY;
        const double Half = std::hypot(UX, UY);
        if (!(Half > 0.5)) continue;
        UX /= Half, UY /= Half;
        Placer.Place(int(std::lround(EX + UX * Gap)), int(std::lround(EY + UY * Gap)), Text,
                     AnchorAway(UX, UY), FontSize, Bounds);
    }
}

} // namespace scenes
