// A white bitmap of fixed size and the canvas that draws on it.
#pragma once

#include "wireplot/kernel/canvas.h"

#include <QImage>

#include <functional>

namespace platform {

/// Qt's 0xAARRGGBB for a kernel colour (0x00BBGGRR).
QRgb ToRgb(kernel::TColor Color);

/// A canvas on a QImage: 1-pixel lines without antialiasing, both ends drawn.
class TBitmapCanvas : public kernel::TCanvas {
public:
    explicit TBitmapCanvas(QImage& Image) : Image_(Image) {}
    kernel::TRect ClipRect() const override;
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;
    /// Called on the first change after construction or after ChangeShown.
    std::function<void()> OnChange;
    /// Called when a white fill has covered the whole bitmap.
    std::function<void()> OnCleared;
    /// Arms OnChange again, once the change has been shown.
    void ChangeShown() { Notified_ = false; }

private:
    void NoteChange();

    QImage& Image_;
    int PenX_ = 0;
    int PenY_ = 0;
    bool Notified_ = false;
};

/// A bitmap: a white QImage of W x H pixels with its canvas. On a screen with a device
/// pixel ratio, W x H are device pixels and the image carries the ratio.
class TBitmap {
public:
    TBitmap(int Width, int Height, double PixelRatio = 1.0);
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    int Width() const { return Image_.width(); }
    int Height() const { return Image_.height(); }
    bool IsNull() const { return Image_.isNull(); }
    const QImage& Image() const { return Image_; }
    TBitmapCanvas& Canvas() { return Canvas_; }

private:
    QImage Image_;
    TBitmapCanvas Canvas_{Image_};
};

} // namespace platform
