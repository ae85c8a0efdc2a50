// A white bitmap of fixed size and the canvas that draws on it.
#pragma once

#include "wireplot/kernel/figure.h"
#include "wireplot/output/layer.h"
#include "wireplot/output/raster.h"

#include <QFont>
#include <QImage>

#include <memory>

#include <functional>

class QFontMetrics;
class QPainter;

namespace wireplot::platform {

/// Qt's 0xAARRGGBB for a kernel colour (0x00BBGGRR).
QRgb ToRgb(kernel::TColor Color);

/// The face of text in the windows and on the printed page: DejaVu Sans, or the system's sans
/// serif where it is missing, Size pixels of the device to the em.
QFont TextFont(int Size);

/// Where a text goes: its box and the start of its baseline.
struct TQtText {
    kernel::TRect Box;
    int BaselineX, BaselineY;
};
kernel::TTextSize QtTextExtent(const QFontMetrics& Metrics, std::string_view Text);
TQtText PlaceQtText(const QFontMetrics& Metrics, int X, int Y, std::string_view Text,
                    kernel::TAnchor Anchor);
/// Writes Text in Font and Color with its box placed by Anchor, the painter clipped to the box.
void DrawQtText(QPainter& Painter, const QFont& Font, int X, int Y, std::string_view Text,
                kernel::TAnchor Anchor, kernel::TColor Color);

/// A canvas on a QImage: 1-pixel lines without antialiasing, both ends drawn.
class TBitmapCanvas : public kernel::TFigureCanvas {
public:
    explicit TBitmapCanvas(QImage& Image) : Image_(Image) {}
    kernel::TRect ClipRect() const override;
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;
    /// Text through QPainter in TextFont, antialiased, cut to its box.
    void TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) override;
    /// The box of the text's advance and ink, the face's ascent plus descent high.
    kernel::TTextSize TextExtent(std::string_view Text, int Size) const override;
    /// The raster's own fill (output::TPolygonFill), so that the window and the PNG export
    /// have the same pixels: Qt's aliased fill differs on slanted edges by a pixel.
    void Polygon(std::span<const kernel::TPoint> Points) override;
    /// An output::TPixelLayer of the bitmap's size.
    std::unique_ptr<kernel::TFigureCanvas> NewLayer() const override;
    void Merge(kernel::TFigureCanvas& Layer) override;
    /// Smoothed as the PNG raster is: on an output::TSmoothLayer, put onto the image before
    /// text, when smoothing ends and by Settle.
    void SetAntialias(bool On) override;
    /// The image with what has been drawn smoothed so far mixed in, to be shown while drawing
    /// goes on; the image itself takes it only when settled, so no pixel is mixed twice.
    QImage Shown() const;
    /// Called on the first change after construction or after ChangeShown.
    std::function<void()> OnChange;
    /// Called when a white fill has covered the whole bitmap.
    std::function<void()> OnCleared;
    /// Arms OnChange again, once the change has been shown.
    void ChangeShown() { Notified_ = false; }
    /// Forgets what has been drawn smoothed and not yet settled: the image under it has been
    /// made anew, and a drawing that goes on smoothing starts from nothing.
    void ForgetSmoothed();

private:
    void NoteChange();
    /// Puts what has been drawn smoothed onto the image.
    void Settle();
    std::unique_ptr<QPainter> Painter();

    QImage& Image_;
    output::TPolygonFill Fill_;
    std::unique_ptr<output::TSmoothLayer> Smooth_; // while smoothing
    int PenX_ = 0;
    int PenY_ = 0;
    bool Notified_ = false;
};

/// A bitmap: a white QImage of W x H pixels with its canvas. On a screen with a device
/// pixel ratio, W x H are device pixels and the image carries the ratio.
class TBitmap {
public:
    TBitmap(int Width, int Height, double PixelRatio = 1.0);
    /// A bitmap of Image's pixels (shared until either is drawn on), in the canvas's format.
    explicit TBitmap(const QImage& Image);
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    int Width() const { return Image_.width(); }
    int Height() const { return Image_.height(); }
    bool IsNull() const { return Image_.isNull(); }
    const QImage& Image() const { return Image_; }
    TBitmapCanvas& Canvas() { return Canvas_; }
    /// White all over again, without telling the canvas's OnCleared; what was drawn smoothed
    /// and not yet settled is forgotten with the rest.
    void Whiten();

private:
    QImage Image_;
    TBitmapCanvas Canvas_{Image_};
};

} // namespace wireplot::platform
