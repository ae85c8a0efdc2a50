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

// The points of grid row j in eye coordinates, and the pixels of those inside the pyramid.
void ComputeRow(const TContext& C, int j, std::vector<TViewPoint>& Row) {
    const kernel::TPantoGraph& Plotter = C.Plotter;
    const double y = j * C.StepY + C.Y0;
    const double* Z = C.Grid.Z.data() + std::size_t(j) * std::size_t(C.Grid.Columns);
    for (int i = 0; i < C.Grid.Columns; ++i) {
        TViewPoint& P = Row[std::size_t(i)];
        P.Height = Z[i];
        P.Beyond = BeyondAll;
        P.Inside = false;
        if (IsGap(P.Height)) continue;
        kernel::TVector R{};
        Plotter.ApplyTransform(kernel::Vec3(i * C.StepX + C.X0, y, P.Height), R);
        P.X = R.V[0], P.Y = R.V[1], P.Z = R.V[2];
        // As the plotter's region code has it: not a number lies beyond every face.
        P.Beyond = std::uint8_t((!(P.X >= -P.Z) ? 1 : 0) | (!(P.X <= P.Z) ? 2 : 0) |
                                (!(P.Y >= -P.Z) ? 4 : 0) | (!(P.Y <= P.Z) ? 8 : 0));
        P.Inside = P.Beyond == 0 && P.Z <= Largest;
        if (!P.Inside) continue;
        const kernel::TPoint Pixel = PixelOf(Plotter, R);
        P.CanvasX = Pixel.X, P.CanvasY = Pixel.Y;
    }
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

// Fills a cell with the background or its own colour, cut to the view pyramid as lines are, so
// that the fill covers exactly what the plotter could draw there and never leaves the viewport.
void FillCell(const TContext& C, const std::array<const TViewPoint*, 4>& Corner, int i, int j) {
    // Without four finite heights the cell has no surface to hide with.
    for (const TViewPoint* P : Corner)
        if (!std::isfinite(P->Height)) return;
    // Wholly beyond one face: nothing of it can be seen.
    if (Corner[0]->Beyond & Corner[1]->Beyond & Corner[2]->Beyond & Corner[3]->Beyond) return;
    std::array<kernel::TPoint, MaxOutline> Points;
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
            if (!(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z))) return;
            Points[std::size_t(k)] = PixelOf(C.Plotter, kernel::Vec3(p.X, p.Y, p.Z));
        }
    }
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
    if (A.Inside && B.Inside) {
        // Nothing to clip: the pixels the pipeline would give, without its per-point work.
        C.Canvas.MoveTo(A.CanvasX, A.CanvasY);
        C.Canvas.LineTo(B.CanvasX, B.CanvasY);
        return;
    }
    // Wholly beyond one face: the clip would find nothing.
    if (A.Beyond & B.Beyond) return;
    // The points DrawTo would clip, transformed as it transforms them.
    kernel::TVector From = kernel::Vec3(A.X, A.Y, A.Z), To = kernel::Vec3(B.X, B.Y, B.Z);
    bool Visible = false;
    C.Plotter.ClipLine(From, To, Visible);
    if (!Visible) return;
    const kernel::TPoint P = PixelOf(C.Plotter, From), Q = PixelOf(C.Plotter, To);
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

} // namespace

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
