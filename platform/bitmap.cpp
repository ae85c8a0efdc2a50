#include "platform/bitmap.h"

#include "wireplot/output/line_raster.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

QRgb ToRgb(kernel::TColor Color) {
    const kernel::TRgb Rgb = kernel::RgbOf(Color);
    return qRgb(Rgb.R, Rgb.G, Rgb.B);
}

kernel::TRect TBitmapCanvas::ClipRect() const {
    return {0, 0, Image_.width(), Image_.height()};
}

void TBitmapCanvas::MoveTo(int X, int Y) {
    PenX_ = X;
    PenY_ = Y;
}

void TBitmapCanvas::LineTo(int X, int Y) {
    const QRgb Colour = ToRgb(Pen.Color);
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
    const int Left = std::max(R.Left, 0), Top = std::max(R.Top, 0);
    const int Right = std::min(R.Right, Image_.width()),
              Bottom = std::min(R.Bottom, Image_.height());
    const QRgb Colour = ToRgb(Brush.Color);
    for (int y = Top; y < Bottom; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(Image_.scanLine(y)) + Left, std::max(Right - Left, 0),
                    Colour);
    if (Left == 0 && Top == 0 && Right == Image_.width() && Bottom == Image_.height() &&
        (Brush.Color & 0xFFFFFF) == kernel::clWhite && OnCleared)
        OnCleared();
    NoteChange();
}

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

} // namespace platform
