#include "scenes/hidden.h"

#include "scenes/contours.h"
#include "wireplot/kernel/algebra.h"
#include "wireplot/kernel/line_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace wireplot::scenes {

namespace {

constexpr double Largest = std::numeric_limits<double>::max();

// A grid point of the view being drawn, transformed once.
struct TViewPoint {
    double X, Y, Z; // eye coordinates, exactly as the plotter's pipeline computes them
    double Height;  // the grid's own height; NaN for a gap
    int CanvasX, CanvasY;
    std::uint8_t Beyond; // a bit for each face of the view pyramid the point lies beyond
    bool Inside;         // finite and within the view pyramid: its pixel is where DrawTo puts it
};

constexpr std::uint8_t BeyondAll = 15;

// A point of a cell's outline in eye coordinates, while it is clipped.
struct TEyePoint {
    double X, Y, Z;
};

// Each of the pyramid's four faces at most doubles a clipped outline: 4, 8, 16, 32, 64.
constexpr int MaxOutline = 64;
using TOutline = std::array<TEyePoint, MaxOutline>;

// Shaded colours, as computed: a cell's shade costs a trip through OKLab, and neighbouring cells
// mostly share theirs. Direct-mapped on the colour and the level of light.
class TShades {
public:
    static constexpr int Levels = 1024;
    kernel::TColor Get(kernel::TColor Colour, double Factor) {
        const int Level = int(std::lround(std::clamp(Factor, 0.0, 1.0) * (Levels - 1)));
        const std::uint64_t Key = std::uint64_t(Colour) << 10 | std::uint64_t(Level);
        // Made on first use: a mesh that is not filled has no shades.
        if (Entries_.empty()) Entries_.resize(std::size_t(1) << 16);
        TEntry& E = Entries_[std::size_t((Key * 0x9E3779B97F4A7C15ULL) >> 48)];
        if (E.Key != Key) E = {Key, Darkened(Colour, double(Level) / (Levels - 1))};
        return E.Value;
    }

private:
    struct TEntry {
        std::uint64_t Key = ~std::uint64_t(0);
        kernel::TColor Value = 0;
    };
    std::vector<TEntry> Entries_;
};

// How much of a lit cell's colour is left in full shadow.
constexpr double Ambient = 0.45;
// Lines over a filled surface: its colour, darker.
constexpr double LineShade = 0.55;

// The canvas's group under way, begun anew only when the kind changes.
class TKinds {
public:
    explicit TKinds(kernel::TFigureCanvas& Canvas) : Canvas_(Canvas) {}
    void Set(const char* Kind) {
        if (Kind == Kind_) return;
        if (Kind_) Canvas_.EndGroup();
        Canvas_.BeginGroup(Kind);
        Kind_ = Kind;
    }
    void End() {
        if (Kind_) Canvas_.EndGroup();
        Kind_ = nullptr;
    }

private:
    kernel::TFigureCanvas& Canvas_;
    const char* Kind_ = nullptr;
};

constexpr const char* FillKind = "fill";
constexpr const char* MeshKind = "mesh";
constexpr const char* ContourKind = "contours";

struct TContext {
    kernel::TPantoGraph& Plotter;
    kernel::TFigureCanvas& Canvas;
    const THeightGrid& Grid;
    const THeightColour& Colour;
    double StepX, StepY, X0, Y0;
    bool Hide;
    const TMeshFill& Fill;
    std::array<double, 3> Eye; // the eye in the grid's coordinates
    TShades& Shades;
    TKinds& Kinds;
};

// The eye in the grid's coordinates: the viewing matrix puts it at distance d, azimuth a from
// -y towards +x, elevation e.
std::array<double, 3> EyeOf(TCamera Camera) {
    const double Azimuth = kernel::DegToRad(Camera.Azimuth);
    const double Elevation = kernel::DegToRad(Camera.Elevation);
    const double Across = Camera.Distance * std::cos(Elevation);
    return {Across * std::sin(Azimuth), -Across * std::cos(Azimuth),
            Camera.Distance * std::sin(Elevation)};
}

// The colour of a cell with corners of heights H00, H10, H11, H01 at grid points (i, j) to
// (i + Wide, j + High).
kernel::TColor CellColour(const TContext& C, int i, int j, double H00, double H10, double H11,
                          double H01, int Wide = 1, int High = 1) {
    const kernel::TColor Base = C.Colour ? C.Colour((H00 + H10 + H11 + H01) * 0.25) : C.Fill.Base;
    if (!C.Fill.Lit) return Base;
    // The normal is the cross product of the diagonals, turned to the side facing the eye.
    const double Dx = Wide * C.StepX, Dy = High * C.StepY;
    double N[3] = {Dy * (H01 - H10 - H11 + H00), -Dx * (H11 - H00 + H01 - H10), 2.0 * Dx * Dy};
    const double Middle[3] = {(i + 0.5 * Wide) * C.StepX + C.X0, (j + 0.5 * High) * C.StepY + C.Y0,
                              (H00 + H10 + H11 + H01) * 0.25};
    double Facing = 0.0, Lit = 0.0, Length = 0.0;
    for (int k = 0; k < 3; ++k) {
        Facing += N[k] * (C.Eye[std::size_t(k)] - Middle[k]);
        Lit += N[k] * C.Fill.Towards[std::size_t(k)];
        Length += N[k] * N[k];
    }
    if (Facing < 0.0) Lit = -Lit;
    const double Cosine = Length > 0.0 ? std::max(0.0, Lit / std::sqrt(Length)) : 1.0;
    return C.Shades.Get(Base, Ambient + (1.0 - Ambient) * Cosine);
}

// The cells 0..Cells-1 of one axis, back to front for an eye at the fractional index Eye (cell c
// spans c..c+1): those wholly on the low side rising towards the eye, those wholly on the high
// side falling towards it, then the one under it. A cell on one side never lies between the
// eye and a cell on the other, so the two sides need no interleaving. An eye without a place
// (a grid of no extent) gives the cells in index order.
void BackToFront(int Cells, double Eye, std::vector<int>& Order, std::vector<int>& Rank) {
    Order.clear();
    int Low = 0;
    while (Low < Cells && Low + 1.0 <= Eye)
        Order.push_back(Low++);
    for (int c = Cells - 1; c >= Low && c >= Eye; --c)
        Order.push_back(c);
    for (int c = Low; c < Cells; ++c)
        if (!(c >= Eye)) Order.push_back(c);
    Rank.assign(std::size_t(Cells), 0);
    for (std::size_t k = 0; k < Order.size(); ++k)
        Rank[std::size_t(Order[k])] = int(k);
}

// The pixel of a point on or inside the pyramid, held to the viewport as DrawTo holds it.
kernel::TPoint PixelOf(const kernel::TPantoGraph& Plotter, const kernel::TVector& P) {
    std::int16_t X, Y;
    Plotter.WorldToDevice(P, X, Y);
    return {std::clamp(X, Plotter.ViewXMin(), Plotter.ViewXMax()),
            Plotter.MaxY() - std::clamp(Y, Plotter.ViewYMin(), Plotter.ViewYMax())};
}

// The point (X, Y, Height) of the grid's space in eye coordinates, and its pixel if it lies
// inside the pyramid; Height must be finite.
void Project(const TContext& C, double X, double Y, double Height, TViewPoint& P) {
    const kernel::TPantoGraph& Plotter = C.Plotter;
    P.Height = Height;
    kernel::TVector R{};
    Plotter.ApplyTransform(kernel::Vec3(X, Y, Height), R);
    P.X = R.V[0], P.Y = R.V[1], P.Z = R.V[2];
    // As the plotter's region code has it: not a number lies beyond every face.
    P.Beyond = std::uint8_t((!(P.X >= -P.Z) ? 1 : 0) | (!(P.X <= P.Z) ? 2 : 0) |
                            (!(P.Y >= -P.Z) ? 4 : 0) | (!(P.Y <= P.Z) ? 8 : 0));
    P.Inside = P.Beyond == 0 && P.Z <= Largest;
    if (!P.Inside) return;
    const kernel::TPoint Pixel = PixelOf(Plotter, R);
    P.CanvasX = Pixel.X, P.CanvasY = Pixel.Y;
}

// Grid point (i, j) in eye coordinates, and its pixel if it lies inside the pyramid.
void ComputePoint(const TContext& C, int i, int j, TViewPoint& P) {
    const double Height = C.Grid.Z[std::size_t(j) * std::size_t(C.Grid.Columns) + std::size_t(i)];
    if (IsGap(Height)) {
        P.Height = Height;
        P.Beyond = BeyondAll;
        P.Inside = false;
        return;
    }
    Project(C, i * C.StepX + C.X0, j * C.StepY + C.Y0, Height, P);
}

// The points of grid row j in eye coordinates, and the pixels of those inside the pyramid.
void ComputeRow(const TContext& C, int j, std::vector<TViewPoint>& Row) {
    for (int i = 0; i < C.Grid.Columns; ++i)
        ComputePoint(C, i, j, Row[std::size_t(i)]);
}

// The part of the outline In[0..n) on the inside (Distance >= 0) of one face.
template <class TDistance>
int ClipOutline(const TEyePoint* In, int n, TEyePoint* Out, TDistance Distance) {
    int m = 0;
    for (int k = 0; k < n; ++k) {
        const TEyePoint& A = In[k];
        const TEyePoint& B = In[(k + 1) % n];
        const double da = Distance(A), db = Distance(B);
        if (da >= 0) Out[m++] = A;
        if ((da >= 0) != (db >= 0)) {
            // Opposite signs: the difference adds magnitudes and cannot be 0.
            const double t = da / (da - db);
            Out[m++] = {A.X + t * (B.X - A.X), A.Y + t * (B.Y - A.Y), A.Z + t * (B.Z - A.Z)};
        }
    }
    return m;
}

// The outline of a cell on the canvas, cut to the view pyramid as lines are, so that it covers
// exactly what the plotter could draw there and never leaves the viewport; 0 points for a cell
// that hides nothing.
int CellOutline(const TContext& C, const std::array<const TViewPoint*, 4>& Corner,
                std::array<kernel::TPoint, MaxOutline>& Points) {
    // Without four finite heights the cell has no surface to hide with.
    for (const TViewPoint* P : Corner)
        if (!std::isfinite(P->Height)) return 0;
    // Wholly beyond one face: nothing of it can be seen.
    if (Corner[0]->Beyond & Corner[1]->Beyond & Corner[2]->Beyond & Corner[3]->Beyond) return 0;
    int n = 0;
    if (Corner[0]->Inside && Corner[1]->Inside && Corner[2]->Inside && Corner[3]->Inside) {
        for (const TViewPoint* P : Corner)
            Points[std::size_t(n++)] = {P->CanvasX, P->CanvasY};
    } else {
        TOutline A, B;
        for (const TViewPoint* P : Corner)
            A[std::size_t(n++)] = {P->X, P->Y, P->Z};
        n = ClipOutline(A.data(), n, B.data(), [](const TEyePoint& p) { return p.Z + p.X; });
        n = ClipOutline(B.data(), n, A.data(), [](const TEyePoint& p) { return p.Z - p.X; });
        n = ClipOutline(A.data(), n, B.data(), [](const TEyePoint& p) { return p.Z + p.Y; });
        n = ClipOutline(B.data(), n, A.data(), [](const TEyePoint& p) { return p.Z - p.Y; });
        for (int k = 0; k < n; ++k) {
            const TEyePoint& p = A[std::size_t(k)];
            // Far out, a cut can overflow; such a cell is left unfilled rather than guessed.
            if (!(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z))) return 0;
            Points[std::size_t(k)] = PixelOf(C.Plotter, kernel::Vec3(p.X, p.Y, p.Z));
        }
    }
    return n < 3 ? 0 : n;
}

