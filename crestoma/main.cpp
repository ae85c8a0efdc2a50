// The crestoma command: help, version and export here; the window in crestoma-window.
#include "cli/launcher.h"
#include "crestoma/program.h"

using namespace wireplot;

int main(int argc, char** argv) {
    return cli::RunLauncher(argc, argv, crestoma::Program());
}
