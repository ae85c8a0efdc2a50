// A large mesh drawn into a PDF file or onto the printed page takes memory of the order of its
// heights, not of its lines: run under an address-space limit that the lines held whole
// would break. Out of memory is a plain sentence, and nothing is left behind.
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace wireplot;

namespace {

using wireplot::testsupport::ReadAll;
using wireplot::testsupport::RunProcess;
using wireplot::testsupport::TProcessResult;
using wireplot::testsupport::TTempDir;

// Far above what a drawing needs (under half of each), far below what the lines of
// a 1000 x 1000 mesh take when held whole (some 200 MB for the PDF export). The window
// program maps Qt's libraries too.
constexpr int ExportLimitMb = 100;
constexpr int PrintLimitMb = 200;

// crestoma with Arguments, its address space limited to LimitMb megabytes. One malloc arena:
// each thread's own reserves 64 MB of address space up front, which under load, as threads
// start, can pass the limit with a few megabytes in use.
TProcessResult Limited(const TTempDir& Dir, int LimitMb, std::vector<std::string> Arguments) {
    Arguments.insert(Arguments.begin(),
                     {"sh", "-c",
                      "ulimit -v " + std::to_string(LimitMb * 1024) + " && exec \"$0\" \"$@\"",
                      CRESTOMA_PROGRAM});
    return RunProcess("/bin/sh", Arguments,
                      {{"MALLOC_ARENA_MAX", "1"},
                       {"CUPS_SERVER", "/nonexistent/cups.sock"},
                       {"QT_QPA_PLATFORM", "offscreen"},
                       {"XDG_RUNTIME_DIR", Dir.Path()}},
                      {"DISPLAY", "WAYLAND_DISPLAY"}, Dir.Path());
}

bool WholePdf(const std::string& Bytes) {
    return Bytes.rfind("%PDF-", 0) == 0 && Bytes.size() > 1000 &&
           Bytes.find("%%EOF", Bytes.size() - 8) != std::string::npos;
}

TEST(Memory, ALargeMeshGoesIntoAPdfFileWithinALimitItsLinesWouldBreak) {
    TTempDir Dir;
    // 1000 x 1000 heights take 8 MB; the 8 million segments of the page some 90 MB as text.
    std::vector<std::vector<std::string>> Jobs = {{"--export", "g.pdf"}, {"--export", "g.svg"}};
    if (PLOT_HAS_WINDOW) Jobs.push_back({"--print-to", "p.pdf"});
    for (const std::vector<std::string>& Job : Jobs) {
        SCOPED_TRACE(Job[0]);
        std::vector<std::string> Arguments = {"--function", "sin(x)*cos(y)", "--grid", "1000"};
        Arguments.insert(Arguments.end(), Job.begin(), Job.end());
        const TProcessResult R =
            Limited(Dir, Job[0] == "--print-to" ? PrintLimitMb : ExportLimitMb, Arguments);
        EXPECT_EQ(R.Code, 0) << R.Err;
        if (Job[1].ends_with(".pdf")) {
            EXPECT_TRUE(WholePdf(ReadAll(Dir.File(Job[1]))));
        }
    }
}

TEST(Memory, OutOfMemoryIsAPlainSentenceAndLeavesNothingBehind) {
    TTempDir Dir;
    std::vector<std::vector<std::string>> Jobs = {
        {"--export", "g.pdf"}, {"--export", "g.png"}, {"--export", "g.svg"}};
    if (PLOT_HAS_WINDOW) Jobs.push_back({"--print-to", "p.pdf"});
    for (const std::vector<std::string>& Job : Jobs) {
        SCOPED_TRACE(Job[0] + " " + Job[1]);
        // 4000 x 4000 heights alone take 128 MB.
        std::vector<std::string> Arguments = {"--function", "x*y", "--grid", "4000"};
        Arguments.insert(Arguments.end(), Job.begin(), Job.end());
        // Enough to start, too little for the heights: the window program needs some 80 MB
        // to start, the launcher some 20.
        const TProcessResult R = Limited(Dir, Job[0] == "--print-to" ? 150 : 100, Arguments);
        EXPECT_EQ(R.Code, 1);
        EXPECT_EQ(R.Err, "crestoma: not enough memory to draw this picture\n");
    }
    EXPECT_TRUE(Dir.Names().empty());
}

} // namespace
