/*
 * Turns the canvas's drawing calls into pixels of a 32-bit QImage. Lines, fills, polygons and
 * merged layers take one of two paths: straight into the image's memory or, while Smooth_ exists,
 * into that layer, whose strokes reach the image only through Settle. Text is drawn on the image
 * itself, so it settles the layer first. The pen position is kept by the canvas and the layer
 * alike, and drawing on either path reports through NoteChange.
 */
#include "platform/bitmap.h"

#include "wireplot/output/layer.h"
#include "wireplot/output/line_raster.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace wireplot::platform {

// Red and blue trade places and qRgb sets the alpha to 255: 0x000000FF, a full red, becomes
// 0xFFFF0000.
QRgb ToRgb(kernel::TColor Color) {
    const kernel::TRgb Rgb = kernel::RgbOf(Color);
    return qRgb(Rgb.R, Rgb.G, Rgb.B);
}

QFont TextFont(int Size) {
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setStyleHint(QFont::SansSerif);
    Font.setPixelSize(std::clamp(Size, 1, kernel::MaxTextSize));
    return Font;
}

namespace {

QString ToQString(std::string_view Text) {
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

// The box around the pen's start on the baseline: the advance and the ink, ascent over
// descent.
struct TExtent {
    int Left, Right, Ascent, Descent;
};

// The ink can reach past the advance on either side, as slanted letters do. With an advance of 7
// and ink starting at -2, 10 wide, Left is -2 and Right is max(7, 8) = 8. Left + width is used
// because QRect::right() is one less.
TExtent ExtentOf(const QFontMetrics& Metrics, const QString& Text) {
    const QRect Ink = Metrics.boundingRect(Text);
    const int Advance = Metrics.horizontalAdvance(Text);
    TExtent E{0, Advance, Metrics.ascent(), Metrics.descent()};
    if (!Ink.isEmpty()) {
        E.Left = std::min(E.Left, Ink.left());
        E.Right = std::max(E.Right, Ink.left() + Ink.width());
    }
    return E;
}

} // namespace

kernel::TTextSize QtTextExtent(const QFontMetrics& Metrics, std::string_view Text) {
    if (Text.empty()) return {};
    const TExtent E = ExtentOf(Metrics, ToQString(Text));
    return {E.Right - E.Left, E.Ascent + E.Descent};
}

// The pen starts at the box's left edge less E.Left, so ink hanging out to the left stays inside:
// with Left = -2 the baseline begins 2 pixels into the box.
TQtText PlaceQtText(const QFontMetrics& Metrics, int X, int Y, std::string_view Text,
                    kernel::TAnchor Anchor) {
    const TExtent E = ExtentOf(Metrics, ToQString(Text));
    const kernel::TRect Box =
        kernel::TextBox(X, Y, {E.Right - E.Left, E.Ascent + E.Descent}, Anchor);
    return {Box, Box.Left - E.Left, Box.Top + E.Ascent};
}

void DrawQtText(QPainter& Painter, const QFont& Font, int X, int Y, std::string_view Text,
                kernel::TAnchor Anchor, kernel::TColor Color) {
    if (Text.empty()) return;
    // The font must be set before the metrics are read, since fontMetrics() describes the
    // painter's current font.
    Painter.setFont(Font);
    const TQtText Placed = PlaceQtText(Painter.fontMetrics(), X, Y, Text, Anchor);
    const kernel::TRect& B = Placed.Box;
    Painter.setClipRect(QRect(B.Left, B.Top, B.Right - B.Left, B.Bottom - B.Top));
    Painter.setPen(QColor(ToRgb(Color)));
    Painter.drawText(QPoint(Placed.BaselineX, Placed.BaselineY), ToQString(Text));
}

kernel::TRect TBitmapCanvas::ClipRect() const {
    return {0, 0, Image_.width(), Image_.height()};
}

// The position is kept here even while smoothing, so that it is still right once the layer is
// gone.
void TBitmapCanvas::MoveTo(int X, int Y) {
    PenX_ = X;
    PenY_ = Y;
    if (Smooth_) Smooth_->MoveTo(X, Y);
}

// When the size does not fit a smooth layer, the request is passed over and drawing stays on the
// plain path. Asking again for the current state changes nothing.
void TBitmapCanvas::SetAntialias(bool On) {
    if (On && !Smooth_ && output::TSmoothLayer::Fits(Image_.width(), Image_.height())) {
        Smooth_ = std::make_unique<output::TSmoothLayer>(Image_.width(), Image_.height());
        Smooth_->MoveTo(PenX_, PenY_);
    } else if (!On && Smooth_) {
        // Pending strokes live only in the layer, so they must reach the image before it is
        // dropped.
        Settle();
        Smooth_.reset();
    }
}

namespace {

// Mixes Smooth onto Image's pixels, settling it or only showing it.
template <class TMix> void MixOnto(QImage& Image, TMix&& Mix) {
    // bits() detaches an image that shares its pixels, so it is called once, before any pixel is
    // touched, and the pointer serves every read and write of the mix.
    uchar* const Bits = Image.bits();
    const qsizetype Stride = Image.bytesPerLine();
    const auto At = [&](int X, int Y) -> QRgb& {
        return reinterpret_cast<QRgb*>(Bits + Y * Stride)[X];
    };
    Mix(
        [&](int X, int Y) {
            const QRgb C = At(X, Y);
            // The way back from ToRgb: 0xFF102030 is read as 0x00302010.
            return kernel::TColor(qRed(C)) | kernel::TColor(qGreen(C)) << 8 |
                   kernel::TColor(qBlue(C)) << 16;
        },
        [&](int X, int Y, kernel::TColor Colour) { At(X, Y) = ToRgb(Colour); });
}

} // namespace

void TBitmapCanvas::ForgetSmoothed() {
    if (!Smooth_ || !Smooth_->Pending()) return;
    // A new layer is the way to drop the strokes; it starts without a pen position, so the canvas
    // hands its own over.
    Smooth_ = std::make_unique<output::TSmoothLayer>(Image_.width(), Image_.height());
    Smooth_->MoveTo(PenX_, PenY_);
}

void TBitmapCanvas::Settle() {
    if (!Smooth_ || !Smooth_->Pending() || Image_.isNull()) return;
    MixOnto(Image_, [&](auto&& Get, auto&& Set) { Smooth_->Settle(Get, Set); });
    NoteChange();
}

QImage TBitmapCanvas::Shown() const {
    if (!Smooth_ || !Smooth_->Pending() || Image_.isNull()) return Image_;
    // A deep copy takes the mix, and Mix rather than Settle is called, so the strokes stay pending
    // for the real image.
    QImage Copy = Image_.copy();
    MixOnto(Copy, [&](auto&& Get, auto&& Set) { Smooth_->Mix(Get, Set); });
    return Copy;
}

void TBitmapCanvas::LineTo(int X, int Y) {
    if (Smooth_) {
        PenX_ = X;
        PenY_ = Y;
        // Pen is a plain member that callers may change between lines, so the layer is given it
        // anew for each one.
        Smooth_->Pen = Pen;
        Smooth_->LineTo(X, Y);
        return NoteChange();
    }
    const QRgb Colour = ToRgb(Pen.Color);
    // An image without pixels has no memory to point at; the rasterizer is given the same width
    // and height to keep its pixels within.
    uchar* const Bits = Image_.width() > 0 && Image_.height() > 0 ? Image_.bits() : nullptr;
    const qsizetype Stride = Image_.bytesPerLine();
    output::RasterizeLine(PenX_, PenY_, X, Y, Image_.width(), Image_.height(), [&](int x, int y) {
        reinterpret_cast<QRgb*>(Bits + y * Stride)[x] = Colour;
    });
    PenX_ = X;
    PenY_ = Y;
    NoteChange();
}

void TBitmapCanvas::FillRect(const kernel::TRect& R) {
    if (Smooth_) {
        Smooth_->Brush = Brush;
        Smooth_->FillRect(R);
        return NoteChange();
    }
    const int Left = std::max(R.Left, 0), Top = std::max(R.Top, 0);
    const int Right = std::min(R.Right, Image_.width()),
              Bottom = std::min(R.Bottom, Image_.height());
    const QRgb Colour = ToRgb(Brush.Color);
    // A rectangle wholly outside leaves nothing to fill: on a width of 100, one from 120 to 150
    // gives Left 120, Right 100 and a count of 0.
    for (int y = Top; y < Bottom; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(Image_.scanLine(y)) + Left, std::max(Right - Left, 0),
                    Colour);
    // The test uses the clipped edges, so a rectangle larger than the bitmap counts as covering
    // it; the colour's top byte is ignored.
    if (Left == 0 && Top == 0 && Right == Image_.width() && Bottom == Image_.height() &&
        (Brush.Color & 0xFFFFFF) == kernel::clWhite && OnCleared)
        OnCleared();
    NoteChange();
}

// A painter in the bitmap's own pixels: the image's pixel ratio would scale them.
std::unique_ptr<QPainter> TBitmapCanvas::Painter() {
    auto P = std::make_unique<QPainter>(&Image_);
    const double Ratio = Image_.devicePixelRatio();
    // At a ratio of 2 Qt would double the coordinates; scaling by 0.5 undoes that, so x = 100
    // lands on pixel 100.
    P->setWorldTransform(QTransform::fromScale(1 / Ratio, 1 / Ratio));
    return P;
}

void TBitmapCanvas::TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) {
    if (Size < 1 || Text.empty() || Image_.isNull()) return;
    // Settled first, so that the text lies over the lines drawn before it.
    Settle();
    {
        // The painter ends with this block, before OnChange can run and look at the image.
        const auto P = Painter();
        P->setRenderHint(QPainter::TextAntialiasing, true);
        DrawQtText(*P, TextFont(Size), X, Y, Text, Anchor, Pen.Color);
    }
    NoteChange();
}

