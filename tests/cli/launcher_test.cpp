// The programs' launchers as a user runs them: help, version and export without Qt, and the
// window handed on to the Qt executable found beside them or in ../libexec/<program>/.
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace wireplot;

namespace {

using wireplot::testsupport::RunProcess;
using wireplot::testsupport::TProcessResult;
using wireplot::testsupport::TTempDir;

// Name goes in as the first word of the command line, Path is the executable that is run; the
// messages the tests expect start with the former.
struct TProgram {
    const char* Name;
    const char* Path;
};
const TProgram Programs[] = {{"orbivant", ORBIVANT_PROGRAM}, {"crestoma", CRESTOMA_PROGRAM}};

// Handed to RunProcess by the tests that need no window; the LauncherTree tests leave it out.
const std::vector<std::string> NoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

TEST(Launcher, HelpVersionAndExportMapNoQtLibrary) {
    TTempDir Dir;
    for (const TProgram& P : Programs) {
        for (const std::vector<std::string>& Arguments :
             {std::vector<std::string>{"--help"},
              {"--version"},
              {"--export", "p.png"},
              {"--export", "p.svg"},
              {"--export", "p.pdf", "--size", "500x300"}}) {
            SCOPED_TRACE(std::string(P.Name) + " " + Arguments[0]);
            std::vector<std::string> Argv{P.Name};
            Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
            const TProcessResult R =
                RunProcess(P.Path, Argv, {{"LD_DEBUG", "libs"}}, NoDisplay, Dir.Path());
            EXPECT_EQ(R.Code, 0) << R.Err.substr(0, 2000);
            // Shows that the trace was on: without it the two searches below would find nothing in
            // an empty text and pass.
            EXPECT_NE(R.Err.find("libstdc++"), std::string::npos) << "no loader trace";
            EXPECT_EQ(R.Err.find("libQt"), std::string::npos) << "a Qt library was loaded";
            EXPECT_EQ(R.Err.find("libcups"), std::string::npos) << "the print library was loaded";
        }
    }
    // Both programs write the same three names into one directory, so six exports leave three
    // files; a leftover temporary file would fail the comparison.
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"p.pdf", "p.png", "p.svg"}));
}

TEST(Launcher, ARepeatedOptionOrQtsOptionWithExportIsABadCommandLine) {
    TTempDir Dir;
    // Says is the message alone; the check adds the program's name in front and the line end.
    struct TCase {
        std::vector<std::string> Arguments;
        std::string Says;
    };
    // An option counts as repeated whether its value follows as a word or after "=", and "-xy" is
    // read as the two short options x and y.
    const TCase Cases[] = {
        {{"--export", "a.png", "--export", "b.png"}, "--export is given more than once"},
        {{"--export", "a.png", "--size", "9x9", "--size", "8x8"}, "--size is given more than once"},
        {{"--print-to", "a.pdf", "--print-to=b.pdf"}, "--print-to is given more than once"},
        {{"--export", "a.svg", "-style", "fusion"},
         "-style goes with the window, not with --export"},
        {{"--export"}, "Missing value after '--export'."},
        {{"--help=yes"}, "Unexpected value after '--help'."},
        {{"-xy"}, "Unknown options: x, y."},
    };
    for (const TCase& C : Cases) {
        std::vector<std::string> Argv{"orbivant"};
        Argv.insert(Argv.end(), C.Arguments.begin(), C.Arguments.end());
        const TProcessResult R = RunProcess(ORBIVANT_PROGRAM, Argv, {}, NoDisplay, Dir.Path());
        EXPECT_EQ(R.Code, 2) << C.Says;
        EXPECT_EQ(R.Err, "orbivant: " + C.Says + "\n");
        EXPECT_EQ(R.Out, "");
    }
    // One directory serves every case, so this also shows that the first of two --export values
    // was not written before the refusal.
    EXPECT_TRUE(Dir.Names().empty());
}

