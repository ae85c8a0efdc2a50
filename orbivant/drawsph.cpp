#include "orbivant/drawsph.h"

#include "kernel/pantograph.h"
#include "kernel/viewing.h"
#include "platform/handler.h"
#include "platform/nesting.h"
#include "platform/printer.h"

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
        platform::TPrintJob Job(Printer, QStringLiteral("Spheres"));
        DrawSpheres(Job.Canvas(), 2);
        Job.End();
    });
}

void RefreshPicture() {
    if (!DrawDemo) return;
    if (DrawTarget == 0) DrawDemo->ImageBig->RepaintNow();
    if (DrawTarget == 1) DrawDemo->ImageSmall->RepaintNow();
}

namespace {

struct TPerspectiveView {
    double XMin, XMax, YMin, YMax;
    double Azimuth, Elevation;
};

struct TParallelView {
    double XMin, XMax, YMin, YMax;
    std::uint8_t Projection;
};

// Bottom row, then middle row, each from left to right.
constexpr TPerspectiveView PerspectiveViews[] = {
    {0, 0.33, 0, 0.33, 30, 45},       {0.33, 0.67, 0, 0.33, 45, 45},
    {0.67, 1.0, 0, 0.33, 60, 45},     {0, 0.33, 0.33, 0.67, 30, 60},
    {0.33, 0.67, 0.33, 0.67, 60, 60}, {0.67, 1.0, 0.33, 0.67, 30, 90},
};

// The top row: onto the xy, xz and yz planes.
constexpr TParallelView ParallelViews[] = {
    {0, 0.33, 0.67, 1.0, 0},
    {0.33, 0.67, 0.67, 1.0, 1},
    {0.67, 1.0, 0.67, 1.0, 2},
};

} // namespace

void DrawSpheres(kernel::TCanvas& Canvas, std::uint8_t Target) {
    using namespace kernel;
    DrawTarget = Target;
    TPantoGraph Plotter(Canvas);

    const auto MoveTo3 = [&](double a, double b, double c) { Plotter.MoveTo(Vec3(a, b, c)); };
    const auto DrawTo3 = [&](double a, double b, double c) { Plotter.DrawTo(Vec3(a, b, c)); };

    const auto DrawCube = [&] {
        Canvas.Pen.Color = clRed;
        Plotter.SetCoordSystem(0);
        MoveTo3(1, 1, 1);
        DrawTo3(-1, 1, 1);
        DrawTo3(-1, -1, 1);
        DrawTo3(1, -1, 1);
        DrawTo3(1, 1, 1);
        DrawTo3(1, 1, -1);
        DrawTo3(-1, 1, -1);
        DrawTo3(-1, -1, -1);
        DrawTo3(1, -1, -1);
        DrawTo3(1, 1, -1);
        MoveTo3(-1, 1, -1);
        DrawTo3(-1, 1, 1);
        MoveTo3(-1, -1, 1);
        DrawTo3(-1, -1, -1);
        MoveTo3(1, -1, -1);
        DrawTo3(1, -1, 1);
        RefreshPicture();
    };

    const auto DrawSphere = [&] {
        const double r = 1.0;
        Plotter.SetCoordSystem(1);
        Canvas.Pen.Color = clFuchsia;
        for (int i = 1; i <= 9; ++i) {
            const double Phi = DegToRad(i * 18.0);
            MoveTo3(r, 0, Phi);
            for (int j = 1; j <= 40; ++j)
                DrawTo3(r, DegToRad(j * 9.0), Phi);
            RefreshPicture();
        }
        Canvas.Pen.Color = clBlue;
        for (int j = 1; j <= 25; ++j) {
            const double Theta = DegToRad(j * 14.4);
            MoveTo3(r, Theta, 0);
            for (int i = 1; i <= 20; ++i)
                DrawTo3(r, Theta, DegToRad(i * 9.0));
            RefreshPicture();
        }
    };

    for (const TPerspectiveView& View : PerspectiveViews) {
        Plotter.SetView(View.XMin, View.XMax, View.YMin, View.YMax);
        const double Azimuth = DegToRad(View.Azimuth);
        const double Elevation = DegToRad(View.Elevation);
        const TMatrix M = ViewingMatrix(1, Azimuth, Elevation, 12, 10, 10, 30);
        Plotter.SetTransform(M);
        DrawCube();
        DrawSphere();
    }
    for (const TParallelView& View : ParallelViews) {
        Plotter.SetWindow(-1.25, 1.25, -1.25, 1.25);
        Plotter.SetView(View.XMin, View.XMax, View.YMin, View.YMax);
        Plotter.SetProjection(View.Projection);
        Plotter.SetClipping(0);
        Plotter.ClearTransform(1);
        DrawCube();
        DrawSphere();
    }
}

} // namespace orbivant
