// Reading a printed sheet back: the ink of each pixel, the landscape page however the printer
// turned it onto the sheet, and the layouts of the two programs' printed pages.
#pragma once

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wireplot::testsupport {

enum TInk { inkPaper, inkRed, inkGreen, inkBlue, inkFuchsia, inkPurple, inkOther, inkCount };

inline TInk InkOf(QRgb Pixel) {
    struct TKnown {
        TInk Ink;
        int R, G, B;
    };
    static constexpr TKnown Known[] = {
        {inkPaper, 255, 255, 255}, {inkRed, 255, 0, 0},       {inkGreen, 0, 128, 0},
        {inkBlue, 0, 0, 255},      {inkFuchsia, 255, 0, 255}, {inkPurple, 128, 0, 128},
    };
    for (const TKnown& K : Known)
        if (std::abs(qRed(Pixel) - K.R) <= 48 && std::abs(qGreen(Pixel) - K.G) <= 48 &&
            std::abs(qBlue(Pixel) - K.B) <= 48)
            return K.Ink;
    return inkOther;
}

inline const char* InkName(TInk Ink) {
    static constexpr const char* Names[] = {"paper",   "red",    "green", "blue",
                                            "fuchsia", "purple", "other"};
    return Names[Ink];
}

// The drawing as it lies on its landscape page, however the printer turned the page onto the
// sheet: x from the page's left edge, y up from its bottom edge, as the plotter counts.
class TPage {
public:
    /// Turn: quarter turns clockwise that took the page onto the sheet (0 to 3).
    TPage(const QImage& Sheet, int Turn) : Sheet_(Sheet), Turn_(Turn) {
        const bool Across = Turn % 2 == 1;
        Width_ = Across ? Sheet.height() : Sheet.width();
        Height_ = Across ? Sheet.width() : Sheet.height();
    }
    int Turn() const { return Turn_; }
    int Width() const { return Width_; }
    int Height() const { return Height_; }

    TInk At(int X, int Y) const {
        const int Down = Height_ - 1 - Y;
        switch (Turn_) {
        case 0:
            return InkOf(Sheet_.pixel(X, Down));
        case 1:
            return InkOf(Sheet_.pixel(Height_ - 1 - Down, X));
        case 2:
            return InkOf(Sheet_.pixel(Width_ - 1 - X, Height_ - 1 - Down));
        default:
            return InkOf(Sheet_.pixel(Down, Width_ - 1 - X));
        }
    }
    int X(double U) const { return std::clamp(int(std::lround(U * (Width_ - 1))), 0, Width_ - 1); }
    int Y(double V) const {
        return std::clamp(int(std::lround(V * (Height_ - 1))), 0, Height_ - 1);
    }

    /// Pixels of each ink in U0..U1 x V0..V1 (fractions of the page).
    std::array<int, inkCount> Count(double U0, double U1, double V0, double V1) const {
        std::array<int, inkCount> Result{};
        for (int Y0 = Y(V0); Y0 <= Y(V1); ++Y0)
            for (int X0 = X(U0); X0 <= X(U1); ++X0)
                ++Result[At(X0, Y0)];
        return Result;
    }
    /// Where the inked pixels of U0..U1 x V0..V1 centre, as fractions of the page.
    QPointF Centroid(double U0, double U1, double V0, double V1) const {
        double SumX = 0, SumY = 0;
        int N = 0;
        for (int Y0 = Y(V0); Y0 <= Y(V1); ++Y0)
            for (int X0 = X(U0); X0 <= X(U1); ++X0)
                if (At(X0, Y0) != inkPaper) {
                    SumX += X0;
                    SumY += Y0;
                    ++N;
                }
        if (N == 0) return {-1, -1};
        return {SumX / N / (Width_ - 1), SumY / N / (Height_ - 1)};
    }
    /// Share of the columns in U0..U1 with Ink within Band pixels of the row at V.
    double RowCover(TInk Ink, double V, double U0, double U1) const {
        int Hit = 0, All = 0;
        for (int X0 = X(U0); X0 <= X(U1); ++X0, ++All)
            for (int Y0 = std::max(0, Y(V) - Band()); Y0 <= std::min(Height_ - 1, Y(V) + Band());
                 ++Y0)
                if (At(X0, Y0) == Ink) {
                    ++Hit;
                    break;
                }
        return All ? double(Hit) / All : 0;
    }
    /// Share of the rows in V0..V1 with Ink within Band pixels of the column at U.
    double ColumnCover(TInk Ink, double U, double V0, double V1) const {
        int Hit = 0, All = 0;
        for (int Y0 = Y(V0); Y0 <= Y(V1); ++Y0, ++All)
            for (int X0 = std::max(0, X(U) - Band()); X0 <= std::min(Width_ - 1, X(U) + Band());
                 ++X0)
                if (At(X0, Y0) == Ink) {
                    ++Hit;
                    break;
                }
        return All ? double(Hit) / All : 0;
    }
    /// The typical thickness, in pixels, of an Ink line that crosses the columns of U0..U1
    /// near the row at V.
    int LineThickness(TInk Ink, double V, double U0, double U1) const {
        std::vector<int> Runs;
        for (int X0 = X(U0); X0 <= X(U1); ++X0) {
            int Run = 0;
            for (int Y0 = std::max(0, Y(V) - 3 * Band()); Y0 <= Y(V) + 3 * Band() && Y0 < Height_;
                 ++Y0)
                Run += At(X0, Y0) == Ink;
            if (Run > 0) Runs.push_back(Run);
        }
        if (Runs.empty()) return 0;
        std::nth_element(Runs.begin(), Runs.begin() + Runs.size() / 2, Runs.end());
        return Runs[Runs.size() / 2];
    }

private:
    // Half a millimetre: where a line is drawn, give or take rounding and its width.
    int Band() const { return std::max(2, Width_ / 600); }

    const QImage& Sheet_;
    int Turn_;
    int Width_, Height_;
};

// The ways a landscape page can lie on this sheet.
inline std::vector<TPage> Readings(const QImage& Sheet) {
    if (Sheet.width() >= Sheet.height()) return {TPage(Sheet, 0), TPage(Sheet, 2)};
    return {TPage(Sheet, 1), TPage(Sheet, 3)};
}

using TFaults = std::vector<std::string>;

inline std::string Describe(const std::array<int, inkCount>& Counts) {
    std::string Text;
    for (int Ink = 0; Ink < inkCount; ++Ink)
        Text += std::string(Text.empty() ? "" : ", ") + InkName(TInk(Ink)) + " " +
                std::to_string(Counts[Ink]);
    return Text;
}

// Nine views in a 3 x 3 grid over the whole page, bottom row first: six perspective views of
// cube and sphere, then the parallel views onto the xy, xz and yz planes, whose cube is a
// rectangle from 10 % to 90 % of its cell.
inline TFaults SphereLayoutFaults(const TPage& Page) {
    TFaults Faults;
    constexpr double Edges[] = {0, 0.33, 0.67, 1.0};
    for (int Row = 0; Row < 3; ++Row)
        for (int Column = 0; Column < 3; ++Column) {
            const int View = Row * 3 + Column + 1;
            const double U0 = Edges[Column], U1 = Edges[Column + 1];
            const double V0 = Edges[Row], V1 = Edges[Row + 1];
            const double Cw = U1 - U0, Ch = V1 - V0;
            const auto At = [&](double Fu, double Fv) {
                return QPointF(U0 + Fu * Cw, V0 + Fv * Ch);
            };
            const std::string Where = "view " + std::to_string(View) + ": ";
            const auto Inks =
                Page.Count(U0 + 0.02 * Cw, U1 - 0.02 * Cw, V0 + 0.02 * Ch, V1 - 0.02 * Ch);
            for (TInk Ink : {inkRed, inkFuchsia, inkBlue})
                if (Inks[Ink] < 50)
                    Faults.push_back(Where + "too little " + InkName(Ink) + " (" + Describe(Inks) +
                                     ")");
            if (Row < 2) {
                // A perspective view looks at the origin: its drawing centres in its cell.
                const QPointF C = Page.Centroid(U0, U1, V0, V1);
                const QPointF Mid = At(0.5, 0.5);
                if (std::abs(C.x() - Mid.x()) > 0.1 * Cw || std::abs(C.y() - Mid.y()) > 0.1 * Ch)
                    Faults.push_back(Where + "the drawing centres at (" + std::to_string(C.x()) +
                                     ", " + std::to_string(C.y()) + ") of the page, not near (" +
                                     std::to_string(Mid.x()) + ", " + std::to_string(Mid.y()) +
                                     ")");
                continue;
            }
            // The cube of a parallel view: a red rectangle at 10 % and 90 % of the cell.
            for (double F : {0.1, 0.9}) {
                const double Across =
                    Page.RowCover(inkRed, At(0, F).y(), At(0.15, 0).x(), At(0.85, 0).x());
                const double Up =
                    Page.ColumnCover(inkRed, At(F, 0).x(), At(0, 0.15).y(), At(0, 0.85).y());
                if (Across < 0.8 || Up < 0.8)
                    Faults.push_back(Where + "no red cube edge at " + std::to_string(F) +
                                     " of the cell (covers " + std::to_string(Across) +
                                     " across, " + std::to_string(Up) + " up)");
            }
            // Onto the xz and yz planes the equator is a level line through the middle.
            if (View >= 8) {
                const double Equator =
                    Page.RowCover(inkFuchsia, At(0, 0.5).y(), At(0.15, 0).x(), At(0.85, 0).x());
                if (Equator < 0.6)
                    Faults.push_back(Where + "no level equator across the middle (covers " +
                                     std::to_string(Equator) + ")");
            }
        }
    return Faults;
}

// Four views, one a quarter of the page, each in its own colour; the side view (lower left)
// shows the level of height 0 as a line across the middle of its quarter.
inline TFaults SurfaceLayoutFaults(const TPage& Page) {
    struct TQuarter {
        TInk Ink;
        double U0, U1, V0, V1;
    };
    constexpr TQuarter Quarters[] = {
        {inkRed, 0.5, 1.0, 0.5, 1.0},
        {inkGreen, 0.0, 0.5, 0.5, 1.0},
        {inkBlue, 0.0, 0.5, 0.0, 0.5},
        {inkPurple, 0.5, 1.0, 0.0, 0.5},
    };
    TFaults Faults;
    for (const TQuarter& Q : Quarters) {
        const auto Inks = Page.Count(Q.U0 + 0.01, Q.U1 - 0.01, Q.V0 + 0.01, Q.V1 - 0.01);
        const std::string Where = std::string("the ") + InkName(Q.Ink) + " quarter: ";
        const std::size_t Before = Faults.size();
        if (Inks[Q.Ink] < 500) Faults.push_back(Where + "too little " + InkName(Q.Ink));
        for (const TQuarter& Other : Quarters)
            if (Other.Ink != Q.Ink && Inks[Other.Ink] > 0)
                Faults.push_back(Where + "holds " + InkName(Other.Ink));
        if (Inks[inkOther] > 0) Faults.push_back(Where + "holds ink of another colour");
        if (Faults.size() > Before) Faults.back() += " (" + Describe(Inks) + ")";
    }
    const double Level = Page.RowCover(inkBlue, 0.25, 0.1, 0.4);
    if (Level < 0.9)
        Faults.push_back("the side view: no level line across the middle (covers " +
                         std::to_string(Level) + ")");
    return Faults;
}

// The one reading of the sheet under which the page shows Layout; fails the test otherwise.
inline std::optional<TPage> ReadLandscape(const QImage& Sheet,
                                          const std::function<TFaults(const TPage&)>& Layout) {
    std::vector<TPage> Fitting;
    std::string Report;
    for (const TPage& Page : Readings(Sheet)) {
        const TFaults Faults = Layout(Page);
        if (Faults.empty()) Fitting.push_back(Page);
        Report += "\n  turned " + std::to_string(Page.Turn() * 90) + " degrees:";
        for (const std::string& Fault : Faults)
            Report += "\n    " + Fault;
    }
    if (Fitting.size() == 1) return Fitting[0];
    ADD_FAILURE() << Fitting.size() << " readings of the " << Sheet.width() << " x "
                  << Sheet.height() << " sheet show the landscape page:" << Report;
    return std::nullopt;
}

} // namespace wireplot::testsupport