// Whether the polygon through Points has no width or no height: it holds no pixel centre and
// would fill nothing, and at fine grids most cells are such.
bool Thin(std::span<const kernel::TPoint> Points) {
    const auto [Left, Right] = std::minmax_element(
        Points.begin(), Points.end(), [](kernel::TPoint A, kernel::TPoint B) { return A.X < B.X; });
    const auto [Top, Bottom] = std::minmax_element(
        Points.begin(), Points.end(), [](kernel::TPoint A, kernel::TPoint B) { return A.Y < B.Y; });
    return Left->X == Right->X || Top->Y == Bottom->Y;
}

// Fills a cell with the background or its own colour, as CellOutline has it.
void FillCell(const TContext& C, const std::array<const TViewPoint*, 4>& Corner, int i, int j) {
    std::array<kernel::TPoint, MaxOutline> Points;
    const int n = CellOutline(C, Corner, Points);
    if (n < 3) return;
    const std::span<const kernel::TPoint> Outline(Points.data(), std::size_t(n));
    if (Thin(Outline)) return;
    C.Kinds.Set(FillKind);
    if (C.Fill.Fill)
        C.Canvas.Brush.Color = CellColour(C, i, j, Corner[0]->Height, Corner[1]->Height,
                                          Corner[2]->Height, Corner[3]->Height);
    C.Canvas.Polygon(Outline);
}

// The pixels at the ends of the segment from A to B as the plotter draws it with clipping on;
// false when none of it lies in the view pyramid. Both heights must be finite.
bool SegmentPixels(const TContext& C, const TViewPoint& A, const TViewPoint& B, kernel::TPoint& P,
                   kernel::TPoint& Q) {
    if (A.Inside && B.Inside) {
        // Nothing to clip: the pixels the pipeline would give, without its per-point work.
        P = {A.CanvasX, A.CanvasY};
        Q = {B.CanvasX, B.CanvasY};
        return true;
    }
    // Wholly beyond one face: the clip would find nothing.
    if (A.Beyond & B.Beyond) return false;
    // The points DrawTo would clip, transformed as it transforms them.
    kernel::TVector From = kernel::Vec3(A.X, A.Y, A.Z), To = kernel::Vec3(B.X, B.Y, B.Z);
    bool Visible = false;
    C.Plotter.ClipLine(From, To, Visible);
    if (!Visible) return false;
    P = PixelOf(C.Plotter, From);
    Q = PixelOf(C.Plotter, To);
    return true;
}

// The mesh segment from grid point (ia, ja) to (ib, jb), in DrawMesh's direction, exactly as
// DrawMesh draws it. A segment to a height that is not finite is never visible.
void DrawSegment(const TContext& C, const TViewPoint& A, int ia, int ja, const TViewPoint& B,
                 int ib, int jb) {
    if (!std::isfinite(A.Height) || !std::isfinite(B.Height)) return;
    C.Kinds.Set(MeshKind);
    if (C.Colour) {
        const kernel::TColor Colour = C.Colour(A.Height * 0.5 + B.Height * 0.5);
        C.Canvas.Pen.Color = C.Fill.Fill ? C.Shades.Get(Colour, LineShade) : Colour;
    }
    if (!C.Hide) {
        C.Plotter.MoveTo(kernel::Vec3(ia * C.StepX + C.X0, ja * C.StepY + C.Y0, A.Height));
        C.Plotter.DrawTo(kernel::Vec3(ib * C.StepX + C.X0, jb * C.StepY + C.Y0, B.Height));
        return;
    }
    kernel::TPoint P, Q;
    if (!SegmentPixels(C, A, B, P, Q)) return;
    C.Canvas.MoveTo(P.X, P.Y);
    C.Canvas.LineTo(Q.X, Q.Y);
}

// The contour lines across cell (i, j), through the plotter's pipeline; the pen is left as
// it was.
void DrawContours(const TContext& C, int i, int j) {
    const kernel::TColor Pen = C.Canvas.Pen.Color;
    CellContours(C.Grid, i, j, C.Fill.Levels, [&](const TContourPiece& P) {
        C.Kinds.Set(ContourKind);
        const double Z = C.Fill.Levels[std::size_t(P.Level)];
        C.Canvas.Pen.Color = C.Fill.LevelColours[std::size_t(P.Level)];
        C.Plotter.MoveTo(kernel::Vec3(P.X0, P.Y0, Z));
        C.Plotter.DrawTo(kernel::Vec3(P.X1, P.Y1, Z));
    });
    C.Canvas.Pen.Color = Pen;
}

// Two rows of transformed points: a row of cells needs its lower and its upper grid row.
class TRowPair {
public:
    explicit TRowPair(std::size_t Columns)
        : Rows_{std::vector<TViewPoint>(Columns), std::vector<TViewPoint>(Columns)} {}
    // Grid row j, computed unless held; the row Keep is not overwritten.
    const std::vector<TViewPoint>& Get(const TContext& C, int j, int Keep) {
        for (int s = 0; s < 2; ++s)
            if (Held_[s] == j) return Rows_[s];
        const int s = Held_[0] == Keep ? 1 : 0;
        ComputeRow(C, j, Rows_[s]);
        Held_[s] = j;
        return Rows_[s];
    }

private:
    std::array<std::vector<TViewPoint>, 2> Rows_;
    std::array<int, 2> Held_{-1, -1};
};

