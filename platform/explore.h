// A perspective view in a window of its own, turned with the mouse.
#pragma once

#include "platform/picture.h"
#include "scenes/hooks.h"
#include "scenes/views.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <atomic>
#include <functional>
#include <thread>

namespace wireplot::platform {

class TExploreWindow : public QWidget {
    Q_OBJECT
public:
    /// The view from one camera over the whole canvas, LineDone after each line of its mesh
    /// (which may throw to stop it). It holds what it draws, so that it may run on any thread.
    using TViewDrawing = std::function<void(kernel::TFigureCanvas&, const scenes::THook& LineDone)>;
    /// Makes the drawing of the view from a camera, on the window's thread, with the settings
    /// of the moment.
    using TViewScene = std::function<TViewDrawing(scenes::TCamera)>;

    /// Degrees the camera turns for a pixel of drag: across turns the azimuth (right: the
    /// view turns with the mouse, the eye the other way), down raises the eye.
    static constexpr double DegreesPerPixel = 0.5;
    /// One notch of the wheel away from the user brings the eye this much nearer.
    static constexpr double WheelStep = 0.9;
    /// The eye's distance stays within these.
    static constexpr double NearestDistance = 0.5, FarthestDistance = 1000;

    /// A window on Owner's screen, closed and destroyed with it, showing Draw from Home;
    /// Subject names the view in the title. Coarse, when given, is a lighter level of detail
    /// of a view that takes long to draw: it is drawn while the left button turns the view;
    /// once the button is let go, or the camera changes otherwise, it shows at once while
    /// Draw's picture is drawn on a thread of its own, to be shown when done.
    TExploreWindow(QWidget* Owner, const QString& Subject, scenes::TCamera Home, TViewScene Draw,
                   TViewScene Coarse = {});
    ~TExploreWindow() override;

    scenes::TCamera Camera() const { return Camera_; }
    scenes::TCamera HomeCamera() const { return Home_; }
    /// Looks from Camera: the elevation kept within -90 to 90 degrees, the azimuth within 0 to
    /// 360, the distance within its limits; the picture and the title follow.
    void SetCamera(scenes::TCamera Camera);
    /// Back to the view's own camera.
    void GoHome() { SetCamera(Home_); }
    /// The square picture, as large as the window allows, centred in it.
    TImage* Picture;

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void PlaceBeside(QWidget* Owner);
    /// Shows the camera: the title at once, the picture in the next round of the event
    /// loop, so that motion that came meanwhile is drawn once, from its last camera.
    void Show(scenes::TCamera Camera);
    /// Draws the latest camera, coarse while dragging.
    void DrawFrame();
    /// Shows the whole picture from the camera: drawn at once, or for a coarse view drawn on
    /// a thread of its own meanwhile.
    void ShowWhole();
    /// Draws the whole picture from the camera on a thread of its own, none running.
    void StartWhole();
    /// Takes the whole picture of frame Frame drawn on its thread, Image, or null when the
    /// drawing failed there.
    void WholeDrawn(const QImage& Image, unsigned Frame, const TViewDrawing& Whole);
    /// Stops the whole picture's drawing under way, if any, and waits for its thread.
    void StopWhole();

    QString Subject_;
    scenes::TCamera Home_;
    scenes::TCamera Camera_;
    TViewScene Draw_;
    TViewScene Coarse_;
    bool FrameDue_ = false; // a frame is asked for and not yet drawn
    bool Dragging_ = false;
    QPointF DragFrom_;
    scenes::TCamera DragCamera_{};
    std::thread Whole_;                   // drawing the whole picture
    std::atomic<bool> StopWhole_ = false; // asks it to stop
    unsigned Frame_ = 0;                  // the whole picture last asked for
};

} // namespace wireplot::platform
