#include "orbivant/drawsph.h"

#include "platform/handler.h"
#include "platform/nesting.h"
#include "platform/printer.h"
#include "scenes/spheres.h"

namespace orbivant {

TDrawDemo* DrawDemo = nullptr;
std::uint8_t DrawTarget = 0;

TDrawDemo::TDrawDemo(QWidget* Parent)
    : TForm(QStringLiteral("DrawDemo"), QStringLiteral("DrawDemo"), QRect(39, 87, 747, 456), 14,
            Parent) {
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
    setTabOrder(ExitButton, ClearButton);
    setTabOrder(ClearButton, DrawButton);
    setTabOrder(DrawButton, PrintButton);

    FormCreate();
}

TDrawDemo::~TDrawDemo() {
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
        DrawSpheres(DrawDemo->ImageBig->Canvas(), 0);
        DrawSpheres(DrawDemo->ImageSmall->Canvas(), 1);
    });
}

void TDrawDemo::ClearButtonClick() {
    ImageBig->Canvas().FillRect({0, 0, ImageBig->width(), ImageBig->height()});
    ImageSmall->Canvas().FillRect({0, 0, ImageSmall->width(), ImageSmall->height()});
}

void TDrawDemo::PrintButtonClick() {
    platform::RunNested(PrintButton, platform::TRepeat::Wait, [this] {
        const platform::TBusyCursor Busy(PrintButton);
        platform::TPrinter& Printer = platform::Printer();
        Printer.SetOrientation(platform::TPrinter::TOrientation::Landscape);
        platform::TPrintJob Job(Printer, QStringLiteral("Spheres"), PrintFile);
        DrawSpheres(Job.Canvas(), 2);
        Job.End();
    });
}

void RefreshPicture() {
    if (!DrawDemo) return;
    if (DrawTarget == 0) DrawDemo->ImageBig->RepaintNow();
    if (DrawTarget == 1) DrawDemo->ImageSmall->RepaintNow();
}

void DrawSpheres(kernel::TCanvas& Canvas, std::uint8_t Target) {
    DrawTarget = Target;
    scenes::DrawSpheres(Canvas, RefreshPicture);
}

} // namespace orbivant