// A grid whose heights cover its points; any other draws nothing rather than read past them.
bool Whole(const THeightGrid& Grid) {
    if (Grid.Columns < 2 || Grid.Rows < 2) return false;
    return Grid.Z.size() >= std::size_t(Grid.Columns) * std::size_t(Grid.Rows);
}

// The rows and the columns of cells back to front, for an eye where Camera puts it, and the
// eye's foot point on the grid's plane in fractional grid indices.
struct TCellOrder {
    std::vector<int> Rows, RowRank, Columns, ColumnRank;
    double EyeI = 0.0, EyeJ = 0.0;
};

void CellOrder(const TContext& C, TCamera Camera, TCellOrder& Order) {
    // The viewing matrix puts the eye at distance d, azimuth a from -y towards +x, elevation e.
    const double Azimuth = kernel::DegToRad(Camera.Azimuth);
    const double Elevation = kernel::DegToRad(Camera.Elevation);
    const double Across = Camera.Distance * std::cos(Elevation);
    Order.EyeI = (Across * std::sin(Azimuth) - C.X0) / C.StepX;
    Order.EyeJ = (-Across * std::cos(Azimuth) - C.Y0) / C.StepY;
    BackToFront(C.Grid.Rows - 1, Order.EyeJ, Order.Rows, Order.RowRank);
    BackToFront(C.Grid.Columns - 1, Order.EyeI, Order.Columns, Order.ColumnRank);
}

// The canvas pixels that the cells met so far cover, a bit each.
class TCoverage {
public:
    TCoverage(int Width, int Height)
        : Width_(std::max(Width, 0)), Height_(std::max(Height, 0)),
          Words_((std::size_t(Width_) + 63) / 64), Bits_(Words_ * std::size_t(Height_), 0) {}

    bool Covered(int X, int Y) const {
        if (X < 0 || Y < 0 || X >= Width_ || Y >= Height_) return false;
        return (Bits_[std::size_t(Y) * Words_ + std::size_t(X) / 64] >> (X % 64)) & 1;
    }

    // Whether every pixel of columns Left..Right and rows Top..Bottom on the canvas is covered.
    bool AllCovered(long long Left, long long Top, long long Right, long long Bottom) const {
        Left = std::max(Left, 0LL), Top = std::max(Top, 0LL);
        Right = std::min(Right, static_cast<long long>(Width_) - 1);
        Bottom = std::min(Bottom, static_cast<long long>(Height_) - 1);
        for (long long Y = Top; Y <= Bottom; ++Y) {
            const std::uint64_t* Row = Bits_.data() + std::size_t(Y) * Words_;
            for (long long X = Left; X <= Right;) {
                const std::size_t Word = std::size_t(X) / 64;
                const long long End = std::min(Right + 1, static_cast<long long>(Word + 1) * 64);
                const long long Count = End - X;
                const std::uint64_t Mask =
                    (Count == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << Count) - 1) << (X % 64);
                if ((Row[Word] & Mask) != Mask) return false;
                X = End;
            }
        }
        return true;
    }

    // Covers the pixels that the polygon through Points fills by the canvas's rule: pixel
    // centres inside by nonzero winding, those on an edge with the inside on their left. True
    // when one of them was not covered before.
    bool Fill(std::span<const kernel::TPoint> Points) {
        bool New = false;
        long long Top = Height_, Bottom = 0;
        for (const kernel::TPoint& P : Points) {
            Top = std::min<long long>(Top, P.Y);
            Bottom = std::max<long long>(Bottom, P.Y);
        }
        Top = std::max(Top, 0LL);
        Bottom = std::min(Bottom, static_cast<long long>(Height_));
        const std::size_t n = Points.size();
        for (long long y = Top; y < Bottom; ++y) {
            int Count = 0;
            for (std::size_t e = 0; e < n; ++e) {
                const kernel::TPoint A = Points[e], B = Points[(e + 1) % n];
                if (A.Y == B.Y) continue;
                const bool Down = A.Y < B.Y;
                const kernel::TPoint U = Down ? A : B, L = Down ? B : A;
                if (y < U.Y || y >= L.Y) continue;
                // The first pixel whose centre lies right of where the edge crosses the row's
                // centre line.
                const long long Dy = static_cast<long long>(L.Y) - U.Y;
                const long long N = (2LL * U.X + 1) * Dy + (2 * y + 1 - 2LL * U.Y) * (L.X - U.X);
                long long X = N / (2 * Dy);
                if (N % (2 * Dy) < 0) --X;
                Crossings_[std::size_t(Count++)] = {X, Down ? 1 : -1};
            }
            std::sort(Crossings_.begin(), Crossings_.begin() + Count,
                      [](const TCrossing& A, const TCrossing& B) { return A.X < B.X; });
            int Winding = 0;
            long long From = 0;
            for (int k = 0; k < Count; ++k) {
                if (Winding == 0) From = Crossings_[std::size_t(k)].X;
                Winding += Crossings_[std::size_t(k)].Winding;
                if (Winding == 0)
                    New |= Span(
                        std::size_t(y), std::max(From, 0LL),
                        std::min(Crossings_[std::size_t(k)].X, static_cast<long long>(Width_)));
            }
        }
        return New;
    }

private:
    struct TCrossing {
        long long X;
        int Winding;
    };

    // Covers pixels Left..Right-1 of row Y, a word at a time; true when one was not covered.
    bool Span(std::size_t Y, long long Left, long long Right) {
        std::uint64_t* Row = Bits_.data() + Y * Words_;
        bool New = false;
        while (Left < Right) {
            const std::size_t Word = std::size_t(Left) / 64;
            const long long End = std::min(Right, static_cast<long long>(Word + 1) * 64);
            const long long Count = End - Left;
            const std::uint64_t Mask =
                (Count == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << Count) - 1) << (Left % 64);
            New |= (Row[Word] & Mask) != Mask;
            Row[Word] |= Mask;
            Left = End;
        }
        return New;
    }

    int Width_, Height_;
    std::size_t Words_;
    std::vector<std::uint64_t> Bits_;
    std::array<TCrossing, MaxOutline> Crossings_{};
};

// Calls Run(From, To) for each stretch of the canvas line from P to Q, pixels as the bitmaps
// draw it, that Covered leaves in sight. A line's end pixels are shared with the lines that
// meet there and, at a fine grid, with the cells around them: they go with the pixel next to
// them, and a line of one or two pixels shows when any of them is uncovered.
template <class TRun>
void VisibleStretches(const TCoverage& Covered, kernel::TPoint P, kernel::TPoint Q, TRun&& Run) {
    const int a = std::max(std::abs(Q.X - P.X), std::abs(Q.Y - P.Y));
    if (a <= 1) {
        if (!Covered.Covered(P.X, P.Y) || !Covered.Covered(Q.X, Q.Y)) Run(P, Q);
        return;
    }
    bool Open = false;
    kernel::TPoint From = P, Last = P;
    kernel::StepLine(P.X, P.Y, Q.X, Q.Y, [&](int u, int x, int y) {
        if (u == 0 || u == a) return;
        const bool Seen = !Covered.Covered(x, y);
        if (Seen && !Open) From = u == 1 ? P : kernel::TPoint{x, y};
        if (!Seen && Open) Run(From, Last);
        Open = Seen;
        Last = {x, y};
    });
    if (Open) Run(From, Q);
}

// Whether every point of Path strictly between From and To lies within Halves half pixels of
// the segment between them, and not beyond its ends.
bool Within(const std::vector<kernel::TPoint>& Path, std::size_t From, std::size_t To, int Halves) {
    const kernel::TPoint S = Path[From], E = Path[To];
    const long long Dx = E.X - S.X, Dy = E.Y - S.Y, Length2 = Dx * Dx + Dy * Dy;
    const long long Allowed = static_cast<long long>(Halves) * Halves;
    for (std::size_t k = From + 1; k < To; ++k) {
        const long long Px = Path[k].X - S.X, Py = Path[k].Y - S.Y;
        const long long Cross = Dx * Py - Dy * Px, Dot = Dx * Px + Dy * Py;
        if (Dot < 0 || Dot > Length2 || 4 * Cross * Cross > Allowed * Length2) return false;
    }
    return true;
}

