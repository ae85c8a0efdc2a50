// crestoma-window: the surface viewer's window and printed page, started by crestoma.
#include "crestoma/program.h"
#include "crestoma/surfform.h"
#include "platform/program.h"

int main(int argc, char** argv) {
    platform::TProgramInfo Info;
    Info.Program = crestoma::Program();
    Info.IconPath = QStringLiteral(":/crestoma.png");
    Info.DrawPage = [](kernel::TCanvas& Canvas) { crestoma::DrawSurface(Canvas); };
    Info.CreateWindow = [] { return std::make_unique<crestoma::TSurface>(); };
    return platform::RunWindowProgram(argc, argv, Info);
}
