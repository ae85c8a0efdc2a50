#include "crestoma/surfform.h"

#include "crestoma/program.h"
#include "platform/camera_text.h"
#include "platform/handler.h"
#include "platform/nesting.h"
#include "platform/print_dialog.h"
#include "platform/printer.h"
#include "platform/pump.h"
#include "platform/save.h"
#include "scenes/surface.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace wireplot::crestoma {

TSurface* Surface = nullptr;
bool DrawingOnScreen = false;

namespace {

plot::TSurfaceSource& Shown() {
    static plot::TSurfaceSource Source;
    return Source;
}

scenes::TSurfaceStyle& Style() {
    static scenes::TSurfaceStyle Style;
    return Style;
}

QString Title() {
    return QString::fromStdString(plot::DocumentName(Shown(), Style()));
}

// The drawings of the window's picture. Each that begins, or begins again, takes the next
// generation; one that finds a newer generation after letting messages through has had its
// picture drawn whole by a Draw nested meanwhile, and stops there instead of drawing its old
// settings over it.
int LatestDrawing = 0;
// Drawings of the picture under way, nested ones included.
int PictureDrawings = 0;
// The settings changed, or the picture was blanked, while the picture was drawn and no Draw
// could run inside the drawing: the drawing under way begins again, on white.
bool StartOver = false;

// Why a drawing of the picture stops at the messages it let through.
struct TSuperseded {};
struct TStartOver {};

// Draw's flag goes back to false however the drawing ends, an error included.
class TDrawingOnScreen {
public:
    TDrawingOnScreen() { DrawingOnScreen = true; }
    ~TDrawingOnScreen() { DrawingOnScreen = false; }
    TDrawingOnScreen(const TDrawingOnScreen&) = delete;
    TDrawingOnScreen& operator=(const TDrawingOnScreen&) = delete;
};

} // namespace

TSurface::TSurface(QWidget* Parent)
    : TForm(QStringLiteral("Surface"), Title(), QRect(298, 52, 479, 515), 13, Parent) {
    Surface = this;
    DrawButton = AddButton(QStringLiteral("DrawButton"), QStringLiteral("Draw"),
                           QRect(34, 8, 89, 33), &TSurface::DrawButtonClick);
    ClearButton = AddButton(QStringLiteral("ClearButton"), QStringLiteral("Clear"),
                            QRect(138, 8, 89, 33), &TSurface::ClearButtonClick);
    ExitButton = AddButton(QStringLiteral("ExitButton"), QStringLiteral("Exit"),
                           QRect(346, 8, 89, 33), &TSurface::ExitButtonClick);
    Image = new platform::TImage(this, QStringLiteral("Image"), QRect(32, 64, 400, 400));
    PrintButton = AddButton(QStringLiteral("PrintButton"), QStringLiteral("Print"),
                            QRect(242, 8, 89, 33), &TSurface::PrintButtonClick);
    setTabOrder(DrawButton, ClearButton);
    setTabOrder(ClearButton, ExitButton);
    setTabOrder(ExitButton, PrintButton);
    GiveKeys(DrawButton, {QKeySequence(Qt::CTRL | Qt::Key_D)},
             QStringLiteral("Draws the surface in four views"));
    GiveKeys(ClearButton, {QKeySequence(Qt::Key_Delete)}, QStringLiteral("Blanks the picture"));
    GiveKeys(PrintButton, {QKeySequence(Qt::CTRL | Qt::Key_P)},
             QStringLiteral("Prints the four views on the default printer; Print… "
                            "(Ctrl+Shift+P) chooses the printer"));
    GiveKeys(ExitButton, {QKeySequence(Qt::CTRL | Qt::Key_Q)}, QStringLiteral("Ends the program"));
    AddCommand(QStringLiteral("Save Picture…"), QKeySequence(Qt::CTRL | Qt::Key_S),
               &TSurface::SavePictureClick);
    AddCommand(QStringLiteral("Print…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
               &TSurface::PrintDialogClick, platform::TKind::Printing);
    // The style's switches, as the options' table declares them.
    for (const plot::TStyleOption& Option : plot::StyleOptions()) {
        const plot::TWindowSwitch& Switch = plot::WindowSwitch(Option);
        if (Option.Toggle.empty() || !Switch.IsOn) continue;
        QAction* Action = AddCommand(
            QString::fromUtf8(Option.Toggle.data(), qsizetype(Option.Toggle.size())),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key(Qt::Key_A + (Option.ToggleKey - 'A'))),
            [this, &Option, &Switch] {
                Switch.Turn(Style(), SwitchAction(Option.Name)->isChecked());
                if (Switch.Relayout)
                    Afresh();
                else
                    Redraw();
            });
        Action->setCheckable(true);
        Action->setChecked(Switch.IsOn(Style()));
        Switches.emplace_back(Option.Name, Action);
    }
    SetFirstFocus(DrawButton);
    Image->ToolTipAt = [](double X, double Y) {
        if (Style().View)
            return QStringLiteral("Perspective view from %1\nDrag to turn it; double-click to "
                                  "open it in a window of its own")
                .arg(platform::CameraText(*Style().View));
        const int View = scenes::SurfaceViewAt(X, Y);
        if (View < 0) return QString();
        return QStringLiteral("Perspective view from %1\nDouble-click to turn it")
            .arg(platform::CameraText(scenes::SurfaceViews[std::size_t(View)].Camera));
    };
    Image->Dragged = [this](QPoint Moved, bool Done) {
        platform::RunHandler(this, [&] { Turn(Moved, Done); });
    };
    Image->DoubleClicked = [this](double X, double Y) {
        platform::RunHandler(this,
                             [&] { OpenView(Style().View ? 0 : scenes::SurfaceViewAt(X, Y)); });
    };

    FormCreate();
}

