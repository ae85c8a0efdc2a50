#include "crestoma/surfform.h"
#include "platform/program.h"

int main(int argc, char** argv) {
    platform::TProgramInfo Info;
    Info.Name = QStringLiteral("crestoma");
    Info.Title = QStringLiteral("CRESTOMA");
    Info.Description = QStringLiteral("CRESTOMA, the surface viewer: four perspective views of "
                                      "z = xy(x^2 - y^2)/(x^2 + y^2) as a wire mesh.");
    Info.DocumentName = QStringLiteral("3D Surface");
    Info.IconPath = QStringLiteral(":/crestoma.png");
    Info.PictureSize = QSize(400, 400);
    Info.DrawPicture = [](kernel::TCanvas& Canvas) { crestoma::DrawSurface(Canvas); };
    Info.DrawPage = [](kernel::TCanvas& Canvas) { crestoma::DrawSurface(Canvas); };
    Info.CreateWindow = [] { return std::make_unique<crestoma::TSurface>(); };
    return platform::RunProgram(argc, argv, Info);
}
