#include "cli/launcher.h"

#include "wireplot/kernel/algebra.h"
#include "wireplot/output/file.h"
#include "wireplot/output/picture_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <unistd.h>

namespace wireplot::cli {

std::string FindCompanion(const std::string& ProgramName, const std::string& Name) {
    char Self[PATH_MAX];
    const ssize_t Length = readlink("/proc/self/exe", Self, sizeof Self - 1);
    if (Length <= 0) return {};
    std::string Directory(Self, static_cast<std::size_t>(Length));
    Directory.erase(Directory.rfind('/') + 1);
    for (const std::string& Candidate :
         {Directory + Name, Directory + "../libexec/" + ProgramName + "/" + Name})
        if (access(Candidate.c_str(), X_OK) == 0) return Candidate;
    return {};
}

int RunLauncher(int Argc, char** Argv, const TProgram& Program) {
    output::RemoveOutputsOnSignals();
    // Standard output is --help's and --version's: the kernel's diagnostics have no place there.
    kernel::SetReports(nullptr);
    TCommand Command;
    try {
        Command = Parse(std::span<char* const>(Argv + 1, Argc > 0 ? Argc - 1 : 0), Program);
    } catch (const EUsage& Error) {
        return Fail(Program, Error.what(), 2);
    }
    if (Command.Help) {
        std::fputs(HelpText(Program).c_str(), stdout);
        return 0;
    }
    if (Command.Version) {
        std::fputs(VersionText(Program).c_str(), stdout);
        return 0;
    }
    UseThreads(Command);
    if (Command.Export) {
        // The program's own options are taken where the picture is drawn: here for the
        // export, in the Qt executable for the window and the printed page, so that an
        // input such as standard input is read once, by the process that draws it.
        TProgram Taken;
        try {
            Taken = TakeOptions(Command, Program);
            // Input may show itself only as the picture is drawn (EUsage, exit code 2).
            output::WritePicture(*Command.Export, PictureInfo(Command, Taken), Taken.DrawPicture);
        } catch (const std::exception&) {
            return FailForCurrent(Program);
        }
    }
    if (!Command.NeedsQt()) return 0;

    const std::string Companion = Program.Name + "-window";
    const std::string Path = FindCompanion(Program.Name, Companion);
    if (Path.empty())
        return Fail(Program,
                    "cannot find " + Companion + ", which shows the window and prints, beside " +
                        "this program or in ../libexec/" + Program.Name + "/",
                    1);
    std::fflush(stdout);
    execv(Path.c_str(), Argv);
    return Fail(Program, "cannot start " + Path + ": " + std::strerror(errno), 1);
}

} // namespace wireplot::cli
