// A canvas that draws nothing and remembers every call, so tests can assert what reached it.
#pragma once

#include "wireplot/kernel/figure.h"

#include <ostream>
#include <string>
#include <vector>

namespace wireplot::testsupport {

/// One call on the canvas; X, Y for MoveTo and LineTo, Rect for FillRect.
struct TCanvasCall {
    enum class TKind { MoveTo, LineTo, FillRect };
    TKind Kind;
    int X = 0, Y = 0;
    kernel::TRect Rect{};
    kernel::TColor Color = kernel::clBlack; ///< Pen.Color for lines, Brush.Color for FillRect

    friend bool operator==(const TCanvasCall& A, const TCanvasCall& B) {
        return A.Kind == B.Kind && A.X == B.X && A.Y == B.Y && A.Color == B.Color &&
               A.Rect.Left == B.Rect.Left && A.Rect.Top == B.Rect.Top &&
               A.Rect.Right == B.Rect.Right && A.Rect.Bottom == B.Rect.Bottom;
    }
    friend std::ostream& operator<<(std::ostream& Out, const TCanvasCall& C) {
        switch (C.Kind) {
        case TKind::MoveTo:
            return Out << "MoveTo(" << C.X << ", " << C.Y << ")";
        case TKind::LineTo:
            return Out << "LineTo(" << C.X << ", " << C.Y << ") colour " << std::hex << C.Color
                       << std::dec;
        case TKind::FillRect:
            return Out << "FillRect(" << C.Rect.Left << ", " << C.Rect.Top << ", " << C.Rect.Right
                       << ", " << C.Rect.Bottom << ") colour " << std::hex << C.Color << std::dec;
        }
        return Out;
    }
};

inline TCanvasCall Move(int X, int Y) {
    return {TCanvasCall::TKind::MoveTo, X, Y, {}, 0};
}
inline TCanvasCall Line(int X, int Y, kernel::TColor Color = kernel::clBlack) {
    return {TCanvasCall::TKind::LineTo, X, Y, {}, Color};
}
inline TCanvasCall Fill(kernel::TRect R, kernel::TColor Color = kernel::clWhite) {
    return {TCanvasCall::TKind::FillRect, 0, 0, R, Color};
}

/// A line as it appears on the canvas: from the canvas pen to the LineTo target.
struct TCanvasLine {
    int X1, Y1, X2, Y2;
    kernel::TColor Color = kernel::clBlack;

    friend bool operator==(const TCanvasLine&, const TCanvasLine&) = default;
    friend std::ostream& operator<<(std::ostream& Out, const TCanvasLine& L) {
        return Out << "(" << L.X1 << ", " << L.Y1 << ")-(" << L.X2 << ", " << L.Y2 << ") colour "
                   << std::hex << L.Color << std::dec;
    }
};

/// A text as TextOut was given it.
struct TCanvasText {
    int X, Y;
    std::string Text;
    kernel::TAnchor Anchor;
    int Size;
    kernel::TColor Color;
};

/// A polygon as Polygon was given it.
struct TCanvasPolygon {
    std::vector<kernel::TPoint> Points;
    kernel::TColor Color;
};

/// A Width x Height canvas that logs MoveTo, LineTo and FillRect with the colour in force, and
/// keeps texts and polygons apart. Text measures 0.6 em a character (bytes) by 1.2 em.
class TRecordingCanvas : public kernel::TFigureCanvas {
public:
    explicit TRecordingCanvas(int Width = 360, int Height = 360) : Clip_{0, 0, Width, Height} {}

    kernel::TRect ClipRect() const override { return Clip_; }
    void MoveTo(int X, int Y) override {
        Calls.push_back(Move(X, Y));
        PenAtX_ = X;
        PenAtY_ = Y;
    }
    void LineTo(int X, int Y) override {
        Calls.push_back(Line(X, Y, Pen.Color));
        Lines.push_back({PenAtX_, PenAtY_, X, Y, Pen.Color});
        PenAtX_ = X;
        PenAtY_ = Y;
    }
    void FillRect(const kernel::TRect& R) override { Calls.push_back(Fill(R, Brush.Color)); }
    void TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) override {
        Texts.push_back({X, Y, std::string(Text), Anchor, Size, Pen.Color});
    }
    kernel::TTextSize TextExtent(std::string_view Text, int Size) const override {
        return {static_cast<int>(Text.size()) * Size * 3 / 5, Size * 6 / 5};
    }
    void Polygon(std::span<const kernel::TPoint> Points) override {
        Polygons.push_back({{Points.begin(), Points.end()}, Brush.Color});
    }
    double TextScale() const override { return Scale; }

    /// Forgets what was recorded; the canvas pen stays where it is.
    void Clear() {
        Calls.clear();
        Lines.clear();
        Texts.clear();
        Polygons.clear();
    }

    std::vector<TCanvasCall> Calls;       ///< every MoveTo, LineTo and FillRect, in order
    std::vector<TCanvasLine> Lines;       ///< every LineTo as the segment it draws
    std::vector<TCanvasText> Texts;       ///< every TextOut, in order
    std::vector<TCanvasPolygon> Polygons; ///< every Polygon, in order
    double Scale = 1.0;                   ///< what TextScale answers, as a printer's page would

private:
    kernel::TRect Clip_;
    int PenAtX_ = 0, PenAtY_ = 0;
};

} // namespace wireplot::testsupport
