#include "platform/picture.h"

#include <QPainter>

namespace platform {

TImage::TImage(QWidget* Parent, const QString& Name, QRect Geometry, bool Center)
    : QWidget(Parent), Center_(Center) {
    setObjectName(Name);
    setGeometry(Geometry);
    setFixedSize(Geometry.size());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TImage::~TImage() = default;

void TImage::SetBitmap(int Width, int Height) {
    Bitmap_ = std::make_unique<TBitmap>(Width, Height);
    Bitmap_->Canvas().OnChange = [this] { update(); };
    update();
}

TBitmap& TImage::Bitmap() {
    if (!Bitmap_) SetBitmap(width(), height());
    return *Bitmap_;
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    Painter.fillRect(rect(), palette().window());
    if (!Bitmap_) return;
    QPoint At(0, 0);
    if (Center_) At = QPoint((width() - Bitmap_->Width()) / 2, (height() - Bitmap_->Height()) / 2);
    Painter.drawImage(At, Bitmap_->Image());
    Bitmap_->Canvas().ChangeShown();
}

} // namespace platform