kernel::TTextSize TBitmapCanvas::TextExtent(std::string_view Text, int Size) const {
    if (Size < 1) return {};
    return QtTextExtent(QFontMetrics(TextFont(Size)), Text);
}

void TBitmapCanvas::Polygon(std::span<const kernel::TPoint> Points) {
    if (Smooth_) {
        Smooth_->Brush = Brush;
        Smooth_->Polygon(Points);
        return NoteChange();
    }
    if (Points.size() < 3 || Image_.isNull()) return;
    const QRgb Colour = ToRgb(Brush.Color);
    // Right is exclusive: a span from 3 to 7 colours pixels 3 to 6.
    Fill_.Spans(Points, Image_.width(), Image_.height(), [&](int Y, int Left, int Right) {
        QRgb* Row = reinterpret_cast<QRgb*>(Image_.scanLine(Y));
        std::fill(Row + Left, Row + Right, Colour);
    });
    NoteChange();
}

// Notified_ is set before the call, so drawing from inside OnChange does not call it again, while
// a ChangeShown made there still holds. Without a listener it stays false, and one attached later
// hears the next change.
void TBitmapCanvas::NoteChange() {
    if (Notified_ || !OnChange) return;
    Notified_ = true;
    OnChange();
}

TBitmap::TBitmap(int Width, int Height, double PixelRatio)
    : Image_(Width, Height, QImage::Format_RGB32) {
    if (!Image_.isNull()) Image_.fill(Qt::white);
    Image_.setDevicePixelRatio(PixelRatio);
}

