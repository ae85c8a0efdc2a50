#include "platform/explore.h"

#include "platform/camera_text.h"
#include "platform/handler.h"
#include "platform/key_press.h"
#include "platform/save.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace wireplot::platform {

namespace {

constexpr int StartSide = 480;
constexpr int SmallestSide = 120;

// The picture's scene for a drawing of the view.
TScene SceneOf(TExploreWindow::TViewDrawing Drawing) {
    return [Drawing = std::move(Drawing)](kernel::TFigureCanvas& Canvas) { Drawing(Canvas, {}); };
}

// A whole picture's drawing that a newer camera has stopped.
struct TStopped {};

} // namespace

TExploreWindow::TExploreWindow(QWidget* Owner, const QString& Subject, scenes::TCamera Home,
                               TViewScene Draw, TViewScene Coarse)
    : QWidget(Owner, Qt::Window), Subject_(Subject), Home_(Home), Camera_(Home),
      Draw_(std::move(Draw)), Coarse_(std::move(Coarse)) {
    OneCommandPerPress();
    setObjectName(QStringLiteral("ExploreWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The owner's window alone decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    setMinimumSize(SmallestSide, SmallestSide);
    resize(StartSide, StartSide);
    setCursor(Qt::OpenHandCursor);
    Picture = new TImage(this, QStringLiteral("ExplorePicture"), QRect(0, 0, StartSide, StartSide));
    Picture->setToolTip(QStringLiteral("Drag to turn the view, wheel for nearer or farther, Home "
                                       "for the view's own eye, Ctrl+S to save the picture, "
                                       "Escape or Ctrl+W to close"));
    auto* HomeKey = new QShortcut(QKeySequence(Qt::Key_Home), this);
    connect(HomeKey, &QShortcut::activated, this, &TExploreWindow::GoHome);
    auto* Save = new QAction(QStringLiteral("Save Picture…"), this);
    Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // A key held down asks once.
    Save->setAutoRepeat(false);
    connect(Save, &QAction::triggered, this, [this] {
        RunHandler(this, [this] {
            // The whole picture, even while the coarse one is shown.
            const QString Path = AskSaveFileName(this, Subject_ + QStringLiteral(".png"));
            if (Path.isEmpty()) return;
            SavePicture(Path, Picture->size(), SceneOf(Draw_(Camera_)),
                        QCoreApplication::applicationName(), Subject_);
        });
    });
    addAction(Save);
    Picture->addAction(Save);
    Picture->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Escape and Ctrl+W close this view alone; Ctrl+Q is the main window's, for the program.
    auto* Close = new QShortcut(this);
    Close->setKeys({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    connect(Close, &QShortcut::activated, this, &QWidget::close);
    SetCamera(Home_);
    PlaceBeside(Owner);
}

TExploreWindow::~TExploreWindow() {
    StopWhole();
}

void TExploreWindow::PlaceBeside(QWidget* Owner) {
    if (!Owner || !Owner->isVisible()) return;
    // Beside the owner where the screen has room, else over it; each further view a step on.
    const QRect Screen = Owner->screen()->availableGeometry();
    const int Others =
        int(Owner->findChildren<TExploreWindow*>(Qt::FindDirectChildrenOnly).size()) - 1;
    const QPoint Step(24 * Others, 24 * Others);
    QPoint At = Owner->frameGeometry().topRight() + QPoint(8, 0) + Step;
    if (At.x() + width() > Screen.right()) At = Owner->geometry().topLeft() + QPoint(40, 40) + Step;
    At.setX(std::clamp(At.x(), Screen.left(), std::max(Screen.left(), Screen.right() - width())));
    At.setY(std::clamp(At.y(), Screen.top(), std::max(Screen.top(), Screen.bottom() - height())));
    move(At);
}

// The camera within its limits.
namespace {

scenes::TCamera Held(scenes::TCamera Camera, scenes::TCamera Home) {
    if (!std::isfinite(Camera.Azimuth)) Camera.Azimuth = Home.Azimuth;
    if (!std::isfinite(Camera.Elevation)) Camera.Elevation = Home.Elevation;
    if (!std::isfinite(Camera.Distance)) Camera.Distance = Home.Distance;
    Camera.Azimuth = std::fmod(Camera.Azimuth, 360.0);
    if (Camera.Azimuth < 0) Camera.Azimuth += 360.0;
    Camera.Elevation = std::clamp(Camera.Elevation, -90.0, 90.0);
    Camera.Distance = std::clamp(Camera.Distance, TExploreWindow::NearestDistance,
                                 TExploreWindow::FarthestDistance);
    return Camera;
}

} // namespace

void TExploreWindow::SetCamera(scenes::TCamera Camera) {
    Camera_ = Held(Camera, Home_);
    setWindowTitle(QStringLiteral("%1: %2").arg(Subject_, CameraText(Camera_)));
    FrameDue_ = false;
    ShowWhole();
}

void TExploreWindow::StopWhole() {
    if (!Whole_.joinable()) return;
    StopWhole_ = true;
    Whole_.join();
    StopWhole_ = false;
}

void TExploreWindow::ShowWhole() {
    StopWhole();
    if (!Coarse_) return Picture->SetScene(SceneOf(Draw_(Camera_)));
    // A view that takes long to draw: the coarse picture now, and the whole one on a thread
    // of its own, so that the window answers meanwhile and a new drag stops it.
    Picture->SetScene(SceneOf(Coarse_(Camera_)));
    StartWhole();
}

void TExploreWindow::StartWhole() {
    TViewDrawing Whole = Draw_(Camera_);
    const QSize Size = Picture->DeviceSize();
    const double Ratio = Picture->devicePixelRatioF();
    const unsigned Frame = ++Frame_;
    Whole_ = std::thread([this, Whole = std::move(Whole), Size, Ratio, Frame] {
        QImage Image;
        try {
            TBitmap Bitmap(Size.width(), Size.height(), Ratio);
            Whole(Bitmap.Canvas(), [this] {
                if (StopWhole_) throw TStopped{};
            });
            Image = Bitmap.Image();
        } catch (const TStopped&) {
            return;
        } catch (...) {
            // Drawn again on the window's thread, where the failure is reported.
        }
        QMetaObject::invokeMethod(
            this, [this, Image, Frame, Whole] { WholeDrawn(Image, Frame, Whole); },
            Qt::QueuedConnection);
    });
}

void TExploreWindow::WholeDrawn(const QImage& Image, unsigned Frame, const TViewDrawing& Whole) {
    // A newer camera, or a drag that draws its own frames.
    if (Frame != Frame_ || Dragging_) return;
    if (Whole_.joinable()) Whole_.join();
    if (Image.isNull())
        return RunHandler(this, [this, &Whole] { Picture->SetScene(SceneOf(Whole)); });
    // The picture has changed size meanwhile: drawn again at the new one.
    if (!Picture->ShowDrawn(Image, SceneOf(Whole))) ShowWhole();
}

void TExploreWindow::Show(scenes::TCamera Camera) {
    Camera_ = Held(Camera, Home_);
    setWindowTitle(QStringLiteral("%1: %2").arg(Subject_, CameraText(Camera_)));
    if (FrameDue_) return;
    FrameDue_ = true;
    QMetaObject::invokeMethod(this, &TExploreWindow::DrawFrame, Qt::QueuedConnection);
}

void TExploreWindow::DrawFrame() {
    if (!FrameDue_) return;
    FrameDue_ = false;
    if (!Dragging_) return ShowWhole();
    Picture->SetScene(SceneOf((Coarse_ ? Coarse_ : Draw_)(Camera_)));
}

void TExploreWindow::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) return QWidget::mousePressEvent(Event);
    Dragging_ = true;
    StopWhole();
    DragFrom_ = Event->globalPosition();
    DragCamera_ = Camera_;
    setCursor(Qt::ClosedHandCursor);
}

void TExploreWindow::mouseMoveEvent(QMouseEvent* Event) {
    if (!Dragging_) return QWidget::mouseMoveEvent(Event);
    const QPointF Moved = Event->globalPosition() - DragFrom_;
    Show({DragCamera_.Azimuth - Moved.x() * DegreesPerPixel,
          DragCamera_.Elevation + Moved.y() * DegreesPerPixel, Camera_.Distance});
}

void TExploreWindow::mouseReleaseEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton || !Dragging_) return QWidget::mouseReleaseEvent(Event);
    Dragging_ = false;
    setCursor(Qt::OpenHandCursor);
    // The full picture of where the drag ended.
    SetCamera(Camera_);
}

void TExploreWindow::wheelEvent(QWheelEvent* Event) {
    const double Notches = Event->angleDelta().y() / 120.0;
    if (Notches == 0) return QWidget::wheelEvent(Event);
    SetCamera(
        {Camera_.Azimuth, Camera_.Elevation, Camera_.Distance * std::pow(WheelStep, Notches)});
}

void TExploreWindow::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    const int Side = std::min(width(), height());
    const QRect Place((width() - Side) / 2, (height() - Side) / 2, Side, Side);
    if (Place == Picture->geometry()) return;
    // A view that takes long to draw follows the new size with its coarse picture; the
    // whole one is drawn again at that size on its thread.
    if (Coarse_) {
        StopWhole();
        Picture->SetScene(SceneOf(Coarse_(Camera_)));
    }
    Picture->setGeometry(Place);
    if (Coarse_ && !Dragging_) StartWhole();
}

} // namespace wireplot::platform
