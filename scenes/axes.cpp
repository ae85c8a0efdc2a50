#include "scenes/axes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wireplot::scenes {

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
    const kernel::TRect R = Box(X, Y, Text, Anchor, Size);
    Placed_.push_back(R);
    // A clear ground, so that no axis or mesh line drawn before runs through the text.
    const int Halo = TLabelPlacer::Halo(Size);
    const kernel::TColor Brush = Canvas_.Brush.Color;
    Canvas_.Brush.Color = kernel::clWhite;
    Canvas_.FillRect({R.Left - Halo, R.Top, R.Right + Halo, R.Bottom});
    Canvas_.Brush.Color = Brush;
    Canvas_.TextOut(X, Y, Text, Anchor, Size);
}

bool TLabelPlacer::Place(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size,
                         kernel::TRect Bounds) {
    if (!Fits(Box(X, Y, Text, Anchor, Size), Size, Bounds)) return false;
    Put(X, Y, Text, Anchor, Size);
    return true;
}

// --- The view's mapping ------------------------------------------------------------------------

TViewMapping TViewMapping::Of(const kernel::TPantoGraph& Plotter) {
    TViewMapping M;
    M.Transform = Plotter.Transform3D();
    M.SX = Plotter.HalfWidth() * Plotter.ScaleX();
    M.SY = Plotter.HalfHeight() * Plotter.ScaleY();
    M.OX = Plotter.ViewXMin() + (Plotter.CentreX() - Plotter.WinXMin()) * Plotter.ScaleX();
    M.OY = Plotter.MaxY() -
           (Plotter.ViewYMin() + (Plotter.CentreY() - Plotter.WinYMin()) * Plotter.ScaleY());
    return M;
}

TViewMapping TViewMapping::Of(double XMin, double XMax, double YMin, double YMax,
                              const kernel::TMatrix& Transform, int MaxX, int MaxY) {
    // As the plotter rounds its viewport: to the nearest pixel, halves to even.
    const double Left = std::nearbyint(MaxX * XMin), Right = std::nearbyint(MaxX * XMax);
    const double Bottom = std::nearbyint(MaxY * YMin), Top = std::nearbyint(MaxY * YMax);
    TViewMapping M;
    M.Transform = Transform;
    M.SX = (Right - Left) * 0.5;
    M.SY = (Top - Bottom) * 0.5;
    M.OX = Left + M.SX;
    M.OY = MaxY - (Bottom + M.SY);
    return M;
}

bool TViewMapping::ToCanvas(kernel::TVector World, double& X, double& Y, bool Anywhere) const {
    const kernel::TVector R = Transform.Dim == 4 ? kernel::VecMatMul(World, Transform) : World;
    if (R.Dim != 4) return false;
    const double x = R.V[0], y = R.V[1], z = R.V[2];
    if (!(z > 0.0) || (!Anywhere && (std::fabs(x) > z || std::fabs(y) > z))) return false;
    X = OX + SX * (x / z);
    Y = OY - SY * (y / z);
    return std::isfinite(X) && std::isfinite(Y);
}

double TViewMapping::Depth(double X, double Y, double Z) const {
    const kernel::TVector R = kernel::VecMatMul(kernel::Vec3(X, Y, Z), Transform);
    return R.Dim == 4 ? R.V[2] : 0.0;
}

