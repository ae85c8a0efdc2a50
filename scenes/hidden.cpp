#include "scenes/hidden.h"

#include "scenes/contours.h"
#include "wireplot/kernel/algebra.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace scenes {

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

// The colour of a cell with corners of heights H00, H10, H11, H01 at (i, j) to (i+1, j+1).
kernel::TColor CellColour(const TContext& C, int i, int j, double H00, double H10, double H11,
                          double H01) {
    const kernel::TColor Base = C.Colour ? C.Colour((H00 + H10 + H11 + H01) * 0.25) : C.Fill.Base;
    if (!C.Fill.Lit) return Base;
    // The normal is the cross product of the diagonals, turned to the side facing the eye.
    double N[3] = {C.StepY * (H01 - H10 - H11 + H00), -C.StepX * (H11 - H00 + H01 - H10),
                   2.0 * C.StepX * C.StepY};
    const double Middle[3] = {(i + 0.5) * C.StepX + C.X0, (j + 0.5) * C.StepY + C.Y0,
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

// Grid point (i, j) in eye coordinates, and its pixel if it lies inside the pyramid.
void ComputePoint(const TContext& C, int i, int j, TViewPoint& P) {
    const kernel::TPantoGraph& Plotter = C.Plotter;
    P.Height = C.Grid.Z[std::size_t(j) * std::size_t(C.Grid.Columns) + std::size_t(i)];
    P.Beyond = BeyondAll;
    P.Inside = false;
    if (IsGap(P.Height)) return;
    kernel::TVector R{};
    Plotter.ApplyTransform(kernel::Vec3(i * C.StepX + C.X0, j * C.StepY + C.Y0, P.Height), R);
    P.X = R.V[0], P.Y = R.V[1], P.Z = R.V[2];
    // As the plotter's region code has it: not a number lies beyond every face.
    P.Beyond = std::uint8_t((!(P.X >= -P.Z) ? 1 : 0) | (!(P.X <= P.Z) ? 2 : 0) |
                            (!(P.Y >= -P.Z) ? 4 : 0) | (!(P.Y <= P.Z) ? 8 : 0));
    P.Inside = P.Beyond == 0 && P.Z <= Largest;
    if (!P.Inside) return;
    const kernel::TPoint Pixel = PixelOf(Plotter, R);
    P.CanvasX = Pixel.X, P.CanvasY = Pixel.Y;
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

// Fills a cell with the background or its own colour, as CellOutline has it.
void FillCell(const TContext& C, const std::array<const TViewPoint*, 4>& Corner, int i, int j) {
    std::array<kernel::TPoint, MaxOutline> Points;
    const int n = CellOutline(C, Corner, Points);
    if (n < 3) return;
    // A polygon with no width or no height holds no pixel centre: it would fill nothing, and
    // at fine grids most cells are such.
    const std::span<const kernel::TPoint> Outline(Points.data(), std::size_t(n));
    int Left = Outline[0].X, Right = Left, Top = Outline[0].Y, Bottom = Top;
    for (const kernel::TPoint& P : Outline) {
        Left = std::min(Left, P.X);
        Right = std::max(Right, P.X);
        Top = std::min(Top, P.Y);
        Bottom = std::max(Bottom, P.Y);
    }
    if (Left == Right || Top == Bottom) return;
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

// The rows and the columns of cells back to front, for an eye where Camera puts it.
void CellOrder(const TContext& C, TCamera Camera, std::vector<int>& RowOrder,
               std::vector<int>& RowRank, std::vector<int>& ColumnOrder,
               std::vector<int>& ColumnRank) {
    // The eye's foot point on the grid's plane, in fractional grid indices; the viewing
    // matrix puts the eye at distance d, azimuth a from -y towards +x, elevation e.
    const double Azimuth = kernel::DegToRad(Camera.Azimuth);
    const double Elevation = kernel::DegToRad(Camera.Elevation);
    const double Across = Camera.Distance * std::cos(Elevation);
    const double EyeI = (Across * std::sin(Azimuth) - C.X0) / C.StepX;
    const double EyeJ = (-Across * std::cos(Azimuth) - C.Y0) / C.StepY;
    BackToFront(C.Grid.Rows - 1, EyeJ, RowOrder, RowRank);
    BackToFront(C.Grid.Columns - 1, EyeI, ColumnOrder, ColumnRank);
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

    // Covers the pixels that the polygon through Points fills by the canvas's rule: pixel
    // centres inside by nonzero winding, those on an edge with the inside on their left.
    void Fill(std::span<const kernel::TPoint> Points) {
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
                    Span(std::size_t(y), std::max(From, 0LL),
                         std::min(Crossings_[std::size_t(k)].X, static_cast<long long>(Width_)));
            }
        }
    }

private:
    struct TCrossing {
        long long X;
        int Winding;
    };

    void Span(std::size_t Y, long long Left, long long Right) {
        std::uint64_t* Row = Bits_.data() + Y * Words_;
        for (long long X = Left; X < Right; ++X)
            Row[std::size_t(X) / 64] |= std::uint64_t(1) << (X % 64);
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
    const int dx = std::abs(Q.X - P.X), dy = std::abs(Q.Y - P.Y);
    const bool XMajor = dx >= dy;
    const int a = XMajor ? dx : dy, b = XMajor ? dy : dx;
    if (a <= 1) {
        if (!Covered.Covered(P.X, P.Y) || !Covered.Covered(Q.X, Q.Y)) Run(P, Q);
        return;
    }
    const int Sx = Q.X > P.X ? 1 : -1, Sy = Q.Y > P.Y ? 1 : -1;
    int x = P.X, y = P.Y;
    long long Rest = a;
    bool Open = false;
    kernel::TPoint From = P, Last = P;
    for (int u = 1; u <= a; ++u) {
        Rest += 2LL * b;
        const bool Minor = Rest >= 2LL * a;
        if (Minor) Rest -= 2LL * a;
        if (XMajor) {
            x += Sx;
            if (Minor) y += Sy;
        } else {
            y += Sy;
            if (Minor) x += Sx;
        }
        if (u == a) break;
        const bool Seen = !Covered.Covered(x, y);
        if (Seen && !Open) From = u == 1 ? P : kernel::TPoint{x, y};
        if (!Seen && Open) Run(From, Last);
        Open = Seen;
        Last = {x, y};
    }
    if (Open) Run(From, Q);
}

// Whether every point of Path strictly between From and To lies within half a pixel of the
// segment between them, and not beyond its ends.
bool WithinHalfPixel(const std::vector<kernel::TPoint>& Path, std::size_t From, std::size_t To) {
    const kernel::TPoint S = Path[From], E = Path[To];
    const long long Dx = E.X - S.X, Dy = E.Y - S.Y, Length2 = Dx * Dx + Dy * Dy;
    for (std::size_t k = From + 1; k < To; ++k) {
        const long long Px = Path[k].X - S.X, Py = Path[k].Y - S.Y;
        const long long Cross = Dx * Py - Dy * Px, Dot = Dx * Px + Dy * Py;
        if (Dot < 0 || Dot > Length2 || 4 * Cross * Cross > Length2) return false;
    }
    return true;
}

// Draws the path through Path's points, a point left out where the path's line from the last
// point drawn still passes within half a pixel of it; at most Reach points at a time.
void WriteSimplified(kernel::TCanvas& Canvas, const std::vector<kernel::TPoint>& Path) {
    constexpr std::size_t Reach = 32;
    Canvas.MoveTo(Path[0].X, Path[0].Y);
    if (Path.size() == 1) return;
    std::size_t Anchor = 0;
    while (Anchor + 1 < Path.size()) {
        std::size_t End = Anchor + 1;
        const std::size_t Last = std::min(Path.size() - 1, Anchor + Reach);
        while (End < Last && WithinHalfPixel(Path, Anchor, End + 1))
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

} // namespace

void DrawVisibleMesh(kernel::TPantoGraph& Plotter, kernel::TFigureCanvas& Canvas,
                     const THeightGrid& Grid, TCamera Camera, const THeightColour& Colour,
                     const THook& RowDone) {
    const bool Hide =
        Plotter.Projection() == kernel::kPerspective && Plotter.Clipping() != kernel::kClippingOff;
    if (!Whole(Grid) || !Hide) {
        DrawHiddenMesh(Plotter, Canvas, Grid, Camera, Colour, RowDone);
        return;
    }
    // Lines alone: no fill, no light, every line, in the group of the mesh.
    const TMeshFill Lines;
    TShades Shades;
    TKinds Kinds(Canvas);
    const TContext C{Plotter, Canvas, Grid,  Colour, Grid.StepX(), Grid.StepY(), Grid.X0,
                     Grid.Y0, Hide,   Lines, {},     Shades,       Kinds};
    Kinds.Set(MeshKind);
    const int Columns = Grid.Columns, GridRows = Grid.Rows;
    const int CellColumns = Columns - 1, CellRows = GridRows - 1;
    std::vector<int> RowOrder, RowRank, ColumnOrder, ColumnRank;
    CellOrder(C, Camera, RowOrder, RowRank, ColumnOrder, ColumnRank);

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

    // Front to back, each segment against the cells before it: those that the painter's way
    // would fill over it. A cell covers the canvas only after its own segments are seen.
    const kernel::TRect Clip = Canvas.ClipRect();
    TCoverage Covered(Clip.Right, Clip.Bottom);
    const auto See = [&](const TViewPoint& A, const TViewPoint& B, std::size_t Segment) {
        if (!std::isfinite(A.Height) || !std::isfinite(B.Height)) return;
        kernel::TPoint P, Q;
        if (!SegmentPixels(C, A, B, P, Q)) return;
        const std::size_t First = Pieces.size();
        VisibleStretches(Covered, P, Q, [&](kernel::TPoint From, kernel::TPoint To) {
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
    TRowPair Rows{std::size_t(Columns)};
    std::array<kernel::TPoint, MaxOutline> Outline;
    for (auto Row = RowOrder.rbegin(); Row != RowOrder.rend(); ++Row) {
        const int j = *Row;
        const std::vector<TViewPoint>& Lower = Rows.Get(C, j, j + 1);
        const std::vector<TViewPoint>& Upper = Rows.Get(C, j + 1, j);
        // Each segment goes with the nearer of its two cells, as in the painter's way.
        const bool South = j == 0 || RowRank[std::size_t(j - 1)] < RowRank[std::size_t(j)];
        const bool North =
            j == CellRows - 1 || RowRank[std::size_t(j) + 1] < RowRank[std::size_t(j)];
        for (auto Column = ColumnOrder.rbegin(); Column != ColumnOrder.rend(); ++Column) {
            const int i = *Column;
            const std::size_t k = std::size_t(i);
            const TViewPoint &P00 = Lower[k], &P10 = Lower[k + 1];
            const TViewPoint &P01 = Upper[k], &P11 = Upper[k + 1];
            const bool West = i == 0 || ColumnRank[k - 1] < ColumnRank[k];
            const bool East = i == CellColumns - 1 || ColumnRank[k + 1] < ColumnRank[k];
            if (East) See(P10, P11, ColumnSegment(i + 1, j));
            if (West) See(P00, P01, ColumnSegment(i, j));
            if (North) See(P01, P11, RowSegment(i, j + 1));
            if (South) See(P00, P10, RowSegment(i, j));
            const int n = CellOutline(C, {&P00, &P10, &P11, &P01}, Outline);
            if (n >= 3)
                Covered.Fill(std::span<const kernel::TPoint>(Outline.data(), std::size_t(n)));
        }
        Call(RowDone);
    }
    // The pieces of a segment were found in its own direction; stable keeps them so.
    std::stable_sort(Pieces.begin(), Pieces.end(),
                     [](const TPiece& A, const TPiece& B) { return A.Segment < B.Segment; });

    // What is seen, line by line of the grid: a line's seen pieces joined into paths of one
    // colour, and a point of a path left out where the path passes within half a pixel of it:
    // a fine grid gives steps of a pixel or two that a page need not hold.
    const kernel::TColor Pen = Canvas.Pen.Color;
    auto Piece = Pieces.begin();
    std::vector<kernel::TPoint> Path;
    kernel::TColor PathColour = Pen;
    const auto Flush = [&] {
        if (Path.empty()) return;
        Canvas.Pen.Color = PathColour;
        WriteSimplified(Canvas, Path);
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
        if (Colour) Canvas.Pen.Color = Colour(A.Height * 0.5 + B.Height * 0.5);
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
        Flush();
        ComputePoint(C, 0, j, A);
        for (int i = 0; i < CellColumns; ++i) {
            ComputePoint(C, i + 1, j, B);
            Write(A, B, RowSegment(i, j));
            A = B;
        }
    }
    for (int i = 0; i < Columns; ++i) {
        Flush();
        ComputePoint(C, i, 0, A);
        for (int j = 0; j < CellRows; ++j) {
            ComputePoint(C, i, j + 1, B);
            Write(A, B, ColumnSegment(i, j));
            A = B;
        }
    }
    Flush();
    Kinds.End();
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

    TRowPair Rows(std::size_t(Grid.Columns));
    const auto ShareStart = [&](int k) {
        return RowOrder.begin() +
               std::ptrdiff_t(std::size_t(k) * RowOrder.size() / std::size_t(Shares));
    };
    for (auto Row = ShareStart(Share); Row != ShareStart(Share + 1); ++Row) {
        const int j = *Row;
        const std::vector<TViewPoint>& Lower = Rows.Get(C, j, j + 1);
        const std::vector<TViewPoint>& Upper = Rows.Get(C, j + 1, j);
        // Each segment is drawn once, by the later of its two cells, after that cell's fill
        // has covered the earlier one's outline; an edge of the grid by its only cell.
        const bool South =
            (j == 0 || RowRank[std::size_t(j - 1)] < RowRank[std::size_t(j)]) && LineJ(j);
        const bool North =
            (j == CellRows - 1 || RowRank[std::size_t(j) + 1] < RowRank[std::size_t(j)]) &&
            LineJ(j + 1);
        for (const int i : ColumnOrder) {
            const std::size_t k = std::size_t(i);
            const TViewPoint &P00 = Lower[k], &P10 = Lower[k + 1];
            const TViewPoint &P01 = Upper[k], &P11 = Upper[k + 1];
            if (Hide) {
                FillCell(C, {&P00, &P10, &P11, &P01}, i, j);
                if (!Fill.Levels.empty()) DrawContours(C, i, j);
            }
            const bool West = (i == 0 || ColumnRank[k - 1] < ColumnRank[k]) && LineI(i);
            const bool East =
                (i == CellColumns - 1 || ColumnRank[k + 1] < ColumnRank[k]) && LineI(i + 1);
            if (South) DrawSegment(C, P00, i, j, P10, i + 1, j);
            if (North) DrawSegment(C, P01, i, j + 1, P11, i + 1, j + 1);
            if (West) DrawSegment(C, P00, i, j, P01, i, j + 1);
            if (East) DrawSegment(C, P10, i + 1, j, P11, i + 1, j + 1);
        }
        Call(RowDone);
    }
    Kinds.End();
    Canvas.Pen.Color = Pen;
    Canvas.Brush.Color = Brush;
}

} // namespace scenes
