#include "crestoma/surfform.h"

#include "kernel/pantograph.h"
#include "kernel/viewing.h"
#include "platform/handler.h"
#include "platform/nesting.h"
#include "platform/printer.h"
#include "platform/pump.h"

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
        platform::TPrintJob Job(Printer, QStringLiteral("3D Surface"));
        DrawSurface(Job.Canvas());
        Job.End();
    });
}

void RefreshPicture() {
    if (DrawingOnScreen && Surface) Surface->Image->RepaintNow();
}

namespace {

struct TView {
    kernel::TColor Color;
    double XMin, XMax, YMin, YMax;
    double Elevation, Distance;
};

// Upper right, upper left, lower left, lower right; all from azimuth 45 degrees.
constexpr TView Views[] = {
    {kernel::clRed, 0.5, 1.0, 0.5, 1.0, 30.0, 15.0},
    {kernel::clGreen, 0.0, 0.5, 0.5, 1.0, 30.0, 5.0},
    {kernel::clBlue, 0.0, 0.5, 0.0, 0.5, 0.0, 15.0},
    {kernel::clPurple, 0.5, 1.0, 0.0, 0.5, 90.0, 15.0},
};

constexpr double First = -2.0;

// From the index, never by adding steps up: no rounding error accumulates along a line.
double GridCoordinate(int Index, double Step) {
    return Index * Step + First;
}

// 82 lines: constant x, then constant y; the picture is refreshed after each.
void DrawMesh(kernel::TPantoGraph& Plotter, const THeights& Heights) {
    const auto Point = [&Heights](int i, int j) {
        return kernel::Vec3(GridCoordinate(i, 0.1), GridCoordinate(j, 0.1), Heights[i][j]);
    };
    for (int i = 0; i < GridPoints; ++i) {
        for (int j = 0; j < GridPoints; ++j) {
            if (j == 0)
                Plotter.MoveTo(Point(i, j));
            else
                Plotter.DrawTo(Point(i, j));
        }
        RefreshPicture();
    }
    for (int j = 0; j < GridPoints; ++j) {
        for (int i = 0; i < GridPoints; ++i) {
            if (i == 0)
                Plotter.MoveTo(Point(i, j));
            else
                Plotter.DrawTo(Point(i, j));
        }
        RefreshPicture();
    }
}

} // namespace

void ComputeHeights(THeights& Heights, const std::function<void()>& Pump) {
    const double StepX = 0.1;
    const double StepY = 0.1;
    for (int j = GridPoints - 1; j >= 0; --j) {
        const double y = GridCoordinate(j, StepY);
        const double y2 = y * y;
        for (int i = 0; i < GridPoints; ++i) {
            const double x = GridCoordinate(i, StepX);
            const double x2 = x * x;
            const double r2 = x2 + y2;
            // The one 0/0 of the grid, at the origin, is never divided.
            if (kernel::SnapZero(r2) == 0.0)
                Heights[i][j] = 0.0;
            else
                Heights[i][j] = (x * y) * (x2 - y2) / r2;
        }
        Pump();
    }
}

void DrawSurface(kernel::TCanvas& Canvas) {
    using namespace kernel;
    // On this call's stack: a nested call from the pump has its own grid.
    THeights Heights;
    ComputeHeights(Heights, platform::ProcessMessages);

    TPantoGraph Plotter(Canvas);
    Plotter.SetWindow(0.0, 1.0, 0.0, 1.0);
    for (const TView& View : Views) {
        Canvas.Pen.Color = View.Color;
        Plotter.SetView(View.XMin, View.XMax, View.YMin, View.YMax);
        const double Azimuth = DegToRad(45.0);
        const double Elevation = DegToRad(View.Elevation);
        const double Distance = View.Distance;
        const TMatrix M = ViewingMatrix(1, Azimuth, Elevation, Distance, 4.0, 4.0, 10.0);
        Plotter.SetTransform(M);
        DrawMesh(Plotter, Heights);
    }
}

} // namespace crestoma