TSurface::~TSurface() {
    if (Surface == this) Surface = nullptr;
}

void TSurface::ExitButtonClick() {
    close();
}

void TSurface::FormCreate() {
    DrawingOnScreen = false;
    Surface->Image->SetBitmap(Surface->Image->width(), Surface->Image->height());
    // A surface of the user's own is what the window was opened for: it is drawn at once,
    // once the window shows. The built-in one waits for Draw.
    if (!Shown().BuiltIn())
        QTimer::singleShot(0, this, [Window = QPointer<TSurface>(this)] {
            if (Window && Window->isVisible()) Window->DrawButtonClick();
        });
}

void TSurface::ClearButtonClick() {
    if (PictureDrawings > 0 && !Shown().BuiltIn()) {
        // Part of a user's surface may be drawn already, some of it smoothed and not yet put
        // on the pixels: the drawing under way begins again on white, whole.
        StartOver = true;
        Image->Bitmap().Whiten();
        Image->update();
        return;
    }
    // White whatever a drawing left in the brush, such as the colour bar's last band.
    Image->Canvas().Brush.Color = kernel::clWhite;
    Image->Canvas().FillRect(Image->Canvas().ClipRect());
}

void TSurface::DrawButtonClick() {
    // Every Draw under way is still computing its heights when a click is handled, so it
    // draws the whole picture afterwards: a repeat would draw the same.
    platform::RunNested(DrawButton, platform::TRepeat::Drop, [this] {
        const TDrawingOnScreen OnScreen;
        const platform::TBusyCursor Busy(DrawButton);
        DrawSurface(Surface->Image->Canvas());
    });
}

void TSurface::PrintButtonClick() {
    PrintPage(PrintButton, Title(), [](kernel::TFigureCanvas& Canvas) { DrawSurface(Canvas); });
}

void TSurface::SavePictureClick() {
    platform::SavePictureAs(this, *Image, QStringLiteral("CRESTOMA"), Title());
}

void TSurface::PrintDialogClick() {
    platform::PrintWithDialog(this, Title(),
                              [](kernel::TFigureCanvas& Canvas) { DrawSurface(Canvas); });
}

