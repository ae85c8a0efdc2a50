#include "platform/explore.h"

#include "platform/camera_text.h"
#include "platform/handler.h"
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

namespace platform {

namespace {

constexpr int StartSide = 480;
constexpr int SmallestSide = 120;

} // namespace

TExploreWindow::TExploreWindow(QWidget* Owner, const QString& Subject, scenes::TCamera Home,
                               TViewScene Draw)
    : QWidget(Owner, Qt::Window), Subject_(Subject), Home_(Home), Camera_(Home),
      Draw_(std::move(Draw)) {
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
    connect(Save, &QAction::triggered, this, [this] {
        RunHandler(this, [this] {
            SavePictureAs(this, *Picture, QCoreApplication::applicationName(), Subject_);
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

void TExploreWindow::SetCamera(scenes::TCamera Camera) {
    if (!std::isfinite(Camera.Azimuth)) Camera.Azimuth = Home_.Azimuth;
    if (!std::isfinite(Camera.Elevation)) Camera.Elevation = Home_.Elevation;
    if (!std::isfinite(Camera.Distance)) Camera.Distance = Home_.Distance;
    Camera.Azimuth = std::fmod(Camera.Azimuth, 360.0);
    if (Camera.Azimuth < 0) Camera.Azimuth += 360.0;
    Camera.Elevation = std::clamp(Camera.Elevation, -90.0, 90.0);
    Camera.Distance = std::clamp(Camera.Distance, NearestDistance, FarthestDistance);
    Camera_ = Camera;
    setWindowTitle(QStringLiteral("%1: %2").arg(Subject_, CameraText(Camera_)));
    Picture->SetScene(
        [Draw = Draw_, Camera](kernel::TFigureCanvas& Canvas) { Draw(Canvas, Camera); });
}

void TExploreWindow::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) return QWidget::mousePressEvent(Event);
    Dragging_ = true;
    DragFrom_ = Event->globalPosition();
    DragCamera_ = Camera_;
    setCursor(Qt::ClosedHandCursor);
}

void TExploreWindow::mouseMoveEvent(QMouseEvent* Event) {
    if (!Dragging_) return QWidget::mouseMoveEvent(Event);
    const QPointF Moved = Event->globalPosition() - DragFrom_;
    SetCamera({DragCamera_.Azimuth - Moved.x() * DegreesPerPixel,
               DragCamera_.Elevation + Moved.y() * DegreesPerPixel, Camera_.Distance});
}

void TExploreWindow::mouseReleaseEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton || !Dragging_) return QWidget::mouseReleaseEvent(Event);
    Dragging_ = false;
    setCursor(Qt::OpenHandCursor);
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
    Picture->setGeometry((width() - Side) / 2, (height() - Side) / 2, Side, Side);
}

} // namespace platform