// How near a path's points must stay to the lines written in their place, in half pixels: half
// a pixel on a screen's pixels; a whole one on a page's finer pixels, where rounding each point
// to its pixel alone strays half a pixel, and a dot of the printer is smaller than the line.
int Tolerance(const kernel::TCanvas& Canvas) {
    const auto* Figure = dynamic_cast<const kernel::TFigureCanvas*>(&Canvas);
    return Figure && Figure->TextScale() > 1.5 ? 2 : 1;
}

// Draws the path through Path's points, a point left out where the path's line from the last
// point drawn still passes within Halves half pixels of it; at most Reach points at a time.
void WriteSimplified(kernel::TCanvas& Canvas, const std::vector<kernel::TPoint>& Path, int Halves) {
    constexpr std::size_t Reach = 32;
    Canvas.MoveTo(Path[0].X, Path[0].Y);
    if (Path.size() == 1) return;
    std::size_t Anchor = 0;
    while (Anchor + 1 < Path.size()) {
        std::size_t End = Anchor + 1;
        const std::size_t Last = std::min(Path.size() - 1, Anchor + Reach);
        while (End < Last && Within(Path, Anchor, End + 1, Halves))
            ++End;
        Canvas.LineTo(Path[End].X, Path[End].Y);
        Anchor = End;
    }
}

// A segment of the mesh, as the visible method keeps it: wholly hidden, wholly seen, or seen in
// pieces kept apart.
enum class TSight : std::uint8_t { Hidden, Seen, Pieces };

struct TPiece {
    std::size_t Segment;
    kernel::TPoint From, To;
};

// A seen piece of a contour line on the surface, at level Level.
struct TContourSeen {
    int Level;
    kernel::TPoint From, To;
};

// The cells front to back, the nearest first, as the painter's way has them cover one another:
// See(i, j, P00, P10, P11, P01) looks at what cell (i, j) brings against what the nearer cells
// cover, then the cell covers the canvas. With Tell, Shows(i, j) is told first of each cell that
// a renderer which smooths edges may show: nearer cells have not covered every pixel that its
// outline's box, widened by half a pixel, meets. RowDone runs after each row of cells.
// With C.Fill.Delay 0 or more, what See looks against is LinesCovered, which a row's cells
// cover only once that many more rows have been seen (TMeshFill::Delay).
template <class TSee, class TShows>
void FrontToBack(const TContext& C, const TCellOrder& Order, TCoverage& Covered,
                 TCoverage& LinesCovered, const THook& RowDone, TSee&& See, bool Tell,
                 TShows&& Shows) {
    TRowPair Rows{std::size_t(C.Grid.Columns)}, Later{std::size_t(C.Grid.Columns)};
    std::array<kernel::TPoint, MaxOutline> Outline;
    const int Delay = C.Fill.Delay;
    // The cells of the row at Position, front to back, covering LinesCovered.
    const auto CoverLines = [&](std::ptrdiff_t Position) {
        const int j = *(Order.Rows.rbegin() + Position);
        const std::vector<TViewPoint>& Lower = Later.Get(C, j, j + 1);
        const std::vector<TViewPoint>& Upper = Later.Get(C, j + 1, j);
        for (int i = 0; i + 1 < C.Grid.Columns; ++i) {
            const std::size_t k = std::size_t(i);
            const int n =
                CellOutline(C, {&Lower[k], &Lower[k + 1], &Upper[k + 1], &Upper[k]}, Outline);
            if (n >= 3)
                LinesCovered.Fill(std::span<const kernel::TPoint>(Outline.data(), std::size_t(n)));
        }
    };
    std::ptrdiff_t Position = 0;
    for (auto Row = Order.Rows.rbegin(); Row != Order.Rows.rend(); ++Row, ++Position) {
        const int j = *Row;
        const std::vector<TViewPoint>& Lower = Rows.Get(C, j, j + 1);
        const std::vector<TViewPoint>& Upper = Rows.Get(C, j + 1, j);
        for (auto Column = Order.Columns.rbegin(); Column != Order.Columns.rend(); ++Column) {
            const int i = *Column;
            const std::size_t k = std::size_t(i);
            const TViewPoint &P00 = Lower[k], &P10 = Lower[k + 1];
            const TViewPoint &P01 = Upper[k], &P11 = Upper[k + 1];
            See(i, j, P00, P10, P11, P01);
            const int n = CellOutline(C, {&P00, &P10, &P11, &P01}, Outline);
            if (n < 3) continue;
            const std::span<const kernel::TPoint> Points(Outline.data(), std::size_t(n));
            if (Tell) {
                long long Left = Points[0].X, Right = Left, Top = Points[0].Y, Bottom = Top;
                for (const kernel::TPoint& P : Points) {
                    Left = std::min<long long>(Left, P.X), Right = std::max<long long>(Right, P.X);
                    Top = std::min<long long>(Top, P.Y), Bottom = std::max<long long>(Bottom, P.Y);
                }
                // Pixel x spans corners x..x+1; those on the viewport's far edges lie beyond
                // every fill, held to the viewport, and show nothing.
                const kernel::TPantoGraph& P = C.Plotter;
                if (!Covered.AllCovered(std::max<long long>(Left - 1, P.ViewXMin()),
                                        std::max<long long>(Top - 1, P.MaxY() - P.ViewYMax()),
                                        std::min<long long>(Right, P.ViewXMax() - 1),
                                        std::min<long long>(Bottom, P.MaxY() - P.ViewYMin() - 1)))
                    Shows(i, j);
            }
            Covered.Fill(Points);
            if (Delay < 0 && &LinesCovered != &Covered) LinesCovered.Fill(Points);
        }
        if (Delay >= 0 && Position >= Delay) CoverLines(Position - Delay);
        Call(RowDone);
    }
}

// How many grid steps along i and along j one written fill cell spans: about Pixels canvas
// pixels where the view shows the grid's steps longest (all but the longest twentieth of a
// sample of them), so that a file holds about a fill cell a pixel however fine the grid. One
// where the cells are that large already, and for a grid with gaps, whose cells go one by one.
std::array<int, 2> FillStrides(const TContext& C, double Pixels) {
    const THeightGrid& G = C.Grid;
    const std::size_t Points = std::size_t(G.Columns) * std::size_t(G.Rows);
    if (std::any_of(G.Z.begin(), G.Z.begin() + std::ptrdiff_t(Points), IsGap)) return {1, 1};
    // Canvas pixels to a unit of the eye's ratios x/z and y/z.
    const double PerX = C.Plotter.HalfWidth() * C.Plotter.ScaleX();
    const double PerY = C.Plotter.HalfHeight() * C.Plotter.ScaleY();
    std::vector<double> Steps;
    const auto Stride = [&](bool AlongI) {
        const int Lines = AlongI ? G.Rows : G.Columns, Along = AlongI ? G.Columns : G.Rows;
        const int Samples = std::min(Lines, 64);
        Steps.clear();
        TViewPoint A{}, B{};
        for (int s = 0; s < Samples; ++s) {
            const int Line =
                int(static_cast<long long>(s) * (Lines - 1) / std::max(Samples - 1, 1));
            const auto Point = [&](int k, TViewPoint& P) {
                if (AlongI)
                    ComputePoint(C, k, Line, P);
                else
                    ComputePoint(C, Line, k, P);
            };
            Point(0, A);
            for (int k = 1; k < Along; ++k) {
                Point(k, B);
                if (A.Inside && B.Inside)
                    Steps.push_back(
                        std::hypot(PerX * (B.X / B.Z - A.X / A.Z), PerY * (B.Y / B.Z - A.Y / A.Z)));
                A = B;
            }
        }
        if (Steps.empty()) return 1;
        const auto Long = Steps.begin() + std::ptrdiff_t(Steps.size() * 19 / 20);
        std::nth_element(Steps.begin(), Long, Steps.end());
        if (!(*Long > 0.0)) return 1;
        return int(std::clamp(std::floor(Pixels / *Long), 1.0, double(Along - 1)));
    };
    return {Stride(true), Stride(false)};
}

// The grid points along one axis of Points that bound the fill cells of Stride steps: every
// Stride-th and the last. Cell c of the grid lies in fill cell c / Stride.
void Lattice(int Points, int Stride, std::vector<int>& At) {
    At.clear();
    for (int p = 0; p < Points - 1; p += Stride)
        At.push_back(p);
    At.push_back(Points - 1);
}