// The canvas writes whole QRgb values into rows, so any other pixel format has to be converted
// first.
TBitmap::TBitmap(const QImage& Image) : Image_(Image.convertToFormat(QImage::Format_RGB32)) {}

void TBitmap::Whiten() {
    if (!Image_.isNull()) Image_.fill(Qt::white);
    // Otherwise strokes from before the whitening would be mixed onto the white page later.
    Canvas_.ForgetSmoothed();
}

// The kind of layer follows the smoothing in force, and Merge expects that same kind, so smoothing
// should not be switched between the two calls.
std::unique_ptr<kernel::TFigureCanvas> TBitmapCanvas::NewLayer() const {
    if (Smooth_) return Smooth_->NewLayer();
    return std::make_unique<output::TPixelLayer>(Image_.width(), Image_.height());
}

void TBitmapCanvas::Merge(kernel::TFigureCanvas& Drawn) {
    if (Smooth_) {
        Smooth_->Merge(Drawn);
        PenX_ = Smooth_->PenAt().X;
        PenY_ = Smooth_->PenAt().Y;
        return NoteChange();
    }
    const auto& Layer = dynamic_cast<const output::TPixelLayer&>(Drawn);
    // The pixels below are written at the layer's own coordinates without a bounds check, so the
    // sizes must agree.
    if (!Layer.SizeOf(Image_.width(), Image_.height()))
        throw std::invalid_argument("a layer of another size");
    if (Image_.isNull()) return;
    uchar* const Bits = Image_.bits();
    const qsizetype Stride = Image_.bytesPerLine();
    Layer.ForEachPixel([&](int X, int Y, kernel::TColor Color) {
        reinterpret_cast<QRgb*>(Bits + Y * Stride)[X] = ToRgb(Color);
    });
    // The pen moves to where the layer's drawing ended, as if it had been drawn here directly.
    PenX_ = Layer.PenAt().X;
    PenY_ = Layer.PenAt().Y;
    NoteChange();
}

} // namespace wireplot::platform