void TSurface::PrepareViewHeights() {
    // The heights the picture shows, computed once and shared by the windows of its views.
    if (!ViewHeights) {
        ViewHeights = Shown().Fitted();
        // While a view of a large grid is turned, every k-th line, hidden lines and axes
        // included: the pace of the mouse.
        input::THeightGrid Coarse = scenes::Decimated(ViewHeights->Grid);
        if (Coarse.Columns < ViewHeights->Grid.Columns || Coarse.Rows < ViewHeights->Grid.Rows)
            CoarseHeights = std::make_shared<const scenes::TFittedSurface>(
                scenes::TFittedSurface{std::move(Coarse), ViewHeights->Box});
    }
}

void TSurface::Turn(QPoint Moved, bool Done) {
    // The four views each turn in a window of their own.
    if (!Style().View) return;
    if (!TurnedFrom) TurnedFrom = *Style().View;
    scenes::TCamera Camera = *TurnedFrom;
    Camera.Azimuth = std::fmod(Camera.Azimuth - Moved.x() * DegreesPerPixel, 360.0);
    if (Camera.Azimuth < 0) Camera.Azimuth += 360.0;
    Camera.Elevation = std::clamp(Camera.Elevation + Moved.y() * DegreesPerPixel, -90.0, 90.0);
    Style().View = Camera;
    if (Done) {
        TurnedFrom.reset();
        Afresh();
        return;
    }
    // A drawing under way of the camera before begins again once the mouse rests.
    if (PictureDrawings > 0) StartOver = true;
    // While the mouse moves, every k-th line of a large grid: the pace of the mouse.
    PrepareViewHeights();
    const scenes::TFittedSurface& Heights = CoarseHeights ? *CoarseHeights : *ViewHeights;
    ClearButtonClick();
    // Unsmoothed, at the pace of the mouse; the picture on release is smoothed.
    scenes::TSurfaceStyle Moving = Style();
    Moving.Antialias = false;
    scenes::DrawSurfacePicture(Image->Canvas(), Heights.Grid, Heights.Box, Moving);
    Image->RepaintNow();
}

platform::TExploreWindow* TSurface::OpenView(int View) {
    if (View < 0) return nullptr;
    PrepareViewHeights();
    const scenes::TSurfaceView& V = scenes::SurfaceViews[std::size_t(View)];
    const scenes::TCamera Home = Style().View ? *Style().View : V.Camera;
    const kernel::TColor Colour = Style().View ? Style().ViewColour : V.Color;
    // The window draws in the style of the moment: the switches of the menu reach it.
    // The coarse picture, shown while the mouse moves, is not smoothed: the pace of the mouse.
    const auto Scene = [Colour](std::shared_ptr<const scenes::TFittedSurface> Heights,
                                bool Whole) -> platform::TExploreWindow::TViewScene {
        if (!Heights) return {};
        return [Heights = std::move(Heights), Colour, Whole](scenes::TCamera Camera) {
            scenes::TSurfaceStyle OneView = Style();
            OneView.View = Camera;
            OneView.ViewColour = Colour;
            OneView.Antialias = OneView.Antialias && Whole;
            return [Heights, OneView](kernel::TFigureCanvas& Canvas, const scenes::THook& Line) {
                scenes::DrawSurfacePicture(Canvas, Heights->Grid, Heights->Box, OneView, Line);
            };
        };
    };
    auto* Window =
        new platform::TExploreWindow(this, QStringLiteral("%1, view %2").arg(Title()).arg(View + 1),
                                     Home, Scene(ViewHeights, true), Scene(CoarseHeights, false));
    Window->show();
    return Window;
}

QAction* TSurface::SwitchAction(std::string_view Name) const {
    for (const auto& [Option, Action] : Switches)
        if (Option == Name) return Action;
    return nullptr;
}

void TSurface::Redraw() {
    for (auto* View : findChildren<platform::TExploreWindow*>(Qt::FindDirectChildrenOnly))
        View->SetCamera(View->Camera());
    Afresh();
}

void TSurface::Afresh() {
    // A Draw that cannot run inside the drawing under way is dropped as a repeat: that
    // drawing must take the new settings itself.
    if (PictureDrawings > 0) StartOver = true;
    ClearButtonClick();
    DrawButtonClick();
}