// Where the eye's fractional grid index Eye lies among the fill cells of At, as BackToFront
// takes it: fill cell c spans c..c+1 as it spans At[c]..At[c+1].
double LatticeEye(double Eye, const std::vector<int>& At) {
    const int Stride = At.size() > 1 ? At[1] - At[0] : 1;
    if (Stride == 1 || !(Eye >= 0.0)) return Eye / Stride; // a NaN stays without a place
    const int Cells = int(At.size()) - 1;
    if (Eye >= At.back()) return Cells + (Eye - At.back()) / Stride;
    const int c = std::min(int(Eye) / Stride, Cells - 1);
    return c + (Eye - At[std::size_t(c)]) / (At[std::size_t(c) + 1] - At[std::size_t(c)]);
}

// How the outline P turns: +1 or -1 where it is convex, turning that way at each corner or
// going straight on; 2 where it has no area, all four points on one line; 0 otherwise.
int Turn(const std::array<kernel::TPoint, 4>& P) {
    int Sign = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const kernel::TPoint A = P[k], B = P[(k + 1) % 4], D = P[(k + 2) % 4];
        const long long Cross = static_cast<long long>(B.X - A.X) * (D.Y - B.Y) -
                                static_cast<long long>(B.Y - A.Y) * (D.X - B.X);
        const int S = (Cross > 0) - (Cross < 0);
        if (S == 0) continue;
        if (Sign != 0 && S != Sign) return 0;
        Sign = S;
    }
    return Sign == 0 ? 2 : Sign;
}

// Polygon without its repeated points and those on the line between their neighbours: the
// same area, fewer points.
void Simplify(std::vector<kernel::TPoint>& Polygon) {
    const auto Straight = [](kernel::TPoint A, kernel::TPoint B, kernel::TPoint D) {
        return static_cast<long long>(B.X - A.X) * (D.Y - B.Y) ==
               static_cast<long long>(B.Y - A.Y) * (D.X - B.X);
    };
    std::size_t n = 0;
    for (const kernel::TPoint P : Polygon) {
        while (n >= 2 && Straight(Polygon[n - 2], Polygon[n - 1], P))
            --n;
        if (n == 1 && Polygon[0].X == P.X && Polygon[0].Y == P.Y) continue;
        Polygon[n++] = P;
    }
    // Where the outline closes: its last point and its first may lie on a line too.
    std::size_t First = 0;
    while (n - First >= 3 && Straight(Polygon[n - 2], Polygon[n - 1], Polygon[First]))
        --n;
    while (n - First >= 3 && Straight(Polygon[n - 1], Polygon[First], Polygon[First + 1]))
        ++First;
    Polygon.erase(Polygon.begin() + std::ptrdiff_t(n), Polygon.end());
    Polygon.erase(Polygon.begin(), Polygon.begin() + std::ptrdiff_t(First));
}

// Colours that no eye tells apart side by side: a shade's steps are finer than the screen's.
bool Near(kernel::TColor A, kernel::TColor B) {
    constexpr int Apart = 2;
    const kernel::TRgb P = kernel::RgbOf(A), Q = kernel::RgbOf(B);
    return std::abs(int(P.R) - int(Q.R)) <= Apart && std::abs(int(P.G) - int(Q.G)) <= Apart &&
           std::abs(int(P.B) - int(Q.B)) <= Apart;
}

// Writes the fill cells that Shown marks (row-major, Strides[0] x Strides[1] grid steps each)
// back to front in their colours, or the brush's. A run of side by side cells of one colour (or
// Near it), wholly in the view and convex, turned the same way, goes as one polygon in the
// first one's colour: filled by nonzero winding it covers what the cells one by one would.
// Each run also reaches over its nearer neighbours where they turn the same way: they are
// written later, or hidden by what is, and cover that again, but a renderer that smooths
// edges then finds the run's colour under their edges rather than a seam of what lies behind.
void WriteFill(const TContext& C, const TCellOrder& Fine, std::array<int, 2> Strides,
               const std::vector<std::uint8_t>& Shown) {
    std::vector<int> AtI, AtJ, RowOrder, RowRank, ColumnOrder, ColumnRank;
    Lattice(C.Grid.Columns, Strides[0], AtI);
    Lattice(C.Grid.Rows, Strides[1], AtJ);
    const int Cells = int(AtI.size()) - 1, CellRows = int(AtJ.size()) - 1;
    BackToFront(CellRows, LatticeEye(Fine.EyeJ, AtJ), RowOrder, RowRank);
    BackToFront(Cells, LatticeEye(Fine.EyeI, AtI), ColumnOrder, ColumnRank);
    // The lattice rows l - 1 to l + 2 around the row of cells l, those that exist.
    std::array<std::vector<TViewPoint>, 4> Around;
    for (std::vector<TViewPoint>& Row : Around)
        Row.resize(AtI.size());
    int Row0 = 0; // the lattice row of Around[0]
    const auto At = [&](int r, int k) -> const TViewPoint& {
        return Around[std::size_t(r - Row0)][std::size_t(k)];
    };
    // How cell (k, r) of the lattice turns where it lies wholly in the view; 0 elsewhere.
    const auto CellTurn = [&](int k, int r) {
        const TViewPoint &P00 = At(r, k), &P10 = At(r, k + 1), &P11 = At(r + 1, k + 1),
                         &P01 = At(r + 1, k);
        if (!(P00.Inside && P10.Inside && P11.Inside && P01.Inside)) return 0;
        return Turn({kernel::TPoint{P00.CanvasX, P00.CanvasY},
                     {P10.CanvasX, P10.CanvasY},
                     {P11.CanvasX, P11.CanvasY},
                     {P01.CanvasX, P01.CanvasY}});
    };
    std::vector<kernel::TPoint> Polygon;
    std::array<kernel::TPoint, MaxOutline> Outline;
    const kernel::TColor Background = C.Canvas.Brush.Color;

    // The run under way in row l: cells First..Last, their colour and turn.
    int l = 0;
    bool Open = false;
    int First = 0, Last = 0, Direction = 0, RunTurn = 0;
    kernel::TColor RunColour = 0;
    const auto Flush = [&] {
        if (!Open) return;
        Open = false;
        int Left = std::min(First, Last), Right = std::max(First, Last) + 1;
        int Bottom = l, Top = l + 1;
        // Over a nearer neighbour (drawn later) where all of its cells turn as the run does, or
        // have no area.
        const auto Turns = [&](int K0, int K1, int R0, int R1) {
            for (int r = R0; r < R1; ++r)
                for (int k = K0; k < K1; ++k)
                    if (const int T = CellTurn(k, r); T != RunTurn && T != 2) return false;
            return true;
        };
        if (l + 1 < CellRows && RowRank[std::size_t(l) + 1] > RowRank[std::size_t(l)] &&
            Turns(Left, Right, l + 1, l + 2))
            Top = l + 2;
        if (l > 0 && RowRank[std::size_t(l) - 1] > RowRank[std::size_t(l)] &&
            Turns(Left, Right, l - 1, l))
            Bottom = l - 1;
        if (Right < Cells && ColumnRank[std::size_t(Right)] > ColumnRank[std::size_t(Right) - 1] &&
            Turns(Right, Right + 1, Bottom, Top))
            ++Right;
        if (Left > 0 && ColumnRank[std::size_t(Left) - 1] > ColumnRank[std::size_t(Left)] &&
            Turns(Left - 1, Left, Bottom, Top))
            --Left;
        // Around the cells' union: along the bottom, up the right, back along the top, down the
        // left.
        Polygon.clear();
        const auto Put = [&](int r, int k) {
            Polygon.push_back({At(r, k).CanvasX, At(r, k).CanvasY});
        };
        for (int k = Left; k <= Right; ++k)
            Put(Bottom, k);
        for (int r = Bottom + 1; r <= Top; ++r)
            Put(r, Right);
        for (int k = Right - 1; k >= Left; --k)
            Put(Top, k);
        for (int r = Top - 1; r > Bottom; --r)
            Put(r, Left);
        Simplify(Polygon);
        C.Canvas.Brush.Color = RunColour;
        C.Canvas.Polygon(Polygon);
    };
    C.Kinds.Set(FillKind);
    for (const int Row : RowOrder) {
        l = Row;
        Row0 = std::max(l - 1, 0);
        for (int r = Row0; r <= std::min(l + 2, CellRows); ++r)
            for (std::size_t k = 0; k < AtI.size(); ++k)
                ComputePoint(C, AtI[k], AtJ[std::size_t(r)], Around[std::size_t(r - Row0)][k]);
        const int High = AtJ[std::size_t(l) + 1] - AtJ[std::size_t(l)];
        for (const int k : ColumnOrder) {
            if (!Shown[std::size_t(l) * std::size_t(Cells) + std::size_t(k)]) {
                Flush();
                continue;
            }
            const TViewPoint &P00 = At(l, k), &P10 = At(l, k + 1);
            const TViewPoint &P01 = At(l + 1, k), &P11 = At(l + 1, k + 1);
            const kernel::TColor Colour =
                C.Fill.Fill ? CellColour(C, AtI[std::size_t(k)], AtJ[std::size_t(l)], P00.Height,
                                         P10.Height, P11.Height, P01.Height,
                                         AtI[std::size_t(k) + 1] - AtI[std::size_t(k)], High)
                            : Background;
            const int Turned = CellTurn(k, l);
            if (Turned != 0) {
                const int Step = k - Last;
                const bool Next =
                    Open && (Step == Direction || (Direction == 0 && Step * Step == 1));
                // A cell of no area adds nothing to a run, nor is written alone.
                if (Turned == 2) {
                    if (Next) Last = k, Direction = Step;
                    continue;
                }
                if (Next && Near(Colour, RunColour) && Turned == RunTurn) {
                    Last = k, Direction = Step;
                    continue;
                }
                Flush();
                Open = true;
                First = Last = k;
                Direction = 0;
                RunTurn = Turned;
                RunColour = Colour;
                continue;
            }
            // Cut by the view, or not convex: alone, as the painter's way fills it.
            Flush();
            const int n = CellOutline(C, {&P00, &P10, &P11, &P01}, Outline);
            if (n < 3) continue;
            const std::span<const kernel::TPoint> Points(Outline.data(), std::size_t(n));
            if (Thin(Points)) continue;
            C.Canvas.Brush.Color = Colour;
            C.Canvas.Polygon(Points);
        }
        Flush();
    }
    C.Canvas.Brush.Color = Background;
}

