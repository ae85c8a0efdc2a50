/*
 * Keeps a widget's picture as an offscreen bitmap together with the scene function that can draw
 * it again. Drawing goes to the bitmap's canvas, whose change callback schedules a repaint, and
 * the paint handler then copies the bitmap to the screen. A new size or pixel ratio leads to a
 * rebuild, which replays the scene on a bitmap that fits. While a TDrawing lives, rebuilds are
 * only noted, and the end of the last one queues the rebuild. Mouse and tool tip events are turned
 * into picture coordinates and handed to optional callbacks.
 */
#include "platform/picture.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace wireplot::platform {

TImage::TImage(QWidget* Parent, const QString& Name, QRect Geometry, bool Center)
    : QWidget(Parent), Center_(Center) {
    setObjectName(Name);
    setGeometry(Geometry);
    // Qt no longer erases the background before a paint, so paintEvent must cover the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TImage::~TImage() = default;

QSize TImage::DeviceSize() const {
    const double Ratio = devicePixelRatioF();
    // Rounded to the nearest pixel: a width of 101 at ratio 1.5 gives 152. SetBitmap rounds the
    // same way, so a bitmap made at the widget's size passes the size test in Rebuild.
    return {int(std::lround(width() * Ratio)), int(std::lround(height() * Ratio))};
}

void TImage::SetBitmap(int Width, int Height) {
    const double Ratio = devicePixelRatioF();
    Bitmap_ = std::make_unique<TBitmap>(int(std::lround(Width * Ratio)),
                                        int(std::lround(Height * Ratio)), Ratio);
    Bitmap_->Canvas().OnChange = [this] { update(); };
    Bitmap_->Canvas().OnCleared = [this] { Cleared(); };
    // The old scene does not belong to the new white bitmap; if kept, the next resize would bring
    // it back.
    Scene_ = {};
    update();
}

TBitmap& TImage::Bitmap() {
    if (!Bitmap_) SetBitmap(width(), height());
    return *Bitmap_;
}

void TImage::SetScene(TScene Scene) {
    Scene_ = std::move(Scene);
    Rebuild(true);
}

void TImage::Cleared() {
    Scene_ = {};
}

void TImage::Rebuild(bool Force) {
    if (Drawings_ > 0) {
        Pending_ = true;
        // A forced request must survive later unforced ones, because the queued call that ends the
        // wait passes no Force.
        Forced_ = Forced_ || Force;
        return;
    }
    Force = Force || Forced_;
    Pending_ = Forced_ = false;
    const double Ratio = devicePixelRatioF();
    if (!Force && Bitmap_ && Bitmap_->Image().size() == DeviceSize() &&
        Bitmap_->Image().devicePixelRatio() == Ratio)
        return;
    const QSize Size = DeviceSize();
    if (Bitmap_ && Bitmap_->Image().size() == Size &&
        Bitmap_->Image().devicePixelRatio() == Ratio) {
        // Same size: the bitmap is whitened and drawn again, not made anew, as a view that
        // turns with the mouse does many times a second.
        Bitmap_->Whiten();
        if (Scene_ && !Bitmap_->IsNull()) Scene_(Bitmap_->Canvas());
        update();
        return;
    }
    auto Fresh = std::make_unique<TBitmap>(Size.width(), Size.height(), Ratio);
    if (Bitmap_) {
        Fresh->Canvas().Pen = Bitmap_->Canvas().Pen;
        Fresh->Canvas().Brush = Bitmap_->Canvas().Brush;
    }
    // The scene runs before Install connects the callbacks, so clearing the fresh canvas here
    // cannot empty Scene_.
    if (Scene_ && !Fresh->IsNull()) Scene_(Fresh->Canvas());
    Install(std::move(Fresh));
}

void TImage::Install(std::unique_ptr<TBitmap> Fresh) {
    Fresh->Canvas().OnChange = [this] { update(); };
    Fresh->Canvas().OnCleared = [this] { Cleared(); };
    Bitmap_ = std::move(Fresh);
    update();
}

bool TImage::ShowDrawn(const QImage& Image, TScene Scene) {
    // Tested before anything is moved or replaced, so a refusal leaves the picture and its scene
    // as they were.
    if (Drawings_ > 0 || Image.isNull() || Image.size() != DeviceSize() ||
        Image.devicePixelRatio() != devicePixelRatioF())
        return false;
    Scene_ = std::move(Scene);
    auto Fresh = std::make_unique<TBitmap>(Image);
    if (Bitmap_) {
        Fresh->Canvas().Pen = Bitmap_->Canvas().Pen;
        Fresh->Canvas().Brush = Bitmap_->Canvas().Brush;
    }
    Install(std::move(Fresh));
    return true;
}

TImage::TDrawing::TDrawing(TImage* Picture, TScene Scene)
    : Picture_(Picture), Scene_(std::move(Scene)) {
    // A count rather than a flag, since drawings may nest; Picture must outlive this object.
    if (Picture_) ++Picture_->Drawings_;
}

TImage::TDrawing::~TDrawing() {
    if (!Picture_) return;
    --Picture_->Drawings_;
    // Restores the scene even if the canvas was cleared during the drawing, and does so before the
    // queued rebuild needs it. Of nested drawings the outermost ends last, so its scene stays.
    Picture_->Scene_ = std::move(Scene_);
    // Out of the running handler: the drawing that waited may be nested in another.
    if (Picture_->Drawings_ == 0 && Picture_->Pending_)
        QMetaObject::invokeMethod(
            Picture_, [Picture = Picture_] { Picture->Rebuild(); }, Qt::QueuedConnection);
}

bool TImage::event(QEvent* Event) {
    switch (Event->type()) {
    case QEvent::ToolTip:
        if (ToolTipAt && width() > 0 && height() > 0) {
            const auto* Help = static_cast<QHelpEvent*>(Event);
            // Widget y grows downwards, hence the subtraction: y 50 in a height of 200 gives 0.75.
            const QString Text = ToolTipAt(double(Help->pos().x()) / width(),
                                           1.0 - double(Help->pos().y()) / height());
            if (Text.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(Help->globalPos(), Text, this);
            return true;
        }
        break;
    case QEvent::ScreenChangeInternal:
        // Another screen may have another pixel ratio.
        if (Bitmap_) Rebuild();
        break;
    default:
        break;
    }
    return QWidget::event(Event);
}

void TImage::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    if (Bitmap_) Rebuild();
}

void TImage::mouseDoubleClickEvent(QMouseEvent* Event) {
    if (!DoubleClicked || width() <= 0 || height() <= 0) {
        QWidget::mouseDoubleClickEvent(Event);
        return;
    }
    const QPointF At = Event->position();
    DoubleClicked(At.x() / width(), 1.0 - At.y() / height());
}

void TImage::mousePressEvent(QMouseEvent* Event) {
    if (!Dragged || Event->button() != Qt::LeftButton) return QWidget::mousePressEvent(Event);
    Pressed_ = Event->position().toPoint();
}

void TImage::mouseMoveEvent(QMouseEvent* Event) {
    if (!Dragged || !Pressed_) return QWidget::mouseMoveEvent(Event);
    // The offset counts from the press, not from the previous move: pressed at x 10, moves to 15
    // and 20 report 5 and 10.
    Dragged(Event->position().toPoint() - *Pressed_, false);
}

void TImage::mouseReleaseEvent(QMouseEvent* Event) {
    if (!Dragged || !Pressed_ || Event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(Event);
    const QPoint Moved = Event->position().toPoint() - *Pressed_;
    // The drag is over before the callback runs, so events handled inside it do not continue it.
    Pressed_.reset();
    // A click that moved nothing turns nothing.
    if (!Moved.isNull()) Dragged(Moved, true);
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    Painter.fillRect(rect(), palette().window());
    if (!Bitmap_) return;
    // What a drawing under way has drawn smoothed shows as far as it has come.
    const QImage Image = Bitmap_->Canvas().Shown();
    const QSize Shown = Image.deviceIndependentSize().toSize();
    if (Pending_) {
        // The bitmap of the old size until the drawing under way ends.
        Painter.drawImage(rect(), Image);
    } else {
        QPoint At(0, 0);
        // At ratio 1 a bitmap 200 wide in a widget of 400 starts at 100; a wider one gets a
        // negative offset and is cut on both sides.
        if (Center_) At = QPoint((width() - Shown.width()) / 2, (height() - Shown.height()) / 2);
        Painter.drawImage(At, Image);
    }
    Bitmap_->Canvas().ChangeShown();
}

} // namespace wireplot::platform
