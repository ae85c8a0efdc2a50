// A canvas on a QPainter: the printer page, a PDF page.
#pragma once

#include "wireplot/kernel/canvas.h"

#include <QPainter>

namespace platform {

class TPainterCanvas : public kernel::TCanvas {
public:
    /// Draws on Painter's device in its pixels; Size is the drawable area, LineWidth in pixels.
    TPainterCanvas(QPainter& Painter, QSize Size, double LineWidth);
    kernel::TRect ClipRect() const override { return {0, 0, Size_.width(), Size_.height()}; }
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;

private:
    QPainter& Painter_;
    QSize Size_;
    double LineWidth_;
    kernel::TColor PenColor_;
    QPoint Pen_{0, 0};
};

} // namespace platform