// A full disk, as a file size limit (EFBIG where ENOSPC would come): the system's reason, exit
// code 1, the old file as it was and nothing else left.
TEST(Launcher, AnExportThatCannotBeWrittenKeepsTheOldFile) {
    TTempDir Dir;
    for (const char* Name : {"keep.png", "keep.svg", "keep.pdf"}) {
        SCOPED_TRACE(Name);
        {
            // The inner block closes the stream, so the text is on disk before the launcher runs.
            std::ofstream Old(Dir.File(Name));
            Old << "the old file";
        }
        // bash counts ulimit -f in units of 1024 bytes, so 8 allows 8192 bytes a file. Going past
        // it raises SIGXFSZ, which would kill the process; ignored, and still ignored after exec,
        // it lets the write fail with EFBIG instead. The words after the script become $0 and $1,
        // and exec makes the exit code the launcher's own.
        const TProcessResult R = RunProcess(
            "/bin/bash",
            {"bash", "-c", "ulimit -f 8; trap '' XFSZ; exec \"$0\" --export \"$1\" --size 700x700",
             ORBIVANT_PROGRAM, Name},
            {}, NoDisplay, Dir.Path());
        EXPECT_EQ(R.Code, 1);
        EXPECT_EQ(R.Err, "orbivant: cannot write " + std::string(Name) + ": File too large\n");
        EXPECT_EQ(testsupport::ReadAll(Dir.File(Name)), "the old file");
    }
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"keep.pdf", "keep.png", "keep.svg"}));
}

// A copy of the launcher in bin/ of a tree of its own, with a stand-in for the Qt executable
// that shows the command line it was given.
class LauncherTree : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running. copy_file carries the permissions
    // over, so the copy can be executed.
    void SetUp() override {
        ASSERT_TRUE(Root.Valid());
        std::filesystem::create_directories(Root.File("bin"));
        std::filesystem::copy_file(ORBIVANT_PROGRAM, Launcher());
    }
    std::string Launcher() const { return Root.File("bin/orbivant"); }
    // Each argument is printed in brackets on its own line, so a split, joined or lost argument
    // shows in the output.
    void PutCompanion(const std::string& Where) {
        std::filesystem::create_directories(std::filesystem::path(Where).parent_path());
        {
            std::ofstream Script(Where);
            Script << "#!/bin/sh\necho window\nfor a in \"$@\"; do echo \"[$a]\"; done\n";
        }
        // A file made by ofstream has no execute permission, and the launcher could not start it.
        chmod(Where.c_str(), 0755);
    }
    TTempDir Root;
};

TEST_F(LauncherTree, HandsTheWindowToTheQtExecutableBesideItOrInLibexec) {
    for (const std::string& Where :
         {Root.File("bin/orbivant-window"), Root.File("libexec/orbivant/orbivant-window")}) {
        SCOPED_TRACE(Where);
        // In the second round this takes away the first round's script, so only the one in libexec
        // can answer; in the first there is nothing to remove, which is no error.
        std::filesystem::remove(Root.File("bin/orbivant-window"));
        PutCompanion(Where);
        // The byte e9 before ".pdf" is not valid UTF-8, so the name arrives intact only if it is
        // passed on byte for byte.
        const TProcessResult R =
            RunProcess(Launcher(), {"orbivant", "-style", "fusion", "--print-to", "p\xe9.pdf"});
        EXPECT_EQ(R.Code, 0) << R.Err;
        // The same command line, the program's name first; Qt's options left for Qt.
        EXPECT_EQ(R.Out, "window\n[-style]\n[fusion]\n[--print-to]\n[p\xe9.pdf]\n");
    }
}

TEST_F(LauncherTree, WithoutItsQtExecutableTheWindowIsRefusedButExportWorks) {
    const TProcessResult Window = RunProcess(Launcher(), {"orbivant"});
    EXPECT_EQ(Window.Code, 1);
    // rfind from position 0 matches only at the start, which leaves the rest of the message free.
    EXPECT_EQ(Window.Err.rfind("orbivant: cannot find orbivant-window", 0), 0u) << Window.Err;
    const TProcessResult Export =
        RunProcess(Launcher(), {"orbivant", "--export", Root.File("p.svg")});
    EXPECT_EQ(Export.Code, 0) << Export.Err;
    EXPECT_TRUE(std::filesystem::exists(Root.File("p.svg")));
}

} // namespace
