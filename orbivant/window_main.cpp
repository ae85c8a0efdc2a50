// orbivant-window: the sphere viewer's window and printed page, started by orbivant.
#include "orbivant/drawsph.h"
#include "orbivant/program.h"
#include "platform/program.h"

int main(int argc, char** argv) {
    platform::TProgramInfo Info;
    Info.Program = orbivant::Program();
    Info.IconPath = QStringLiteral(":/orbivant.png");
    Info.DrawPage = [](kernel::TCanvas& Canvas) { orbivant::DrawSpheres(Canvas, 2); };
    Info.CreateWindow = [] { return std::make_unique<orbivant::TDrawDemo>(); };
    return platform::RunWindowProgram(argc, argv, Info);
}
