// orbivant-window: the sphere viewer's window and printed page, started by orbivant.
#include "app/program.h"
#include "orbivant/drawsph.h"
#include "orbivant/program.h"

using namespace wireplot;

int main(int argc, char** argv) {
    app::TProgramInfo Info;
    Info.Program = orbivant::Program();
    Info.IconPath = QStringLiteral(":/orbivant.png");
    Info.DrawPage = [](kernel::TFigureCanvas& Canvas) { orbivant::DrawSpheres(Canvas, 2); };
    Info.CreateWindow = [] { return std::make_unique<orbivant::TDrawDemo>(); };
    return app::RunWindowProgram(argc, argv, Info);
}
