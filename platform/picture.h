// A picture area that shows a bitmap and can be repainted at once.
#pragma once

#include "platform/bitmap.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace wireplot::platform {

/// What a picture shows, drawn again on a fresh white canvas of any size.
using TScene = std::function<void(kernel::TFigureCanvas&)>;

class TImage : public QWidget {
    Q_OBJECT
public:
    /// A picture at Geometry in Parent, named Name; Center shows a smaller bitmap centred.
    TImage(QWidget* Parent, const QString& Name, QRect Geometry, bool Center = false);
    ~TImage() override;

    /// Gives the picture a new white bitmap of the given size, as what it shows. The size is
    /// in the picture's own pixels; the bitmap has that size times the screen's pixel ratio.
    void SetBitmap(int Width, int Height);
    /// The bitmap shown; a white one of the picture's size is made on first use.
    TBitmap& Bitmap();
    /// The canvas of the bitmap; drawing on it has the picture repainted by the event loop.
    kernel::TFigureCanvas& Canvas() { return Bitmap().Canvas(); }
    /// True when Canvas is this picture's canvas.
    bool Owns(const kernel::TCanvas& Canvas) const {
        return Bitmap_ && &Bitmap_->Canvas() == &Canvas;
    }
    /// Paints the picture on the screen now, without waiting for the event loop.
    void RepaintNow() { repaint(); }

    /// Shows Scene from now on: drawn at once on a white bitmap, and again whenever the
    /// picture's size or pixel ratio changes.
    void SetScene(TScene Scene);
    /// Shows Image, Scene drawn elsewhere (on another thread, say), and Scene from then on;
    /// false, and nothing changed, for an image of another size or pixel ratio than the
    /// bitmap's would have, or while a drawing on the picture is under way.
    bool ShowDrawn(const QImage& Image, TScene Scene);
    /// The bitmap's size in device pixels for the picture's size and pixel ratio.
    QSize DeviceSize() const;
    /// What the picture shows: the scene of the last drawing on it, empty once cleared.
    const TScene& Scene() const { return Scene_; }

    /// While one lives, a drawing of Scene on the picture's canvas is under way: a new size
    /// waits for its end, so that no picture mixes two sizes. Afterwards the picture shows
    /// Scene. A null picture makes it do nothing.
    class TDrawing {
    public:
        TDrawing(TImage* Picture, TScene Scene);
        ~TDrawing();
        TDrawing(const TDrawing&) = delete;
        TDrawing& operator=(const TDrawing&) = delete;

    private:
        TImage* Picture_;
        TScene Scene_;
    };

    /// The text of the tool tip at a point given in fractions of the picture, y upwards.
    std::function<QString(double X, double Y)> ToolTipAt;
    /// Runs on a double click at a point given in fractions of the picture, y upwards.
    std::function<void(double X, double Y)> DoubleClicked;
    /// Runs while the left button drags across the picture, with how far the mouse has moved
    /// since it was pressed, in the picture's pixels; Done on the release.
    std::function<void(QPoint Moved, bool Done)> Dragged;

protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    /// Shows Fresh from now on.
    void Install(std::unique_ptr<TBitmap> Fresh);
    /// A fresh bitmap at the picture's size and ratio with its scene drawn, when either has
    /// changed or Force; while a drawing is under way, once it ends.
    void Rebuild(bool Force = false);
    void Cleared();

    std::unique_ptr<TBitmap> Bitmap_;
    bool Center_;
    TScene Scene_;                  // empty: a white picture
    int Drawings_ = 0;              // drawings under way on the canvas
    bool Pending_ = false;          // a new bitmap waits for the drawings to end
    bool Forced_ = false;           // the one waiting is due whatever its size
    std::optional<QPoint> Pressed_; // where a drag began
};

} // namespace wireplot::platform
