// A picture area that shows a bitmap and can be repainted at once.
#pragma once

#include "platform/bitmap.h"

#include <QWidget>

#include <memory>

namespace platform {

class TImage : public QWidget {
    Q_OBJECT
public:
    /// A picture of fixed size at (Left, Top) in Parent; Center shows a smaller bitmap centred.
    TImage(QWidget* Parent, const QString& Name, QRect Geometry, bool Center = false);
    ~TImage() override;

    /// Gives the picture a new white bitmap of the given size, as what it shows.
    void SetBitmap(int Width, int Height);
    /// The bitmap shown; a white one of the picture's size is made on first use.
    TBitmap& Bitmap();
    /// The canvas of the bitmap; drawing on it has the picture repainted by the event loop.
    kernel::TCanvas& Canvas() { return Bitmap().Canvas(); }
    /// Paints the picture on the screen now, without waiting for the event loop.
    void RepaintNow() { repaint(); }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    std::unique_ptr<TBitmap> Bitmap_;
    bool Center_;
};

} // namespace platform