namespace {

// One axis: the edge it runs along, the scale of its values and the way its ticks point.
struct TAxisEdge {
    TAxisScale Scale;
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

std::array<TAxisEdge, 3> Edges(const TViewMapping& Mapping, const TSurfaceBox& Box) {
    const double Floor = Box.Z.Lo;
    const std::array<double, 2> Xs{Box.X.Lo, Box.X.Hi}, Ys{Box.Y.Lo, Box.Y.Hi};
    // The floor's corner nearest the eye: the x and y axes run from it, in front of the mesh.
    int NearX = 0, NearY = 0;
    double Nearest = Mapping.Depth(Xs[0], Ys[0], Floor);
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            const double D = Mapping.Depth(Xs[std::size_t(a)], Ys[std::size_t(b)], Floor);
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
            if (!Mapping.ToCanvas(kernel::Vec3(Xs[std::size_t(a)], Ys[std::size_t(b)], Floor), X,
                                  Y))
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

// The world ends of an axis line: it reaches every tick, one a little beyond the data's end
// included.
std::array<double, 2> LineEnds(const TAxisEdge& Edge, const TTicks& Ticks) {
    double From = Edge.Scale.Lo, To = Edge.Scale.Hi;
    if (Ticks.Count > 0) {
        From = std::min(From, Edge.Scale.World(Ticks.At(0)));
        To = std::max(To, Edge.Scale.World(Ticks.At(Ticks.Count - 1)));
    }
    return {From, To};
}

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

void DrawAxisLines(kernel::TPantoGraph& Plotter, const TSurfaceBox& Box,
                   const std::array<TTicks, 3>& AllTicks) {
    for (const TAxisEdge& Edge : Edges(TViewMapping::Of(Plotter), Box)) {
        const TTicks& Ticks = AllTicks[std::size_t(Edge.Along)];
        const auto [From, To] = LineEnds(Edge, Ticks);
        Plotter.MoveTo(PointOn(Edge, From));
        Plotter.DrawTo(PointOn(Edge, To));
        for (int k = 0; k < Ticks.Count; ++k) {
            const kernel::TVector At = PointOn(Edge, Edge.Scale.World(Ticks.At(k)));
            Plotter.MoveTo(At);
            Plotter.DrawTo(Shifted(At, Edge.Out, 1.0));
        }
    }
}

// --- The labels ---------------------------------------------------------------------------------

TAxisLabelSet::TAxisLabelSet(const kernel::TFigureCanvas& Canvas, const TSurfaceBox& Box,
                             const TAxisNames& Names, int FontSize)
    : Box_(Box), FontSize_(FontSize) {
    const std::array<const TAxisScale*, 3> Scales{&Box.X, &Box.Y, &Box.Z};
    const std::array<const std::string*, 3> Name{&Names.X, &Names.Y, &Names.Z};
    for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t n = 0; n < 2; ++n) {
            TTickSet& Set = Axes_[a].Sets[n];
            Set.Ticks = NiceTicks(Scales[a]->Data0, Scales[a]->Data1, n == 0 ? 4 : 3);
            const TTickTexts Texts = TickTexts(Set.Ticks);
            Set.Texts = Texts.Values;
            for (const std::string& Text : Set.Texts)
                Set.Sizes.push_back(Canvas.TextExtent(Text, FontSize));
            // A value written less an offset or over a power of ten says so after the name.
            Set.Name = *Name[a];
            if (!Texts.Note.empty()) {
                if (!Set.Name.empty()) Set.Name.append("  ");
                Set.Name.append(Texts.Note);
            }
            Set.NameSize = Canvas.TextExtent(Set.Name, FontSize);
        }
}

std::vector<kernel::TVector> TAxisLabelSet::LinePoints(const TViewMapping& Mapping) const {
    std::vector<kernel::TVector> Points;
    for (const double X : {Box_.X.Lo, Box_.X.Hi})
        for (const double Y : {Box_.Y.Lo, Box_.Y.Hi})
            for (const double Z : {Box_.Z.Lo, Box_.Z.Hi})
                Points.push_back(kernel::Vec3(X, Y, Z));
    for (const TAxisEdge& Edge : Edges(Mapping, Box_)) {
        const TTicks& Ticks = Axes_[std::size_t(Edge.Along)].Sets[0].Ticks;
        for (const double End : LineEnds(Edge, Ticks))
            Points.push_back(PointOn(Edge, End));
        for (int k = 0; k < Ticks.Count; ++k)
            Points.push_back(Shifted(PointOn(Edge, Edge.Scale.World(Ticks.At(k))), Edge.Out, 1.0));
    }
    return Points;
}

std::array<TAxisTexts, 3> TAxisLabelSet::Lay(const TViewMapping& Mapping) const {
    std::array<TAxisTexts, 3> Result;
    const int Gap = std::max(2, FontSize_ / 3);
    const int Apartness = TLabelPlacer::Gap(FontSize_);
    for (std::size_t a = 0; a < 3; ++a)
        Result[a].Ticks = Axes_[a].Sets[0].Ticks;
    // The heights first, as they are placed; each axis's values then keep clear of those
    // already laid out.
    const std::array<TAxisEdge, 3> All = Edges(Mapping, Box_);
    std::vector<kernel::TRect> Taken;
    for (const TAxisEdge& Edge : {All[2], All[0], All[1]})
        for (const TTickSet& Axis : Axes_[std::size_t(Edge.Along)].Sets) {
            Taken.clear();
            for (const TAxisEdge& Before : {All[2], All[0], All[1]}) {
                if (Before.Along == Edge.Along) break;
                for (const TPlacedText& V : Result[std::size_t(Before.Along)].Values)
                    Taken.push_back(V.Box);
            }
            TAxisTexts Out;
            Out.Ticks = Axis.Ticks;
            // The direction labels go on the canvas: from the axis out along its ticks.
            double AX, AY, BX, BY;
            const kernel::TVector Middle = PointOn(Edge, (Edge.Scale.Lo + Edge.Scale.Hi) * 0.5);
            if (!Mapping.ToCanvas(Middle, AX, AY, true) ||
                !Mapping.ToCanvas(Shifted(Middle, Edge.Out, 1.0), BX, BY, true))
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
            struct TCandidate {
                double X, Y; // the anchor point of the nearer row
                int Tick;
            };
            std::array<TCandidate, TTicks::MaxCount> Candidates;
            int Count = 0, Widest = 0, Tallest = 0;
            double Reach = 0.0;
            for (int k = 0; k < Axis.Ticks.Count && k < int(Axis.Texts.size()); ++k) {
                double X, Y, TX, TY;
                const kernel::TVector At = PointOn(Edge, Edge.Scale.World(Axis.Ticks.At(k)));
                // A tick cut off by the view goes unlabelled; its label may stand outside it.
                if (!Mapping.ToCanvas(At, X, Y) ||
                    !Mapping.ToCanvas(Shifted(At, Edge.Out, 1.0), TX, TY, true))
                    continue;
                const double R = std::hypot(TX - X, TY - Y) + Gap;
                Reach = std::max(Reach, R);
                Candidates[std::size_t(Count++)] = {X + DX * R, Y + DY * R, k};
                Widest = std::max(Widest, Axis.Sizes[std::size_t(k)].Width);
                Tallest = std::max(Tallest, Axis.Sizes[std::size_t(k)].Height);
            }
            // A second row stands beyond the first by the depth of its labels along the way out.
            const double RowStep = std::fabs(DX) * Widest + std::fabs(DY) * Tallest + Gap;
            const auto Placed = [&](const TCandidate& C, int Row) {
                TPlacedText T;
                T.X = int(std::lround(C.X + DX * RowStep * Row));
                T.Y = int(std::lround(C.Y + DY * RowStep * Row));
                T.Text = Axis.Texts[std::size_t(C.Tick)];
                T.Anchor = Anchor;
                T.Box = kernel::TextBox(T.X, T.Y, Axis.Sizes[std::size_t(C.Tick)], Anchor);
                return T;
            };
            // Every tick labelled when the values clear each other; else in two or three rows;
            // else every second, third, ... tick, evenly, keeping both ends where the stride
            // allows.
            std::vector<TPlacedText> Best;
            int Staggered = 1;
            const auto Try = [&](int Stride, int Rows) {
                for (int Offset = 0; Offset < Stride; ++Offset) {
                    std::vector<TPlacedText> Chosen;
                    bool Fit = true;
                    int Row = 0;
                    for (int c = 0; c < Count && Fit; ++c) {
                        if ((c - Offset) % Stride != 0) continue;
                        TPlacedText T = Placed(Candidates[std::size_t(c)], Row++ % Rows);
                        // A value that meets another axis's, at a corner they share, stands a
                        // little lower, or is left out.
                        const auto Clear = [&](const kernel::TRect& Box) {
                            return std::all_of(Taken.begin(), Taken.end(), [&](const auto& R) {
                                return Apart(Box, R, Apartness);
                            });
                        };
                        for (int Down = 2; !Clear(T.Box) && Down <= FontSize_ + 1; Down += 2)
                            if (Edge.Along != 2 &&
                                Clear(kernel::TextBox(
                                    T.X, T.Y + Down,
                                    Axis.Sizes[std::size_t(Candidates[std::size_t(c)].Tick)],
                                    T.Anchor))) {
                                T.Y += Down;
                                T.Box = kernel::TextBox(
                                    T.X, T.Y,
                                    Axis.Sizes[std::size_t(Candidates[std::size_t(c)].Tick)],
                                    T.Anchor);
                            }
                        if (!Clear(T.Box)) continue;
                        for (const TPlacedText& Other : Chosen)
                            Fit = Fit && Apart(T.Box, Other.Box, Apartness);
                        Chosen.push_back(std::move(T));
                    }
                    if (!Fit || Chosen.empty()) continue;
                    const bool BothEnds = Count > 0 && Offset == 0 && (Count - 1) % Stride == 0;
                    if (Best.empty() || Chosen.size() > Best.size() || BothEnds) {
                        Best = std::move(Chosen);
                        Staggered = Rows;
                    }
                    if (BothEnds) break;
                }
                return !Best.empty();
            };
            const int Enough = std::min(Count, 3);
            bool Done = false;
            for (int Stride = 1; Stride <= Count && !Done; ++Stride) {
                Best.clear();
                Done = Try(Stride, 1) && int(Best.size()) >= Enough;
            }
            for (int Rows = 2; Rows <= 3 && !Done && Count > 1; ++Rows)
                for (int Stride = 1; Stride <= 2 && !Done; ++Stride) {
                    std::vector<TPlacedText> Fewer = Best;
                    const int FewerRows = Staggered;
                    Best.clear();
                    Done = Try(Stride, Rows) && int(Best.size()) >= Enough;
                    if (!Done && Fewer.size() >= Best.size())
                        Best = std::move(Fewer), Staggered = FewerRows;
                }
            if (!Done && Best.empty())
                for (int Stride = 1; Stride <= Count && Best.empty(); ++Stride)
                    Try(Stride, 1);
            Out.Values = std::move(Best);
            // The usual ticks where they keep enough values, else the fewer ones where those keep
            // more.
            TAxisTexts& Kept = Result[std::size_t(Edge.Along)];
            const bool First = &Axis == &Axes_[std::size_t(Edge.Along)].Sets[0];
            if (!First && (int(Kept.Values.size()) >= std::min(3, int(Kept.Ticks.Count)) ||
                           Out.Values.size() <= Kept.Values.size()))
                continue;
            const auto Keep = [&] { Kept = std::move(Out); };
            // The name beyond the numbers, at the middle of the axis; where the values would meet
            // it, beyond the axis's far end, as a name above an upright axis reads.
            if (Axis.Name.empty()) {
                Keep();
                continue;
            }
            TPlacedText Name;
            Name.Text = Axis.Name;
            Name.Anchor = Anchor;
            const double Beyond = Reach + Gap + (Staggered - 1) * RowStep + std::fabs(DX) * Widest +
                                  std::fabs(DY) * Tallest + (Count == 0 ? 0.0 : Gap);
            Name.X = int(std::lround(AX + DX * Beyond));
            Name.Y = int(std::lround(AY + DY * Beyond));
            Name.Box = kernel::TextBox(Name.X, Name.Y, Axis.NameSize, Anchor);
            // An upright axis is named above its top, where a long name takes no width.
            bool Clear = Edge.Along != 2;
            for (const TPlacedText& V : Out.Values)
                Clear = Clear && Apart(Name.Box, V.Box, Apartness);
            double EX, EY;
            if (!Clear && Mapping.ToCanvas(PointOn(Edge, Edge.Scale.Hi), EX, EY)) {
                double UX = EX - AX, UY = EY - AY;
                const double Half = std::hypot(UX, UY);
                if (Half > 0.5) {
                    UX /= Half, UY /= Half;
                    Name.Anchor = AnchorAway(UX, UY);
                    // Clear of the value at that end, which stands beside it.
                    const double Past = Gap + Apartness + Tallest * 0.5 + 1;
                    Name.X = int(std::lround(EX + UX * Past));
                    Name.Y = int(std::lround(EY + UY * Past));
                    Name.Box = kernel::TextBox(Name.X, Name.Y, Axis.NameSize, Name.Anchor);
                }
            }
            Out.Names.push_back(std::move(Name));
            Keep();
        }
    return Result;
}

void DrawAxisLabels(const std::array<TAxisTexts, 3>& Texts, int FontSize, kernel::TRect Bounds,
                    TLabelPlacer& Placer) {
    // The heights first: where labels compete for room, the values of z matter most.
    for (const std::size_t a : {2u, 0u, 1u})
        for (const TPlacedText& T : Texts[a].Values) {
            if (Placer.Place(T.X, T.Y, T.Text, T.Anchor, FontSize, Bounds) || a == 2) continue;
            // A value of x or y at the corner of the z axis stands a little lower, clear of the
            // heights, rather than be left out.
            for (int Down = 2; Down <= FontSize; Down += 2)
                if (Placer.Place(T.X, T.Y + Down, T.Text, T.Anchor, FontSize, Bounds)) break;
        }
    for (const std::size_t a : {2u, 0u, 1u})
        for (const TPlacedText& T : Texts[a].Names)
            Placer.Place(T.X, T.Y, T.Text, T.Anchor, FontSize, Bounds);
}

} // namespace wireplot::scenes
