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

#include <memory>

namespace crestoma {

TSurface* Surface = nullptr;
bool DrawingOnScreen = false;

namespace {

scenes::TSurfaceSource& Shown() {
    static scenes::TSurfaceSource Source;
    return Source;
}

QString Title() {
    return QString::fromStdString(SurfaceTitle(Shown()));
}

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
               &TSurface::PrintDialogClick);
    SetFirstFocus(DrawButton);
    Image->ToolTipAt = [](double X, double Y) {
        const int View = scenes::SurfaceViewAt(X, Y);
        if (View < 0) return QString();
        return QStringLiteral("Perspective view from %1\nDouble-click to turn it")
            .arg(platform::CameraText(scenes::SurfaceViews[std::size_t(View)].Camera));
    };
    Image->DoubleClicked = [this](double X, double Y) {
        platform::RunHandler(this, [&] { OpenView(scenes::SurfaceViewAt(X, Y)); });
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
}

void TSurface::ClearButtonClick() {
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
    platform::RunNested(PrintButton, platform::TRepeat::Wait, [this] {
        const platform::TBusyCursor Busy(PrintButton);
        platform::TPrinter& Printer = platform::Printer();
        Printer.SetOrientation(platform::TPrinter::TOrientation::Landscape);
        platform::TPrintJob Job(Printer, Title(), PrintFile);
        DrawSurface(Job.Canvas());
        Job.End();
    });
}

void TSurface::SavePictureClick() {
    platform::SavePictureAs(this, *Image, QStringLiteral("CRESTOMA"), Title());
}

void TSurface::PrintDialogClick() {
    platform::PrintWithDialog(this, Title(),
                              [](kernel::TFigureCanvas& Canvas) { DrawSurface(Canvas); });
}

platform::TExploreWindow* TSurface::OpenView(int View) {
    if (View < 0) return nullptr;
    // The heights the picture shows, computed once and shared by the windows of its views.
    if (!ViewHeights) ViewHeights = Shown().Heights();
    const scenes::TSurfaceView& V = scenes::SurfaceViews[std::size_t(View)];
    auto* Window = new platform::TExploreWindow(
        this, QStringLiteral("%1, view %2").arg(Title()).arg(View + 1), V.Camera,
        [Heights = ViewHeights, Color = V.Color](kernel::TFigureCanvas& Canvas,
                                                 scenes::TCamera Camera) {
            scenes::DrawSurfaceView(Canvas, Camera, *Heights, Color);
        });
    Window->show();
    return Window;
}

void ShowSurface(scenes::TSurfaceSource Source) {
    Shown() = std::move(Source);
}

const scenes::TSurfaceSource& ShownSurface() {
    return Shown();
}

void RefreshPicture() {
    if (DrawingOnScreen && Surface) Surface->Image->RepaintNow();
}

namespace {

void SurfaceScene(kernel::TFigureCanvas& Canvas) {
    Shown().Draw(Canvas);
}

} // namespace

void DrawSurface(kernel::TFigureCanvas& Canvas) {
    // On the picture's canvas: a resize while the heights are computed waits for the end.
    platform::TImage* Picture = Surface && Surface->Image->Owns(Canvas) ? Surface->Image : nullptr;
    const platform::TImage::TDrawing OnPicture(Picture, SurfaceScene);
    // A copy: the surface drawn stays alive whatever a message handled meanwhile does.
    const scenes::TSurfaceSource Source = Shown();
    Source.Draw(Canvas, {RefreshPicture, platform::ProcessMessages});
}

} // namespace crestoma