void ShowSurface(plot::TSurfaceSource Source, scenes::TSurfaceStyle Style) {
    Shown() = std::move(Source);
    crestoma::Style() = std::move(Style);
}

void ShowPicture(const plot::TPicture& Picture) {
    const plot::TPicture::TData& Data = plot::Data(Picture);
    ShowSurface(Data.Surface->Source, Data.Style);
}

const scenes::TSurfaceStyle& ShownStyle() {
    return Style();
}

const plot::TSurfaceSource& ShownSurface() {
    return Shown();
}

void RefreshPicture() {
    if (DrawingOnScreen && Surface) Surface->Image->RepaintNow();
}

namespace {

void SurfaceScene(kernel::TFigureCanvas& Canvas) {
    plot::DrawPicture(Canvas, Shown(), Style());
}

// Ends a drawing of the window's picture once the window has been closed.
struct TWindowClosed {};

// Counts a drawing of the window's picture while it lives.
class TPictureDrawing {
public:
    explicit TPictureDrawing(bool OnPicture) : OnPicture_(OnPicture) {
        if (OnPicture_) ++PictureDrawings;
    }
    ~TPictureDrawing() {
        if (OnPicture_) --PictureDrawings;
    }
    TPictureDrawing(const TPictureDrawing&) = delete;
    TPictureDrawing& operator=(const TPictureDrawing&) = delete;

private:
    bool OnPicture_;
};

// How often a drawing of a user's surface lets the window answer: well within a fifth of a
// second, the longest a click or a key may wait.
constexpr int AnswerEveryMs = 40;

} // namespace

void DrawSurface(kernel::TFigureCanvas& Canvas) {
    // On the picture's canvas: a resize while the heights are computed waits for the end.
    platform::TImage* Picture = Surface && Surface->Image->Owns(Canvas) ? Surface->Image : nullptr;
    const platform::TImage::TDrawing OnPicture(Picture, SurfaceScene);
    const TPictureDrawing Counted(Picture != nullptr);
    int Mine = 0;
    const auto Begin = [&] {
        if (!Picture) return;
        Mine = ++LatestDrawing;
        StartOver = false;
    };
    // After the messages a drawing of the picture let through.
    const auto Handled = [&] {
        if (!Picture) return;
        if (LatestDrawing != Mine) throw TSuperseded{};
        if (StartOver) throw TStartOver{};
    };
    Begin();
    for (;;) {
        // A copy: the surface drawn stays alive whatever a message handled meanwhile does;
        // the settings are those of the moment the drawing begins, again if it begins again.
        const plot::TSurfaceSource Source = Shown();
        const scenes::TSurfaceStyle Drawn = Style();
        try {
            if (Source.BuiltIn()) {
                // Drawn over what the picture shows: a Draw twice is a Draw once.
                plot::DrawPicture(Canvas, Source, Drawn, {RefreshPicture, [&] {
                                                              platform::ProcessMessages();
                                                              Handled();
                                                          }});
                return;
            }
            // Smoothed edges mix with what lies under them: a user's surface is drawn on
            // white, whatever the picture showed.
            if (Picture) {
                Picture->Bitmap().Whiten();
                Picture->update();
            }
            // A user's grid may take seconds to draw: between its lines the picture is shown
            // and the window answers a few times a second instead of after each line.
            const QPointer<TSurface> Window = Surface;
            QElapsedTimer Since;
            Since.start();
            const auto Answer = [&] {
                if (Since.elapsed() < AnswerEveryMs) return;
                RefreshPicture();
                platform::ProcessMessages();
                Since.restart();
                // Exit was chosen: nobody is left to see the rest of the picture.
                if (Picture && (!Window || !Window->isVisible())) throw TWindowClosed{};
                Handled();
            };
            plot::DrawPicture(Canvas, Source, Drawn, {Answer, Answer});
            return;
        } catch (const TWindowClosed&) {
            return;
        } catch (const TSuperseded&) {
            // The nested Draw's picture stays.
            return;
        } catch (const TStartOver&) {
            Begin();
        }
    }
}

} // namespace wireplot::crestoma
