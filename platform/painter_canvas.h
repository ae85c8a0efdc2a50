// A canvas on a QPainter: the printer page, a PDF page.
#pragma once

#include "wireplot/kernel/figure.h"

#include <QPainter>

namespace wireplot::platform {

class TPainterCanvas : public kernel::TFigureCanvas {
public:
    /// Draws on Painter's device in its pixels; Size is the drawable area, LineWidth in pixels,
    /// TextScale the device's pixels a screen's pixel of text takes.
    TPainterCanvas(QPainter& Painter, QSize Size, double LineWidth, double TextScale = 1.0);
    kernel::TRect ClipRect() const override { return {0, 0, Size_.width(), Size_.height()}; }
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;
    /// Text in TextFont (platform/bitmap.h) at Size device pixels, cut to its box.
    void TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) override;
    /// The box of the text's advance and ink in the device's own font metrics.
    kernel::TTextSize TextExtent(std::string_view Text, int Size) const override;
    /// A filled polygon (winding fill, no outline) through the pixel corners.
    void Polygon(std::span<const kernel::TPoint> Points) override;
    double TextScale() const override { return TextScale_; }

private:
    QPainter& Painter_;
    QSize Size_;
    double LineWidth_;
    double TextScale_;
    kernel::TColor PenColor_;
    QPoint Pen_{0, 0};
};

} // namespace wireplot::platform
