#include "scenes/axes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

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
    // A page left bare has no ground to clear with.
    if (const std::optional<kernel::TColor> Paper = Canvas_.Paper()) {
        const kernel::TColor Brush = Canvas_.Brush.Color;
        Canvas_.Brush.Color = *Paper;
        Canvas_.FillRect({R.Left - Halo, R.Top, R.Right + Halo, R.Bottom});
        Canvas_.Brush.Color = Brush;
    }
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

std::string ShortenedText(const kernel::TFigureCanvas& Canvas, const std::string& Text, int Size,
                          int Width) {
    if (Canvas.TextExtent(Text, Size).Width <= Width) return Text;
    const std::string Mark = "\xe2\x80\xa6";
    // Where a shorter text may end: never in the middle of a character, nor after a space,
    // where the mark would stand alone.
    std::vector<std::size_t> Ends;
    for (std::size_t At = 1; At < Text.size(); ++At)
        if ((static_cast<unsigned char>(Text[At]) & 0xc0) != 0x80 && Text[At - 1] != ' ')
            Ends.push_back(At);
    // A text grows with its characters: the longest that fits with its mark, found by halving,
    // as a title of a thousand characters measured once a character would hold up every draw.
    std::size_t Fits = 0, Over = Ends.size(); // Ends[..Fits) fit, Ends[Over..) do not
    while (Fits < Over) {
        const std::size_t Middle = Fits + (Over - Fits) / 2;
        if (Canvas.TextExtent(Text.substr(0, Ends[Middle]) + Mark, Size).Width <= Width)
            Fits = Middle + 1;
        else
            Over = Middle;
    }
    return Fits == 0 ? std::string() : Text.substr(0, Ends[Fits - 1]) + Mark;
}