// How large a written fill cell is where the grid's cells are smaller: about two screen pixels
// (TextScale canvas pixels each), and four canvas pixels at least, as its corners are whole
// pixels and a smaller cell loses its shape to their rounding.
constexpr double FillScreenPixels = 2.0;
constexpr double FillLeastPixels = 4.0;

} // namespace

void DrawVisibleMesh(kernel::TPantoGraph& Plotter, kernel::TFigureCanvas& Canvas,
                     const THeightGrid& Grid, TCamera Camera, const THeightColour& Colour,
                     const THook& RowDone, const TMeshFill& Fill) {
    const bool Hide =
        Plotter.Projection() == kernel::kPerspective && Plotter.Clipping() != kernel::kClippingOff;
    if (!Whole(Grid) || !Hide) {
        DrawHiddenMesh(Plotter, Canvas, Grid, Camera, Colour, RowDone, 0, 1, Fill);
        return;
    }
    const kernel::TColor Pen = Canvas.Pen.Color, Brush = Canvas.Brush.Color;
    TShades Shades;
    TKinds Kinds(Canvas);
    const TContext C{Plotter, Canvas, Grid, Colour,        Grid.StepX(), Grid.StepY(), Grid.X0,
                     Grid.Y0, Hide,   Fill, EyeOf(Camera), Shades,       Kinds};
    const int Columns = Grid.Columns, GridRows = Grid.Rows;
    const int CellColumns = Columns - 1, CellRows = GridRows - 1;
    TCellOrder Order;
    CellOrder(C, Camera, Order);
    const std::vector<int>&RowRank = Order.RowRank, &ColumnRank = Order.ColumnRank;

    // The grid lines drawn: every one, every k-th and the edges, or none.
    const auto Drawn = [](int Line, int Every, int Last) {
        return Every > 0 && (Line % Every == 0 || Line == Last);
    };
    const auto LineI = [&](int i) { return Drawn(i, Fill.EveryI, Columns - 1); };
    const auto LineJ = [&](int j) { return Drawn(j, Fill.EveryJ, GridRows - 1); };

    // Segments numbered along the lines they are written in: the rows' first, then the
    // columns'.
    const std::size_t Across = std::size_t(CellColumns) * std::size_t(GridRows);
    const auto RowSegment = [&](int i, int j) {
        return std::size_t(j) * std::size_t(CellColumns) + std::size_t(i);
    };
    const auto ColumnSegment = [&](int i, int j) {
        return Across + std::size_t(i) * std::size_t(CellRows) + std::size_t(j);
    };
    std::vector<TSight> Sight(Across + std::size_t(Columns) * std::size_t(CellRows),
                              TSight::Hidden);
    std::vector<TPiece> Pieces;
    std::vector<TContourSeen> ContourPieces;

    // Cells are written where they show, and cells that hide nothing are not written at all:
    // on a page without pixels the mesh of lines alone is all there is.
    const bool Fills = Fill.Fill || !Fill.Levels.empty();
    const std::array<int, 2> Strides =
        Fills ? FillStrides(C,
                            std::max(FillLeastPixels,
                                     FillScreenPixels * std::clamp(Canvas.TextScale(), 1.0, 100.0)))
              : std::array<int, 2>{1, 1};
    const std::size_t FillColumns = std::size_t((CellColumns + Strides[0] - 1) / Strides[0]);
    std::vector<std::uint8_t> Shown(
        Fills ? FillColumns * std::size_t((CellRows + Strides[1] - 1) / Strides[1]) : 0, 0);

    // Front to back, each segment and contour against the cells before it: those that the
    // painter's way would fill over it. A cell covers the canvas only after its own are seen.
    const kernel::TRect Clip = Canvas.ClipRect();
    TCoverage Covered(Clip.Right, Clip.Bottom);
    // The lines' own, lagging the cells' where cells are finer than a pixel.
    std::optional<TCoverage> Lagging;
    if (Fill.Delay >= 0) Lagging.emplace(Clip.Right, Clip.Bottom);
    TCoverage& LinesCovered = Lagging ? *Lagging : Covered;
    const auto See = [&](const TViewPoint& A, const TViewPoint& B, std::size_t Segment) {
        if (!std::isfinite(A.Height) || !std::isfinite(B.Height)) return;
        kernel::TPoint P, Q;
        if (!SegmentPixels(C, A, B, P, Q)) return;
        const std::size_t First = Pieces.size();
        VisibleStretches(LinesCovered, P, Q, [&](kernel::TPoint From, kernel::TPoint To) {
            Pieces.push_back({Segment, From, To});
        });
        if (Pieces.size() == First) return;
        if (Pieces.size() == First + 1 && Pieces[First].From.X == P.X &&
            Pieces[First].From.Y == P.Y && Pieces[First].To.X == Q.X && Pieces[First].To.Y == Q.Y) {
            Pieces.pop_back();
            Sight[Segment] = TSight::Seen;
            return;
        }
        Sight[Segment] = TSight::Pieces;
    };
    const auto SeeContours = [&](int i, int j) {
        CellContours(Grid, i, j, Fill.Levels, [&](const TContourPiece& Piece) {
            const double Z = Fill.Levels[std::size_t(Piece.Level)];
            TViewPoint A, B;
            Project(C, Piece.X0, Piece.Y0, Z, A);
            Project(C, Piece.X1, Piece.Y1, Z, B);
            kernel::TPoint P, Q;
            if (!SegmentPixels(C, A, B, P, Q)) return;
            VisibleStretches(LinesCovered, P, Q, [&](kernel::TPoint From, kernel::TPoint To) {
                ContourPieces.push_back({Piece.Level, From, To});
            });
        });
    };
    FrontToBack(
        C, Order, Covered, LinesCovered, RowDone,
        [&](int i, int j, const TViewPoint& P00, const TViewPoint& P10, const TViewPoint& P11,
            const TViewPoint& P01) {
            const std::size_t k = std::size_t(i);
            // Each segment goes with the nearer of its two cells, as in the painter's way.
            const bool South =
                (j == 0 || RowRank[std::size_t(j - 1)] < RowRank[std::size_t(j)]) && LineJ(j);
            const bool North =
                (j == CellRows - 1 || RowRank[std::size_t(j) + 1] < RowRank[std::size_t(j)]) &&
                LineJ(j + 1);
            const bool West = (i == 0 || ColumnRank[k - 1] < ColumnRank[k]) && LineI(i);
            const bool East =
                (i == CellColumns - 1 || ColumnRank[k + 1] < ColumnRank[k]) && LineI(i + 1);
            if (East) See(P10, P11, ColumnSegment(i + 1, j));
            if (West) See(P00, P01, ColumnSegment(i, j));
            if (North) See(P01, P11, RowSegment(i, j + 1));
            if (South) See(P00, P10, RowSegment(i, j));
            if (!Fill.Levels.empty()) SeeContours(i, j);
        },
        Fills,
        [&](int i, int j) {
            Shown[std::size_t(j / Strides[1]) * FillColumns + std::size_t(i / Strides[0])] = 1;
        });

    if (Fills) WriteFill(C, Order, Strides, Shown);

    // The pieces of a segment were found in its own direction; stable keeps them so.
    std::stable_sort(Pieces.begin(), Pieces.end(),
                     [](const TPiece& A, const TPiece& B) { return A.Segment < B.Segment; });

    // What is seen, line by line of the grid: a line's seen pieces joined into paths of one
    // colour, and a point of a path left out where the path passes within half a pixel of it:
    // a fine grid gives steps of a pixel or two that a page need not hold.
    Kinds.Set(MeshKind);
    auto Piece = Pieces.begin();
    std::vector<kernel::TPoint> Path;
    kernel::TColor PathColour = Pen;
    const auto Flush = [&] {
        if (Path.empty()) return;
        Canvas.Pen.Color = PathColour;
        WriteSimplified(Canvas, Path, Tolerance(Canvas));
        Path.clear();
    };
    const auto Put = [&](kernel::TPoint From, kernel::TPoint To) {
        const kernel::TColor Now = Canvas.Pen.Color;
        if (!Path.empty() &&
            (Path.back().X != From.X || Path.back().Y != From.Y || Now != PathColour))
            Flush();
        if (Path.empty()) {
            Path.push_back(From);
            PathColour = Now;
        } else if (To.X == From.X && To.Y == From.Y) {
            return;
        }
        Path.push_back(To);
    };
    const auto Write = [&](const TViewPoint& A, const TViewPoint& B, std::size_t Segment) {
        if (Sight[Segment] == TSight::Hidden) return;
        if (Colour) {
            const kernel::TColor Line = Colour(A.Height * 0.5 + B.Height * 0.5);
            Canvas.Pen.Color = Fill.Fill ? Shades.Get(Line, LineShade) : Line;
        }
        if (Sight[Segment] == TSight::Seen) {
            kernel::TPoint P, Q;
            if (SegmentPixels(C, A, B, P, Q)) Put(P, Q);
            return;
        }
        while (Piece != Pieces.end() && Piece->Segment < Segment)
            ++Piece;
        for (; Piece != Pieces.end() && Piece->Segment == Segment; ++Piece)
            Put(Piece->From, Piece->To);
    };
    TViewPoint A{}, B{};
    for (int j = 0; j < GridRows; ++j) {
        if (!LineJ(j)) continue;
        Flush();
        ComputePoint(C, 0, j, A);
        for (int i = 0; i < CellColumns; ++i) {
            ComputePoint(C, i + 1, j, B);
            Write(A, B, RowSegment(i, j));
            A = B;
        }
    }
    for (int i = 0; i < Columns; ++i) {
        if (!LineI(i)) continue;
        Flush();
        ComputePoint(C, i, 0, A);
        for (int j = 0; j < CellRows; ++j) {
            ComputePoint(C, i, j + 1, B);
            Write(A, B, ColumnSegment(i, j));
            A = B;
        }
    }
    Flush();

    // The contours' seen pieces, a level at a time, over the fill and the lines as they are
    // drawn over them.
    if (!ContourPieces.empty()) {
        std::stable_sort(
            ContourPieces.begin(), ContourPieces.end(),
            [](const TContourSeen& A, const TContourSeen& B) { return A.Level < B.Level; });
        Kinds.Set(ContourKind);
        TContourPaths Paths;
        for (const TContourSeen& P : ContourPieces)
            Paths.Add(P.Level, P.From, P.To);
        Paths.Write(Canvas, Fill.LevelColours);
    }
    Kinds.End();
    Canvas.Pen.Color = Pen;
    Canvas.Brush.Color = Brush;
}

