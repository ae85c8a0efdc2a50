#include "platform/painter_canvas.h"

#include "platform/bitmap.h"

namespace platform {

namespace {

QPen LinePen(kernel::TColor Color, double Width) {
    return QPen(QColor(ToRgb(Color)), Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

TPainterCanvas::TPainterCanvas(QPainter& Painter, QSize Size, double LineWidth)
    : Painter_(Painter), Size_(Size), LineWidth_(LineWidth), PenColor_(Pen.Color) {
    Painter_.setRenderHint(QPainter::Antialiasing, false);
    Painter_.setPen(LinePen(PenColor_, LineWidth_));
}

void TPainterCanvas::MoveTo(int X, int Y) {
    Pen_ = QPoint(X, Y);
}

void TPainterCanvas::LineTo(int X, int Y) {
    if (Pen.Color != PenColor_) {
        PenColor_ = Pen.Color;
        Painter_.setPen(LinePen(PenColor_, LineWidth_));
    }
    // Through the pixel centres, as on the bitmap.
    const QPointF Half(0.5, 0.5);
    Painter_.drawLine(QPointF(Pen_) + Half, QPointF(X, Y) + Half);
    Pen_ = QPoint(X, Y);
}

void TPainterCanvas::FillRect(const kernel::TRect& R) {
    Painter_.fillRect(QRect(QPoint(R.Left, R.Top), QPoint(R.Right - 1, R.Bottom - 1)),
                      QColor(ToRgb(Brush.Color)));
}

} // namespace platform
