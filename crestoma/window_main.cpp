// crestoma-window: the surface viewer's window and printed page, started by crestoma.
#include "app/program.h"
#include "crestoma/program.h"
#include "crestoma/surfform.h"

using namespace wireplot;

int main(int argc, char** argv) {
    app::TProgramInfo Info;
    Info.Program = crestoma::Program();
    Info.IconPath = QStringLiteral(":/crestoma.png");
    Info.DrawPage = [](kernel::TFigureCanvas& Canvas) {
        try {
            crestoma::DrawSurface(Canvas);
        } catch (const input::TInputError& Error) {
            throw cli::EUsage(Error.what());
        }
    };
    Info.CreateWindow = [] { return std::make_unique<crestoma::TSurface>(); };
    // The surface is read before the display is opened: bad input never shows a window.
    Info.TakeOptions = [](const cli::TCommand& Command, app::TProgramInfo& Taken) {
        const plot::TPicture Picture = crestoma::ChoosePicture(Command);
        Taken.Program = crestoma::Program(Picture);
        crestoma::ShowPicture(Picture);
    };
    return app::RunWindowProgram(argc, argv, Info);
}