void TContourPaths::Add(int Level, kernel::TPoint From, kernel::TPoint To) {
    if (From.X == To.X && From.Y == To.Y) return;
    // Each piece one way round, so that a piece given twice sorts next to itself.
    if (std::pair(To.X, To.Y) < std::pair(From.X, From.Y)) std::swap(From, To);
    Pieces_.push_back({Level, From, To});
}

void TContourPaths::Write(kernel::TCanvas& Canvas, std::span<const kernel::TColor> Colours) {
    const auto Key = [](kernel::TPoint P) { return std::pair(P.X, P.Y); };
    std::sort(Pieces_.begin(), Pieces_.end(), [&](const TPiece& A, const TPiece& B) {
        return std::tuple(A.Level, Key(A.From), Key(A.To)) <
               std::tuple(B.Level, Key(B.From), Key(B.To));
    });
    Pieces_.erase(std::unique(Pieces_.begin(), Pieces_.end(),
                              [&](const TPiece& A, const TPiece& B) {
                                  return A.Level == B.Level && Key(A.From) == Key(B.From) &&
                                         Key(A.To) == Key(B.To);
                              }),
                  Pieces_.end());
    // Each end of each piece of a level, by its pixel: where a path may go on from there.
    struct TEnd {
        std::pair<int, int> At;
        std::size_t Piece;
    };
    std::vector<TEnd> Ends;
    std::vector<char> Used;
    std::vector<kernel::TPoint> Path;
    const kernel::TColor Pen = Canvas.Pen.Color;
    for (std::size_t First = 0; First < Pieces_.size();) {
        const int Level = Pieces_[First].Level;
        std::size_t Last = First;
        while (Last < Pieces_.size() && Pieces_[Last].Level == Level)
            ++Last;
        Ends.clear();
        for (std::size_t k = First; k < Last; ++k) {
            Ends.push_back({Key(Pieces_[k].From), k});
            Ends.push_back({Key(Pieces_[k].To), k});
        }
        std::sort(Ends.begin(), Ends.end(),
                  [](const TEnd& A, const TEnd& B) { return A.At < B.At; });
        Used.assign(Last - First, 0);
        // Onwards from the path's last point while an unused piece ends there.
        const auto Extend = [&] {
            for (;;) {
                const std::pair<int, int> At = Key(Path.back());
                auto End =
                    std::lower_bound(Ends.begin(), Ends.end(), At,
                                     [](const TEnd& E, std::pair<int, int> P) { return E.At < P; });
                while (End != Ends.end() && End->At == At && Used[End->Piece - First])
                    ++End;
                if (End == Ends.end() || End->At != At) return;
                const TPiece& Next = Pieces_[End->Piece];
                Used[End->Piece - First] = 1;
                Path.push_back(Key(Next.From) == At ? Next.To : Next.From);
            }
        };
        if (Level >= 0 && std::size_t(Level) < Colours.size())
            Canvas.Pen.Color = Colours[std::size_t(Level)];
        for (std::size_t k = First; k < Last; ++k) {
            if (Used[k - First]) continue;
            Used[k - First] = 1;
            Path.assign({Pieces_[k].From, Pieces_[k].To});
            Extend();
            std::reverse(Path.begin(), Path.end());
            Extend();
            WriteSimplified(Canvas, Path, Tolerance(Canvas));
        }
        First = Last;
    }
    Canvas.Pen.Color = Pen;
    Pieces_.clear();
}

