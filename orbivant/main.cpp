#include "orbivant/drawsph.h"
#include "platform/program.h"

int main(int argc, char** argv) {
    platform::TProgramInfo Info;
    Info.Name = QStringLiteral("orbivant");
    Info.Title = QStringLiteral("ORBIVANT");
    Info.Description = QStringLiteral("ORBIVANT, the sphere viewer: nine views of a cube and a "
                                      "wire-frame sphere.");
    Info.DocumentName = QStringLiteral("Spheres");
    Info.IconPath = QStringLiteral(":/orbivant.png");
    Info.PictureSize = QSize(360, 360);
    Info.DrawPicture = [](kernel::TCanvas& Canvas) { orbivant::DrawSpheres(Canvas, 2); };
    Info.DrawPage = [](kernel::TCanvas& Canvas) { orbivant::DrawSpheres(Canvas, 2); };
    Info.CreateWindow = [] { return std::make_unique<orbivant::TDrawDemo>(); };
    return platform::RunProgram(argc, argv, Info);
}
