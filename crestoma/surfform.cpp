#include "crestoma/surfform.h"

#include "platform/handler.h"
#include "platform/nesting.h"
#include "platform/printer.h"
#include "platform/pump.h"
#include "scenes/surface.h"

namespace crestoma {

TSurface* Surface = nullptr;
bool DrawingOnScreen = false;

namespace {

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
    : TForm(QStringLiteral("Surface"), QStringLiteral("3D Surface"), QRect(298, 52, 479, 515), 13,
            Parent) {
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
    Image->Canvas().FillRect({0, 0, Image->width(), Image->height()});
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
        platform::TPrintJob Job(Printer, QStringLiteral("3D Surface"), PrintFile);
        DrawSurface(Job.Canvas());
        Job.End();
    });
}

void RefreshPicture() {
    if (DrawingOnScreen && Surface) Surface->Image->RepaintNow();
}

void DrawSurface(kernel::TCanvas& Canvas) {
    scenes::DrawSurface(Canvas, {RefreshPicture, platform::ProcessMessages});
}

} // namespace crestoma
