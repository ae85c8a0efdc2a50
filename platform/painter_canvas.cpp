/*
 * Draws a figure's lines, text, polygons and rectangles through a QPainter that the caller owns
 * and must keep alive. Lines run from a stored position that MoveTo sets and LineTo advances.
 * PenColor_ mirrors the colour of the painter's pen, so that LineTo builds a new pen only on a
 * change; whatever else alters the pen must put it back.
 */
#include "platform/painter_canvas.h"

#include "platform/bitmap.h"

#include <QFontMetrics>
#include <QPolygon>

namespace wireplot::platform {

namespace {

QPen LinePen(kernel::TColor Color, double Width) {
    return QPen(QColor(ToRgb(Color)), Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

TPainterCanvas::TPainterCanvas(QPainter& Painter, QSize Size, double LineWidth, double TextScale)
    : Painter_(Painter), Size_(Size), LineWidth_(LineWidth), TextScale_(TextScale),
      PenColor_(Pen.Color) {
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

void TPainterCanvas::TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor,
                             int Size) {
    if (Size < 1 || Text.empty()) return;
    // A pen left changed by the text would go unnoticed by LineTo, which compares only PenColor_.
    Painter_.save();
    DrawQtText(Painter_, TextFont(Size), X, Y, Text, Anchor, Pen.Color);
    Painter_.restore();
}

kernel::TTextSize TPainterCanvas::TextExtent(std::string_view Text, int Size) const {
    if (Size < 1) return {};
    return QtTextExtent(QFontMetrics(TextFont(Size), Painter_.device()), Text);
}

void TPainterCanvas::Polygon(std::span<const kernel::TPoint> Points) {
    if (Points.size() < 3) return;
    QPolygon Corners(static_cast<qsizetype>(Points.size()));
    for (std::size_t i = 0; i < Points.size(); ++i)
        Corners[static_cast<qsizetype>(i)] = QPoint(Points[i].X, Points[i].Y);
    // No outline, which would widen the shape by part of the line width.
    Painter_.setPen(Qt::NoPen);
    Painter_.setBrush(QColor(ToRgb(Brush.Color)));
    Painter_.drawPolygon(Corners, Qt::WindingFill);
    Painter_.setBrush(Qt::NoBrush);
    Painter_.setPen(LinePen(PenColor_, LineWidth_));
}

void TPainterCanvas::FillRect(const kernel::TRect& R) {
    // QRect includes both corners, so Right and Bottom are exclusive: Left 2 and Right 5 fill
    // columns 2 to 4.
    Painter_.fillRect(QRect(QPoint(R.Left, R.Top), QPoint(R.Right - 1, R.Bottom - 1)),
                      QColor(ToRgb(Brush.Color)));
}

} // namespace wireplot::platform
