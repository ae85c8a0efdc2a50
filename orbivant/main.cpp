// The orbivant command: help, version and export here; the window in orbivant-window.
#include "cli/launcher.h"
#include "orbivant/program.h"

using namespace wireplot;

int main(int argc, char** argv) {
    return cli::RunLauncher(argc, argv, orbivant::Program());
}