void DrawContourLines(kernel::TPantoGraph& Plotter, kernel::TCanvas& Canvas,
                      const THeightGrid& Grid, std::span<const double> Levels,
                      std::span<const kernel::TColor> Colours, std::optional<double> Floor,
                      bool Page) {
    if (!Whole(Grid) || Levels.empty()) return;
    const kernel::TColor Pen = Canvas.Pen.Color;
    const auto Colour = [&](int Level) {
        return std::size_t(Level) < Colours.size() ? Colours[std::size_t(Level)] : Pen;
    };
    // A page's pieces by their pixels, where the pipeline would draw them: the same clip, the
    // same rounding. Only under the perspective with clipping on, as every view has.
    const bool Joined = Page && Plotter.Projection() == kernel::kPerspective &&
                        Plotter.Clipping() != kernel::kClippingOff;
    TContourPaths Paths;
    for (int j = 0; j + 1 < Grid.Rows; ++j)
        for (int i = 0; i + 1 < Grid.Columns; ++i)
            CellContours(Grid, i, j, Levels, [&](const TContourPiece& P) {
                const double Z = Floor ? *Floor : Levels[std::size_t(P.Level)];
                if (!Joined) {
                    Canvas.Pen.Color = Colour(P.Level);
                    Plotter.MoveTo(kernel::Vec3(P.X0, P.Y0, Z));
                    Plotter.DrawTo(kernel::Vec3(P.X1, P.Y1, Z));
                    return;
                }
                kernel::TVector RA{}, RB{};
                Plotter.ApplyTransform(kernel::Vec3(P.X0, P.Y0, Z), RA);
                Plotter.ApplyTransform(kernel::Vec3(P.X1, P.Y1, Z), RB);
                kernel::TVector A = kernel::Vec3(RA.V[0], RA.V[1], RA.V[2]);
                kernel::TVector B = kernel::Vec3(RB.V[0], RB.V[1], RB.V[2]);
                bool Visible = false;
                Plotter.ClipLine(A, B, Visible);
                if (Visible) Paths.Add(P.Level, PixelOf(Plotter, A), PixelOf(Plotter, B));
            });
    if (Joined) Paths.Write(Canvas, Colours);
    Canvas.Pen.Color = Pen;
}

void DrawHiddenMesh(kernel::TPantoGraph& Plotter, kernel::TFigureCanvas& Canvas,
                    const THeightGrid& Grid, TCamera Camera, const THeightColour& Colour,
                    const THook& RowDone, int Share, int Shares, const TMeshFill& Fill) {
    if (!Whole(Grid) || Shares < 1 || Share < 0 || Share >= Shares) return;
    const bool Hide =
        Plotter.Projection() == kernel::kPerspective && Plotter.Clipping() != kernel::kClippingOff;
    const kernel::TColor Pen = Canvas.Pen.Color, Brush = Canvas.Brush.Color;
    // The viewing matrix puts the eye at distance d, azimuth a from -y towards +x, elevation e.
    const double Azimuth = kernel::DegToRad(Camera.Azimuth);
    const double Elevation = kernel::DegToRad(Camera.Elevation);
    const double Across = Camera.Distance * std::cos(Elevation);
    TShades Shades;
    TKinds Kinds(Canvas);
    const TContext C{Plotter,
                     Canvas,
                     Grid,
                     Colour,
                     Grid.StepX(),
                     Grid.StepY(),
                     Grid.X0,
                     Grid.Y0,
                     Hide,
                     Fill,
                     {Across * std::sin(Azimuth), -Across * std::cos(Azimuth),
                      Camera.Distance * std::sin(Elevation)},
                     Shades,
                     Kinds};

    // The eye's foot point on the grid's plane, in fractional grid indices.
    const double EyeI = (Across * std::sin(Azimuth) - C.X0) / C.StepX;
    const double EyeJ = (-Across * std::cos(Azimuth) - C.Y0) / C.StepY;
    const int CellColumns = Grid.Columns - 1, CellRows = Grid.Rows - 1;
    std::vector<int> RowOrder, RowRank, ColumnOrder, ColumnRank;
    BackToFront(CellRows, EyeJ, RowOrder, RowRank);
    BackToFront(CellColumns, EyeI, ColumnOrder, ColumnRank);

    // The grid lines drawn: every one, every k-th and the edges, or none.
    const auto Drawn = [](int Line, int Every, int Last) {
        return Every > 0 && (Line % Every == 0 || Line == Last);
    };
    const auto LineI = [&](int i) { return Drawn(i, Fill.EveryI, Grid.Columns - 1); };
    const auto LineJ = [&](int j) { return Drawn(j, Fill.EveryJ, Grid.Rows - 1); };

    // Each segment is drawn once, by the later of its two cells, after that cell's fill has
    // covered the earlier one's outline; an edge of the grid by its only cell.
    const auto SouthOf = [&](int j) {
        return (j == 0 || RowRank[std::size_t(j - 1)] < RowRank[std::size_t(j)]) && LineJ(j);
    };
    const auto NorthOf = [&](int j) {
        return (j == CellRows - 1 || RowRank[std::size_t(j) + 1] < RowRank[std::size_t(j)]) &&
               LineJ(j + 1);
    };
    const auto CellLines = [&](const std::vector<TViewPoint>& Lower,
                               const std::vector<TViewPoint>& Upper, int i, int j, bool South,
                               bool North) {
        const std::size_t k = std::size_t(i);
        const TViewPoint &P00 = Lower[k], &P10 = Lower[k + 1];
        const TViewPoint &P01 = Upper[k], &P11 = Upper[k + 1];
        const bool West = (i == 0 || ColumnRank[k - 1] < ColumnRank[k]) && LineI(i);
        const bool East =
            (i == CellColumns - 1 || ColumnRank[k + 1] < ColumnRank[k]) && LineI(i + 1);
        if (South) DrawSegment(C, P00, i, j, P10, i + 1, j);
        if (North) DrawSegment(C, P01, i, j + 1, P11, i + 1, j + 1);
        if (West) DrawSegment(C, P00, i, j, P01, i, j + 1);
        if (East) DrawSegment(C, P10, i + 1, j, P11, i + 1, j + 1);
    };
    const auto Fills = [&](const std::vector<TViewPoint>& Lower,
                           const std::vector<TViewPoint>& Upper, int i, int j) {
        const std::size_t k = std::size_t(i);
        FillCell(C, {&Lower[k], &Lower[k + 1], &Upper[k + 1], &Upper[k]}, i, j);
    };

    TRowPair Rows(std::size_t(Grid.Columns));
    const auto ShareStart = [&](int k) {
        return std::ptrdiff_t(std::size_t(k) * RowOrder.size() / std::size_t(Shares));
    };
    const std::ptrdiff_t Begin = ShareStart(Share), End = ShareStart(Share + 1);
    const int Delay = Hide ? Fill.Delay : -1;
    if (Delay < 0) {
        for (std::ptrdiff_t Position = Begin; Position != End; ++Position) {
            const int j = RowOrder[std::size_t(Position)];
            const std::vector<TViewPoint>& Lower = Rows.Get(C, j, j + 1);
            const std::vector<TViewPoint>& Upper = Rows.Get(C, j + 1, j);
            const bool South = SouthOf(j), North = NorthOf(j);
            for (const int i : ColumnOrder) {
                if (Hide) {
                    Fills(Lower, Upper, i, j);
                    if (!Fill.Levels.empty()) DrawContours(C, i, j);
                }
                CellLines(Lower, Upper, i, j, South, North);
            }
            Call(RowDone);
        }
    } else {
        // A row's lines and contours over the fill of Delay rows after it. The share holding
        // that later row draws them, the last share the last rows' after its own: the shares
        // one after another still draw what the whole does.
        TRowPair Over(std::size_t(Grid.Columns));
        const auto Lines = [&](std::ptrdiff_t Position) {
            const int j = RowOrder[std::size_t(Position)];
            const std::vector<TViewPoint>& Lower = Over.Get(C, j, j + 1);
            const std::vector<TViewPoint>& Upper = Over.Get(C, j + 1, j);
            const bool South = SouthOf(j), North = NorthOf(j);
            for (const int i : ColumnOrder) {
                if (!Fill.Levels.empty()) DrawContours(C, i, j);
                CellLines(Lower, Upper, i, j, South, North);
            }
        };
        for (std::ptrdiff_t Position = Begin; Position != End; ++Position) {
            const int j = RowOrder[std::size_t(Position)];
            const std::vector<TViewPoint>& Lower = Rows.Get(C, j, j + 1);
            const std::vector<TViewPoint>& Upper = Rows.Get(C, j + 1, j);
            for (const int i : ColumnOrder)
                Fills(Lower, Upper, i, j);
            if (Position >= Delay) Lines(Position - Delay);
            Call(RowDone);
        }
        if (End == std::ptrdiff_t(RowOrder.size()))
            for (std::ptrdiff_t Position = std::max<std::ptrdiff_t>(0, End - Delay); Position < End;
                 ++Position)
                Lines(Position);
    }
    Kinds.End();
    Canvas.Pen.Color = Pen;
    Canvas.Brush.Color = Brush;
}

} // namespace wireplot::scenes