TAxisLabelSet::TAxisLabelSet(const kernel::TFigureCanvas& Canvas, const TSurfaceBox& Box,
                             const TAxisNames& Names, int FontSize)
    : Canvas_(Canvas), Box_(Box), FontSize_(FontSize) {
    const std::array<const TAxisScale*, 3> Scales{&Box.X, &Box.Y, &Box.Z};
    const std::array<const std::string*, 3> Name{&Names.X, &Names.Y, &Names.Z};
    for (std::size_t a = 0; a < 3; ++a)
        for (const TTickForm Form : {TTickForm::Auto, TTickForm::Shared})
            for (const int Fewest : {4, 3}) {
                TTickSet Set;
                Set.Ticks = NiceTicks(Scales[a]->Data0, Scales[a]->Data1, Fewest);
                const TTickTexts Texts = TickTexts(Set.Ticks, Form);
                // Less a common part only where that writes the values otherwise.
                if (Form == TTickForm::Shared && Texts.Values == TickTexts(Set.Ticks).Values)
                    continue;
                Set.Texts = Texts.Values;
                Set.Shared = Form == TTickForm::Shared;
                for (const std::string& Text : Set.Texts)
                    Set.Sizes.push_back(Canvas.TextExtent(Text, FontSize));
                // A value written less an offset or over a power of ten says so after the name.
                Set.Name = *Name[a];
                Set.Own = Set.Name.size();
                if (!Texts.Note.empty()) {
                    if (!Set.Name.empty()) Set.Name.append("  ");
                    Set.Name.append(Texts.Note);
                }
                Set.NameSize = Canvas.TextExtent(Set.Name, FontSize);
                Axes_[a].Sets.push_back(std::move(Set));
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

std::array<TAxisTexts, 3> TAxisLabelSet::Lay(const TViewMapping& Mapping,
                                             const kernel::TRect* Bounds, bool WholeNames) const {
    std::array<TAxisTexts, 3> Result;
    const int Gap = std::max(2, FontSize_ / 3);
    const int Apartness = TLabelPlacer::Gap(FontSize_);
    for (std::size_t a = 0; a < 3; ++a)
        Result[a].Ticks = Axes_[a].Sets[0].Ticks;
    // The heights first, as they are placed; each axis's values then keep clear of those
    // already laid out.
    const std::array<TAxisEdge, 3> All = Edges(Mapping, Box_);
    std::vector<kernel::TRect> Taken;
    const auto Clear = [&](const kernel::TRect& Box) {
        return std::all_of(Taken.begin(), Taken.end(),
                           [&](const auto& R) { return Apart(Box, R, Apartness); });
    };
    for (const TAxisEdge& Edge : {All[2], All[0], All[1]}) {
        Taken.clear();
        for (const TAxisEdge& Before : {All[2], All[0], All[1]}) {
            if (Before.Along == Edge.Along) break;
            for (const TPlacedText& V : Result[std::size_t(Before.Along)].Values)
                Taken.push_back(V.Box);
        }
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

        // The values of one set of ticks, and what the name beyond them needs to know.
        struct TLaid {
            std::vector<TPlacedText> Values;
            int Count = 0, Widest = 0, Tallest = 0, Rows = 1;
            double Reach = 0.0, RowStep = 0.0;
            bool Enough = false, Even = false;
        };
        const auto LayValues = [&](const TTickSet& Set) {
            TLaid Out;
            struct TCandidate {
                double X, Y;       // the anchor point of the nearer row
                double TipX, TipY; // the tick's outer end
                int Tick;
            };
            std::array<TCandidate, TTicks::MaxCount> Candidates;
            int Count = 0, Zero = -1;
            for (int k = 0; k < Set.Ticks.Count && k < int(Set.Texts.size()); ++k) {
                double X, Y, TX, TY;
                const kernel::TVector At = PointOn(Edge, Edge.Scale.World(Set.Ticks.At(k)));
                // A tick cut off by the view goes unlabelled; its label may stand outside it.
                if (!Mapping.ToCanvas(At, X, Y) ||
                    !Mapping.ToCanvas(Shifted(At, Edge.Out, 1.0), TX, TY, true))
                    continue;
                const double R = std::hypot(TX - X, TY - Y) + Gap;
                Out.Reach = std::max(Out.Reach, R);
                if (Set.Ticks.At(k) == 0.0) Zero = Count;
                Candidates[std::size_t(Count++)] = {X + DX * R, Y + DY * R, TX, TY, k};
                Out.Widest = std::max(Out.Widest, Set.Sizes[std::size_t(k)].Width);
                Out.Tallest = std::max(Out.Tallest, Set.Sizes[std::size_t(k)].Height);
            }
            Out.Count = Count;
            if (Count == 0) return Out;
            // A second row stands beyond the first by the depth of its labels along the way out.
            Out.RowStep = std::fabs(DX) * Out.Widest + std::fabs(DY) * Out.Tallest + Gap;
            const auto Placed = [&](const TCandidate& C, int Row) {
                TPlacedText T;
                T.X = int(std::lround(C.X + DX * Out.RowStep * Row));
                T.Y = int(std::lround(C.Y + DY * Out.RowStep * Row));
                T.Text = Set.Texts[std::size_t(C.Tick)];
                T.Anchor = Anchor;
                T.Box = kernel::TextBox(T.X, T.Y, Set.Sizes[std::size_t(C.Tick)], Anchor);
                T.TipX = C.TipX, T.TipY = C.TipY;
                // A value that meets another axis's, at a corner they share, stands a little
                // lower.
                for (int Down = 2; !Clear(T.Box) && Down <= FontSize_ + 1; Down += 2) {
                    const kernel::TRect Lower =
                        kernel::TextBox(T.X, T.Y + Down, Set.Sizes[std::size_t(C.Tick)], T.Anchor);
                    if (Edge.Along != 2 && Clear(Lower)) T.Y += Down, T.Box = Lower;
                }
                return T;
            };
            // Every Stride-th value counted from 0 (or the first), in Rows rows, and kept always
            // the ends and 0 (Keep 2), or 0 alone, or the ends where there is no 0 (Keep 1): a
            // value that meets a kept one is left out; values that meet each other fail the
            // stride. Empty when it fails; Even when the values kept stand at equal steps.
            const auto Thinned = [&](int Stride, int Rows, int Keep, bool& Even) {
                const int From = Zero >= 0 ? Zero : 0;
                const auto IsKept = [&](int c) {
                    const bool End = c == 0 || c == Count - 1;
                    if (Keep == 1 && Zero >= 0) return c == Zero;
                    return (Keep >= 1 && End) || (Keep >= 2 && c == Zero);
                };
                std::vector<TPlacedText> Chosen;
                std::vector<int> Ticks;
                for (const bool Kept : {true, false})
                    for (int c = 0; c < Count; ++c) {
                        const TCandidate& C = Candidates[std::size_t(c)];
                        const int Step = c - From;
                        const bool OnStride = Step % Stride == 0;
                        if (IsKept(c) != Kept || (!Kept && !OnStride)) continue;
                        const int Row = OnStride ? ((Step / Stride) % Rows + Rows) % Rows : 0;
                        TPlacedText T = Placed(C, Row);
                        if (!Clear(T.Box)) continue;
                        bool Meets = false, MeetsKept = false;
                        for (std::size_t n = 0; n < Chosen.size(); ++n)
                            if (!Apart(T.Box, Chosen[n].Box, Apartness)) {
                                Meets = true;
                                MeetsKept = MeetsKept || IsKept(Ticks[n]);
                            }
                        if (Meets && (Kept || !MeetsKept)) return std::vector<TPlacedText>{};
                        if (Meets) continue;
                        Chosen.push_back(std::move(T));
                        Ticks.push_back(c);
                    }
                // In the order of the ticks.
                std::vector<TPlacedText> Ordered;
                int Last = -1, Apart = 0;
                Even = true;
                for (int c = 0; c < Count; ++c)
                    for (std::size_t n = 0; n < Ticks.size(); ++n)
                        if (Ticks[n] == c) {
                            Ordered.push_back(std::move(Chosen[n]));
                            if (Last >= 0 && Apart > 0 && c - Last != Apart) Even = false;
                            if (Last >= 0) Apart = c - Last;
                            Last = c;
                        }
                return Ordered;
            };
            const int Enough = std::min(Count, 3);
            // Rows only where the farther one stays about a text's height from its ticks.
            const bool TwoRows = Count > 2 && Gap + Out.RowStep <= 1.5 * Out.Tallest;
            // Ends and 0 kept where they can be, 0 alone where it meets an end, else none;
            // values at equal steps before fewer ones kept at unequal steps.
            TLaid Uneven;
            for (int Keep = 2; Keep >= 0 && !Out.Even; --Keep)
                for (int Stride = 1; Stride <= Count && !Out.Even; ++Stride)
                    for (int Rows = 1; Rows <= (TwoRows && Stride <= 2 ? 2 : 1) && !Out.Even;
                         ++Rows) {
                        bool Even = false;
                        std::vector<TPlacedText> Values = Thinned(Stride, Rows, Keep, Even);
                        const bool Enoughs = int(Values.size()) >= Enough;
                        if (Enoughs && Even) {
                            Out.Values = std::move(Values), Out.Rows = Rows;
                            Out.Enough = Out.Even = true;
                        } else if (Values.size() > Uneven.Values.size() && !Uneven.Enough) {
                            Uneven.Values = std::move(Values), Uneven.Rows = Rows;
                            Uneven.Enough = Enoughs;
                        }
                    }
            if (!Out.Even) Out.Values = std::move(Uneven.Values), Out.Rows = Uneven.Rows;
            if (Out.Values.empty()) {
                // Ends that meet: the first alone, or any one that is clear.
                for (int c = 0; c < Count && Out.Values.empty(); ++c) {
                    TPlacedText T = Placed(Candidates[std::size_t(c)], 0);
                    if (Clear(T.Box)) Out.Values.push_back(std::move(T));
                }
            }
            Out.Enough = Out.Enough || int(Out.Values.size()) >= Enough;
            return Out;
        };

        // The first set of ticks that keeps enough values at equal steps, else the first that
        // keeps enough, else the one that keeps most; values less their common part only where
        // no set in full keeps enough.
        TLaid Best;
        std::size_t Chosen = 0;
        const TAxis& Axis = Axes_[std::size_t(Edge.Along)];
        for (std::size_t n = 0; n < Axis.Sets.size(); ++n) {
            // In full where they fit at all.
            if (Axis.Sets[n].Shared && Best.Enough) break;
            TLaid Laid = LayValues(Axis.Sets[n]);
            const bool Better = n == 0 || (Laid.Enough && (!Best.Enough || Laid.Even)) ||
                                (!Best.Enough && Laid.Values.size() > Best.Values.size());
            if (Better) Best = std::move(Laid), Chosen = n;
            if (Best.Enough && Best.Even) break;
        }
        if (Axis.Sets.empty()) continue;
        const TTickSet& Set = Axis.Sets[Chosen];
        TAxisTexts& Out = Result[std::size_t(Edge.Along)];
        Out.Ticks = Set.Ticks;
        Out.Values = std::move(Best.Values);
        if (Set.Name.empty()) continue;

        // The name beyond the numbers, at the middle of the axis; where the values would meet
        // it, beyond the axis's far end, as a name above an upright axis reads.
        TPlacedText Name;
        Name.Text = Set.Name;
        Name.Anchor = Anchor;
        const double Beyond = Best.Reach + Gap + (Best.Rows - 1) * Best.RowStep +
                              std::fabs(DX) * Best.Widest + std::fabs(DY) * Best.Tallest +
                              (Best.Count == 0 ? 0.0 : Gap);
        Name.X = int(std::lround(AX + DX * Beyond));
        Name.Y = int(std::lround(AY + DY * Beyond));
        // Counted as a few ems, a long name is shortened to its room later.
        kernel::TTextSize NameSize = Set.NameSize;
        if (!Bounds && !WholeNames) {
            const std::string_view Note = std::string_view(Set.Name).substr(Set.Own);
            NameSize.Width = std::min(
                NameSize.Width, NameRoom * FontSize_ + Canvas_.TextExtent(Note, FontSize_).Width);
        }
        Name.Box = kernel::TextBox(Name.X, Name.Y, NameSize, Anchor);
        // An upright axis is named above its top, where a long name takes no width.
        bool Beside = Edge.Along != 2;
        for (const TPlacedText& V : Out.Values)
            Beside = Beside && Apart(Name.Box, V.Box, Apartness);
        double EX, EY;
        if (!Beside && Mapping.ToCanvas(PointOn(Edge, Edge.Scale.Hi), EX, EY)) {
            double UX = EX - AX, UY = EY - AY;
            const double Half = std::hypot(UX, UY);
            if (Half > 0.5) {
                UX /= Half, UY /= Half;
                Name.Anchor = AnchorAway(UX, UY);
                // Clear of the value at that end, which stands beside it.
                const double Past = Gap + Apartness + Best.Tallest * 0.5 + 1;
                Name.X = int(std::lround(EX + UX * Past));
                Name.Y = int(std::lround(EY + UY * Past));
                Name.Box = kernel::TextBox(Name.X, Name.Y, NameSize, Name.Anchor);
            }
        }
        if (Bounds) {
            // Within the bounds: moved in where it stands out across its anchor, and shortened
            // to the room it has along it.
            const kernel::TRect& B = *Bounds;
            int Room = B.Right - B.Left;
            switch (Name.Anchor.Horizontal) {
            case kernel::THorizontalAnchor::Left:
                Room = B.Right - std::max(Name.X, B.Left);
                Name.X = std::max(Name.X, B.Left);
                break;
            case kernel::THorizontalAnchor::Right:
                Room = std::min(Name.X, B.Right) - B.Left;
                Name.X = std::min(Name.X, B.Right);
                break;
            case kernel::THorizontalAnchor::Centre:
                break;
            }
            // What the values leave out stays whole: the name gives way.
            const std::string Note = Name.Text.substr(Set.Own);
            const int NoteWidth = Note.empty() ? 0 : Canvas_.TextExtent(Note, FontSize_).Width;
            if (Canvas_.TextExtent(Name.Text, FontSize_).Width > Room)
                Name.Text = Set.Own == 0 ? ShortenedText(Canvas_, Note, FontSize_, Room)
                                         : ShortenedText(Canvas_, Name.Text.substr(0, Set.Own),
                                                         FontSize_, Room - NoteWidth) +
                                               Note;
            if (Name.Text == Note && Set.Own > 0) Name.Text.clear();
            if (Name.Text.empty()) continue;
            Name.Box = kernel::TextBox(Name.X, Name.Y, Canvas_.TextExtent(Name.Text, FontSize_),
                                       Name.Anchor);
            int ShiftX = 0, ShiftY = 0;
            if (Name.Box.Left < B.Left) ShiftX = B.Left - Name.Box.Left;
            if (Name.Box.Right > B.Right) ShiftX = B.Right - Name.Box.Right;
            if (Name.Box.Top < B.Top) ShiftY = B.Top - Name.Box.Top;
            if (Name.Box.Bottom > B.Bottom) ShiftY = B.Bottom - Name.Box.Bottom;
            Name.X += ShiftX, Name.Y += ShiftY;
            Name.Box = {Name.Box.Left + ShiftX, Name.Box.Top + ShiftY, Name.Box.Right + ShiftX,
                        Name.Box.Bottom + ShiftY};
        }
        Out.Names.push_back(std::move(Name));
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
