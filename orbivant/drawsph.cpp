/*
 * Shows nine views of a cube and a sphere in a large and a small picture, and lets the user clear,
 * save, print or open them. Draw and both print commands go through DrawSpheres, which stores the
 * target number in DrawTarget and passes RefreshPicture to the scene as a hook. The hook reads
 * that number back to choose which picture to repaint. These free functions reach the window
 * through the global DrawDemo and do without it when it is null.
 */
#include "orbivant/drawsph.h"

#include "platform/camera_text.h"
#include "platform/handler.h"
#include "platform/nesting.h"
#include "platform/print_dialog.h"
#include "platform/printer.h"
#include "platform/save.h"
#include "scenes/spheres.h"
#include "wireplot/plot/picture.h"

namespace wireplot::orbivant {

TDrawDemo* DrawDemo = nullptr;
std::uint8_t DrawTarget = 0;

namespace {

// What the tool tip over a view says.
QString ViewName(int View) {
    // Tested before the cast to size_t, which would turn -1 into a huge index.
    if (View < 0) return {};
    const scenes::TSphereView& V = scenes::SphereViews[std::size_t(View)];
    if (V.Projection == kernel::kPerspective)
        return QStringLiteral("Perspective view from %1\nDouble-click to turn it")
            .arg(platform::CameraText(V.Camera));
    // The remainder keeps the index inside this array: 1 gives "xz", and 4 would give it again.
    const char* Planes[] = {"xy", "xz", "yz"};
    return QStringLiteral("Parallel view onto the %1 plane")
        .arg(QLatin1String(Planes[V.Projection % 3]));
}

} // namespace

TDrawDemo::TDrawDemo(QWidget* Parent)
    : TForm(QStringLiteral("DrawDemo"), QStringLiteral("DrawDemo"), QRect(39, 87, 747, 456), 14,
            Parent) {
    // FormCreate, called at the end of this constructor, reaches the pictures through this
    // pointer, so it must be set by then.
    DrawDemo = this;
    ImageBig =
        new platform::TImage(this, QStringLiteral("ImageBig"), QRect(53, 54, 360, 360), true);
    ImageSmall =
        new platform::TImage(this, QStringLiteral("ImageSmall"), QRect(464, 120, 224, 224));
    ExitButton = AddButton(QStringLiteral("ExitButton"), QStringLiteral("Exit"),
                           QRect(537, 11, 96, 33), &TDrawDemo::ExitButtonClick);
    ClearButton = AddButton(QStringLiteral("ClearButton"), QStringLiteral("Clear"),
                            QRect(214, 11, 96, 33), &TDrawDemo::ClearButtonClick);
    DrawButton = AddButton(QStringLiteral("DrawButton"), QStringLiteral("Draw Spheres"),
                           QRect(53, 11, 100, 33), &TDrawDemo::DrawButtonClick);
    PrintButton = AddButton(QStringLiteral("PrintButton"), QStringLiteral("Print Spheres"),
                            QRect(376, 11, 96, 33), &TDrawDemo::PrintButtonClick);
    // Each call puts its second button after its first, so the three pairs chain into Exit, Clear,
    // Draw, Print.
    setTabOrder(ExitButton, ClearButton);
    setTabOrder(ClearButton, DrawButton);
    setTabOrder(DrawButton, PrintButton);
    GiveKeys(DrawButton, {QKeySequence(Qt::CTRL | Qt::Key_D)},
             QStringLiteral("Draws the nine views in both pictures"));
    GiveKeys(ClearButton, {QKeySequence(Qt::Key_Delete)}, QStringLiteral("Blanks both pictures"));
    GiveKeys(PrintButton, {QKeySequence(Qt::CTRL | Qt::Key_P)},
             QStringLiteral("Prints the nine views on the default printer; Print… "
                            "(Ctrl+Shift+P) chooses the printer"));
    GiveKeys(ExitButton, {QKeySequence(Qt::CTRL | Qt::Key_Q)}, QStringLiteral("Ends the program"));
    AddCommand(QStringLiteral("Save Picture…"), QKeySequence(Qt::CTRL | Qt::Key_S),
               &TDrawDemo::SavePictureClick);
    AddCommand(QStringLiteral("Print…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
               &TDrawDemo::PrintDialogClick, platform::TKind::Printing);
    SetFirstFocus(DrawButton);
    // Both pictures use the same lookup, with no scaling here for their different sizes.
    for (platform::TImage* Picture : {ImageBig, ImageSmall}) {
        Picture->ToolTipAt = [](double X, double Y) {
            return ViewName(scenes::SphereViewAt(X, Y));
        };
        Picture->DoubleClicked = [this](double X, double Y) {
            platform::RunHandler(this, [&] { OpenView(scenes::SphereViewAt(X, Y)); });
        };
    }

    FormCreate();
}

TDrawDemo::~TDrawDemo() {
    // A window created later has put itself in the global, and destroying this one must not clear
    // that pointer.
    if (DrawDemo == this) DrawDemo = nullptr;
}

void TDrawDemo::FormCreate() {
    DrawDemo->ImageBig->SetBitmap(DrawDemo->ImageBig->width(), DrawDemo->ImageBig->height());
    DrawDemo->ImageSmall->SetBitmap(DrawDemo->ImageSmall->width(), DrawDemo->ImageSmall->height());
}

void TDrawDemo::ExitButtonClick() {
    close();
}

void TDrawDemo::DrawButtonClick() {
    // A Draw handles no messages while it draws: one under way when a click is handled
    // cannot be, so a repeat always runs.
    platform::RunNested(DrawButton, platform::TRepeat::Wait, [this] {
        const platform::TBusyCursor Busy(DrawButton);
        // The number must match the canvas: with 0 and 1 swapped, one picture would be drawn on
        // while the other was repainted.
        DrawSpheres(DrawDemo->ImageBig->Canvas(), 0);
        DrawSpheres(DrawDemo->ImageSmall->Canvas(), 1);
    });
}

void TDrawDemo::ClearButtonClick() {
    ImageBig->Canvas().FillRect(ImageBig->Canvas().ClipRect());
    ImageSmall->Canvas().FillRect(ImageSmall->Canvas().ClipRect());
}

void TDrawDemo::PrintButtonClick() {
    // Target 2 matches neither test in RefreshPicture, so the hook repaints nothing while the page
    // is drawn.
    PrintPage(PrintButton, QStringLiteral("Spheres"),
              [](kernel::TFigureCanvas& Canvas) { DrawSpheres(Canvas, 2); });
}

void TDrawDemo::SavePictureClick() {
    platform::SavePictureAs(this, *ImageBig, QStringLiteral("ORBIVANT"), QStringLiteral("Spheres"));
}

void TDrawDemo::PrintDialogClick() {
    platform::PrintWithDialog(this, QStringLiteral("Spheres"),
                              [](kernel::TFigureCanvas& Canvas) { DrawSpheres(Canvas, 2); });
}

platform::TExploreWindow* TDrawDemo::OpenView(int View) {
    // The sign is tested first because the table is indexed right after it; a parallel view gives
    // null as well.
    if (View < 0 || scenes::SphereViews[std::size_t(View)].Projection != kernel::kPerspective)
        return nullptr;
    auto* Window = new platform::TExploreWindow(
        this, QStringLiteral("Spheres, view %1").arg(View + 1),
        scenes::SphereViews[std::size_t(View)].Camera, [](scenes::TCamera Camera) {
            // The camera is captured by value because the returned function outlives this call's
            // parameter. The hook is left unused, so the view is drawn without repaints in
            // between.
            return [Camera](kernel::TFigureCanvas& Canvas, const scenes::THook&) {
                scenes::DrawSphereView(Canvas, Camera);
            };
        });
    Window->show();
    return Window;
}

void RefreshPicture() {
    if (!DrawDemo) return;
    if (DrawTarget == 0) DrawDemo->ImageBig->RepaintNow();
    if (DrawTarget == 1) DrawDemo->ImageSmall->RepaintNow();
}

namespace {

// The picture whose canvas this is, if any: a drawing there is what the picture shows.
platform::TImage* PictureOf(const kernel::TCanvas& Canvas) {
    // Null is a normal result: a printer page belongs to neither picture.
    if (!DrawDemo) return nullptr;
    if (DrawDemo->ImageBig->Owns(Canvas)) return DrawDemo->ImageBig;
    if (DrawDemo->ImageSmall->Owns(Canvas)) return DrawDemo->ImageSmall;
    return nullptr;
}

// The same scene as in DrawSpheres but without the refresh hook, so running it neither repaints a
// picture nor changes DrawTarget.
void SpheresScene(kernel::TFigureCanvas& Canvas) {
    plot::TPicture::Spheres().Draw(Canvas);
}

} // namespace

void DrawSpheres(kernel::TFigureCanvas& Canvas, std::uint8_t Target) {
    // Set before drawing starts, since the hook reads it during the drawing: a 0 left from an
    // earlier call would repaint the large picture while a page prints.
    DrawTarget = Target;
    // A named object, so that it lasts until the drawing below has ended; an unnamed one would be
    // gone before it began.
    const platform::TImage::TDrawing OnPicture(PictureOf(Canvas), SpheresScene);
    plot::TPicture::Spheres().Draw(Canvas, {RefreshPicture, {}});
}

} // namespace wireplot::orbivant
