// crestoma's surface options as a user gives them: every refusal with its words and exit code,
// before any window or file; standard input; a formula and a file of the same heights.
#include "tests/support/comma_locale.h"
#include "tests/support/run_process.h"
#include "tests/support/svg_lines.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace wireplot;

namespace {

using wireplot::testsupport::ReadAll;
using wireplot::testsupport::RunProcess;
using wireplot::testsupport::TProcessResult;
using wireplot::testsupport::TTempDir;

// Passed to RunProcess beside the variables to set, as the names the child must not have. With no
// display and no Qt platform named, a run that went on to open a window would fail with another
// message than the one a test expects, so the exact comparison of the error text also proves that
// the refusal came first.
const std::vector<std::string> NoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

// Binary mode keeps line ends, escapes and zero bytes just as the test spells them. The stream is
// a temporary, destroyed at the end of the statement, so the file is flushed and closed before the
// program under test is started. Writing to an existing name replaces what it held.
void Write(const std::string& Path, const std::string& Text) {
    std::ofstream(Path, std::ios::binary) << Text;
}

// Runs the program inside the test's own folder, so file names can be given bare and messages show
// them bare too. Arguments is taken by value because the program's name is put in front as
// argv[0]; the caller's list stays as it was and can be used again. Input is the path of a file to
// serve as standard input, not the text itself; left empty, no such file is named.
TProcessResult Crestoma(const TTempDir& Dir, std::vector<std::string> Arguments,
                        const std::string& Input = {}) {
    Arguments.insert(Arguments.begin(), "crestoma");
    // The print server is pointed at a socket that does not exist, so that the outcome does not
    // depend on the printers of the machine that runs the tests.
    return RunProcess(CRESTOMA_PROGRAM, Arguments, {{"CUPS_SERVER", "/nonexistent/cups.sock"}},
                      NoDisplay, Dir.Path(), Input);
}

// Each case is run once for each kind of output, and the whole of standard error is compared, not
// a part of it. That one comparison checks the words, the single line and the absence of warnings
// from any library.
TEST(SurfaceOptions, BadInputIsRefusedWithOneLineBeforeAnyWindowOrFile) {
    TTempDir Dir;
    // Each input breaks one rule of the reader. In offgrid.csv x takes the values 0, 1 and 2.5, so
    // with a step of 1 the point at 2.5 falls between grid places. In twice.csv the point (1, 0)
    // comes back on the last line with another height. The files must stay in step with the set of
    // names compared at the end of the test.
    Write(Dir.File("empty.txt"), "# nothing\n\n");
    Write(Dir.File("ragged.txt"), "1 2\n3\n");
    Write(Dir.File("word.txt"), "1 2\n3 four\n");
    Write(Dir.File("row.txt"), "1 2 3\n");
    Write(Dir.File("column.txt"), "1\n2\n");
    Write(Dir.File("offgrid.csv"), "x,y,z\n0,0,1\n1,0,2\n2.5,0,3\n0,1,4\n");
    Write(Dir.File("twice.csv"), "x,y,z\n0,0,1\n1,0,2\n0,1,3\n1,0,4\n");
    Write(Dir.File("mixed.csv"), "x,y,z\n0,0,1\n1,0,2\n0,1,3,4\n");
    // 1e-400 lies below the smallest positive double, about 4.9e-324, and would quietly become 0
    // if the reader did not check for underflow. The same number returns in the formula, view,
    // light and contour cases, since each of those is a separate way in for a number.
    Write(Dir.File("tiny.txt"), "1 1e-400\n3 4\n");
    Write(Dir.File("gaps.txt"), "nan nan\ninf -inf\n");
    Write(Dir.File("diagonal.csv"), "x y z\n0 0 1\n1 1 2\n");
    Write(Dir.File("infinite.csv"), "x y z\ninf 1 2\n0 1 2\n1 0 2\n");
    // Both ends are finite doubles, but their distance, 2e308, is above the largest double of
    // about 1.8e308 and comes out infinite. Testing the ends alone would therefore let this file
    // through.
    Write(Dir.File("far.csv"), "x,y,z\n-1e308,0,1\n1e308,0,2\n0,1,3\n");
    // 5e-324 is the smallest positive double. The heights differ, so a test for equal extremes
    // does not catch them, yet nothing lies between them and a division by so small a span
    // overflows.
    Write(Dir.File("subnormal.txt"), "0 5e-324\n5e-324 0\n");
    Write(Dir.File("long.csv"), "x," + std::string(300, 'n') + ",z\n0,0,1\n1,0,2\n0,1,3\n1,1,4\n");
    // The text is no picture, so an export that opened its target before the input was checked
    // would show as a changed or emptied file.
    Write(Dir.File("keep.png"), "old picture");
    const std::string Kept = ReadAll(Dir.File("keep.png"));
    // Says holds the message without the leading program name and the final line break; both are
    // added where it is compared. Code is the expected exit status.
    struct TCase {
        std::vector<std::string> Arguments;
        int Code;
        std::string Says;
    };
    // Positions in a formula count from 1: "x^" has two characters, so it ends too early at
    // character 3. A file that cannot be opened gives exit code 1, the other refusals here give 2.
    // Some cases join a bad option to a file that would be refused as well, such as ragged.txt
    // with the range "0:1"; the message expected is the option's, which fixes the order of the
    // checks. Changing that order changes these texts.
    const TCase Cases[] = {
        {{"--function", "x^"}, 2, "formula does not parse at character 3: it ends too early"},
        {{"--function", "foo(x)"}, 2, "formula: unknown function \"foo\" at character 1"},
        {{"--function", "x + z"},
         2,
         "formula: unknown variable \"z\" at character 5 (the variables are x and y)"},
        {{"--data", "empty.txt"},
         2,
         "empty.txt: no heights: the input is empty or holds only comments and blank lines"},
        {{"--data", "ragged.txt"}, 2, "ragged.txt: line 2 has 1 number, the first row 2"},
        {{"--data", "word.txt"}, 2, "word.txt: line 2, column 2: not a number: \"four\""},
        {{"--data", "row.txt"}, 2, "row.txt: 1 row of heights; at least 2 rows are needed"},
        {{"--data", "column.txt"}, 2, "column.txt: line 1 has 1 number; a row needs at least 2"},
        {{"--function", "x", "--grid", "1"},
         2,
         "grid 1x1 is out of bounds: each side needs 2 to 4000 points"},
        {{"--function", "x", "--grid", "5x4001"},
         2,
         "grid 5x4001 is out of bounds: each side needs 2 to 4000 points"},
        {{"--function", "x", "--grid", "5y5"}, 2, "grid \"5y5\" is not N or NxM"},
        {{"--function", "x", "--range", "1:1,0:1"},
         2,
         "range \"1:1,0:1\" is out of bounds: it needs finite X0 != X1 and Y0 != Y1"},
        {{"--data", "ragged.txt", "--range", "0:1"}, 2, "range \"0:1\" is not X0:X1,Y0:Y1"},
        {{"--function", "x", "--data", "row.txt"},
         2,
         "--function and --data cannot be given together"},
        {{"--data", "ragged.txt", "--grid", "5"}, 2, "--grid goes with --function"},
        {{"--range", "0:1,0:1"}, 2, "--range goes with --function or --data"},
        {{"--function", "x", "--function=y"}, 2, "--function is given more than once"},
        {{"--data", "row.txt", "--data", "row.txt"}, 2, "--data is given more than once"},
        {{"--data", "missing.txt"}, 1, "cannot open missing.txt: No such file or directory"},
        {{"offgrid.csv"},
         2,
         "offgrid.csv: x = 2.5 is off the grid of the other points: x from 0 in steps of 1"},
        {{"--data", "twice.csv"}, 2, "twice.csv: the point x = 1, y = 0 is given twice"},
        {{"--data", "mixed.csv"},
         2,
         "mixed.csv: line 4 has more than 3 numbers; under a header every line is x y z"},
        {{"twice.csv", "--range", "0:1,0:1"},
         2,
         "twice.csv: x y z points carry their own coordinates; a range goes with a matrix"},
        {{"row.txt", "--data", "row.txt"}, 2, "'row.txt' and --data cannot be given together"},
        {{"row.txt", "column.txt"}, 2, "unexpected argument 'column.txt'"},
        {{"--function", "x", "--view", "30"},
         2,
         "view \"30\" is not AZ,EL or AZ,EL,DIST in numbers"},
        {{"--function", "x", "--view", "30,up"},
         2,
         "view \"30,up\" is not AZ,EL or AZ,EL,DIST in numbers"},
        {{"--function", "x", "--view", "30,90.5"},
         2,
         "view elevation must lie within -90 to 90 degrees"},
        {{"--view", "30,-91"}, 2, "view elevation must lie within -90 to 90 degrees"},
        {{"--function", "x", "--view", "30,20,0"},
         2,
         "view distance must lie within 6 to 100000 (the box is 4 wide)"},
        {{"--function", "x", "--view", "30,30,0.5"},
         2,
         "view distance must lie within 6 to 100000 (the box is 4 wide)"},
        {{"--function", "x", "--view", "0,0,1e300"},
         2,
         "view distance must lie within 6 to 100000 (the box is 4 wide)"},
        {{"--function", "x", "--view", "0,1e-400"}, 2, "view: number out of range: \"1e-400\""},
        {{"--function", "x", "--light", "1e-400,0"}, 2, "light: number out of range: \"1e-400\""},
        {{"--function", "x", "--colour", "rainbow"},
         2,
         "colour \"rainbow\" is not known: the colourings are \"height\" and \"none\""},
        {{"--function", "x", "--light", "30"}, 2, "light \"30\" is not AZ,EL in numbers"},
        {{"--function", "x", "--light", "30,high"}, 2, "light \"30,high\" is not AZ,EL in numbers"},
        {{"--function", "x", "--light", "0,90.5"},
         2,
         "light elevation must lie within -90 to 90 degrees"},
        {{"--light", "0,-91"}, 2, "light elevation must lie within -90 to 90 degrees"},
        {{"--function", "x", "--light", "0,40", "--no-light"},
         2,
         "--light and --no-light cannot be given together"},
        {{"--function", "x", "--lines", "some"},
         2,
         "lines \"some\" is not known: the choices are \"auto\", \"all\" and \"none\""},
        {{"--function", "x", "--contours", "0"}, 2, "contours 0 is out of bounds: 1 to 50 levels"},
        {{"--function", "x", "--contours", "51"},
         2,
         "contours 51 is out of bounds: 1 to 50 levels"},
        {{"--function", "x", "--contours", "five"},
         2,
         "contours \"five\" is not a number of levels, 1 to 50"},
        {{"--function", "x", "--contours", "2.5"},
         2,
         "contours \"2.5\" is not a number of levels, 1 to 50"},
        {{"--function", "x", "--contours", "0,1,two"},
         2,
         "contours \"0,1,two\" is not a number of levels nor levels V1,V2,... in numbers"},
        {{"--function", "x", "--contours", "0,,1"},
         2,
         "contours \"0,,1\" is not a number of levels nor levels V1,V2,... in numbers"},
        {{"--function", "x", "--contours", "0,nan"},
         2,
         "contours \"0,nan\" is not a number of levels nor levels V1,V2,... in numbers"},
        {{"--function", "x", "--contours", std::string(50, '1') + ",1e-400"},
         2,
         "contours: number out of range: \"1e-400\""},
        {{"--function", "x", "--contours",
          [] {
              // Builds "0,1,2,...,50". The loop adds 50 values to the first one, which makes 51,
              // one more than the most allowed, so the bound itself is tested and not a number far
              // beyond it.
              std::string Values = "0";
              for (int k = 1; k <= 50; ++k) {
                  // Appended in two steps: GCC's optimiser warns falsely on "," + a string.
                  Values += ',';
                  Values += std::to_string(k);
              }
              return Values;
          }()},
         2,
         "contours: more than 50 values; at most 50 levels are allowed"},
        {{"--function", "x", "--colour-map", "rainbow"},
         2,
         "colour map \"rainbow\" is not known: the maps are viridis, cividis, magma, inferno, "
         "plasma, grey, blue-white-red"},
        {{"--function", "x", "--colour-limits", "1:1"}, 2, "colour limits LO:HI need LO below HI"},
        {{"--function", "x", "--colour-limits", "2:-1"}, 2, "colour limits LO:HI need LO below HI"},
        {{"--function", "x", "--colour-limits", "0:high"},
         2,
         "colour limits \"0:high\" are not LO:HI in numbers"},
        {{"--function", "x", "--colour-limits", "0,1"},
         2,
         "colour limits \"0,1\" are not LO:HI in numbers"},
        {{"--function", "x", "--colour-limits", "-inf:0"},
         2,
         "colour limits \"-inf:0\" are not LO:HI in numbers"},
        {{"--function", "x", "--colour-centre", "sea"},
         2,
         "colour centre \"sea\" is not a finite number"},
        {{"--function", "x", "--colour-centre", "inf"},
         2,
         "colour centre \"inf\" is not a finite number"},
        {{"--function", "x", "--colour-label", std::string(201, 'c')},
         2,
         "colour label has 201 characters; at most 200 are allowed"},
        {{"--function", "x", "--fill", "--no-fill"},
         2,
         "--fill and --no-fill cannot be given together"},
        {{"--function", "x", "--fill", "--no-hidden"},
         2,
         "a filled surface hides what lies behind it: fill needs hidden lines"},
        {{"--function", "x", "--title", std::string(1001, 't')},
         2,
         "title has 1001 characters; at most 1000 are allowed"},
        {{"--function", "x", "--axes", "--no-axes"},
         2,
         "--axes and --no-axes cannot be given together"},
        {{"--no-hidden", "--hidden"}, 2, "--hidden and --no-hidden cannot be given together"},
        {{"--function", "x", "--axes=yes"}, 2, "Unexpected value after '--axes'."},
        {{"--hidden", "--hidden"}, 2, "--hidden is given more than once"},
        // A bad style is refused before any input is read.
        {{"--data", "missing.txt", "--colour", "red"},
         2,
         "colour \"red\" is not known: the colourings are \"height\" and \"none\""},
        {{"--function", "1e400 * x"}, 2, "formula: number out of range at character 1: \"1e400\""},
        {{"--function", "x + 1e-400"},
         2,
         "formula: number out of range at character 5: \"1e-400\""},
        {{"--data", "tiny.txt"}, 2, "tiny.txt: line 1, column 2: number out of range: \"1e-400\""},
        {{"--data", "gaps.txt"}, 2, "the surface has no finite height: nothing to draw"},
        {{"diagonal.csv"},
         2,
         "the heights make no cell: no four neighbouring grid points all have a height, so "
         "there is no surface to draw"},
        {{"--function", "x", "--layout", "three"},
         2,
         "layout \"three\" is not known: the layouts are \"one\" and \"four\""},
        {{"--function", "x", "--view", "30,30", "--layout", "four"},
         2,
         "a view is one view: it cannot go with the layout \"four\""},
        {{"--function", "x", "--zlabel", std::string(201, 'z')},
         2,
         "z label has 201 characters; at most 200 are allowed"},
        {{"--data", "infinite.csv"},
         2,
         "infinite.csv: a point has x = inf; x and y must be finite"},
        {{"--data", "far.csv"},
         2,
         "far.csv: x runs from -1e+308 to 1e+308, too far apart to compute with"},
        {{"--data", "subnormal.txt"},
         2,
         "the heights run from 0 to 5e-324, too close together to compute with"},
        {{"--function", "x", "--range", "0:1e-320,-2:2"},
         2,
         "range \"0:1e-320,-2:2\": x runs from 0 to 1e-320, too close together to compute with"},
        {{"--function", "x", "--range", "-2:2,1e15:1000000000000001"},
         2,
         "range \"-2:2,1e15:1000000000000001\": y runs from 1e+15 to 1000000000000001, too close "
         "together to compute with"},
        {{"--data", "long.csv"},
         2,
         "y name in the header of long.csv has 300 characters; at most 200 are allowed"},
        {{"--function", "x", "--aspect", "0:1:1"},
         2,
         "aspect \"0:1:1\" has a part that is not above 0"},
        {{"--aspect", "1:-2:1"}, 2, "aspect \"1:-2:1\" has a part that is not above 0"},
        {{"--function", "x", "--aspect", "1:1:x"},
         2,
         "aspect \"1:1:x\" is not X:Y:Z in numbers above 0, \"data\" or \"auto\""},
        {{"--function", "x", "--aspect", "1:1"},
         2,
         "aspect \"1:1\" is not X:Y:Z in numbers above 0, \"data\" or \"auto\""},
        {{"--function", "x", "--zscale", "0"}, 2, "zscale \"0\" is not above 0"},
        {{"--function", "x", "--zscale", "-3"}, 2, "zscale \"-3\" is not above 0"},
        {{"--function", "x", "--zscale", "inf"}, 2, "zscale \"inf\" is not a finite number"},
        {{"--function", "x", "--zscale", "three"}, 2, "zscale \"three\" is not a finite number"},
        {{"--function", "x", "--background", "#12345"},
         2,
         "background \"#12345\" is not known: the choices are \"white\", \"none\" and #rrggbb"},
        {{"--background", "red"},
         2,
         "background \"red\" is not known: the choices are \"white\", \"none\" and #rrggbb"},
    };
    // The window (no display: a refusal must come first), the export over an old file, a new
    // export, the printed page; the window and the page only where the window program is built.
    std::vector<std::vector<std::string>> Jobs = {{"--export", "keep.png"},
                                                  {"--export", "new.svg"}};
    // PLOT_HAS_WINDOW is set by the build. Without the window program these two jobs would be
    // answered with a message about that, not with the refusal under test.
    if (PLOT_HAS_WINDOW) {
        Jobs.push_back({});
        Jobs.push_back({"--print-to", "new.pdf"});
    }
    // The cases are crossed with the jobs because the outputs may take different paths through the
    // program, and a refusal has to read the same on each of them.
    for (const TCase& C : Cases)
        for (const std::vector<std::string>& Job : Jobs) {
            std::vector<std::string> Arguments = C.Arguments;
            Arguments.insert(Arguments.end(), Job.begin(), Job.end());
            // The last argument is cut to 20 characters, since some cases carry titles of a
            // thousand. The job's option is added because the same case runs several times and a
            // failure has to tell which run it was.
            SCOPED_TRACE(C.Arguments[0] + " " + C.Arguments.back().substr(0, 20) +
                         (Job.empty() ? " (window)" : " " + Job[0]));
            const TProcessResult R = Crestoma(Dir, Arguments);
            EXPECT_EQ(R.Code, C.Code);
            EXPECT_EQ(R.Err, "crestoma: " + C.Says + "\n");
            EXPECT_EQ(R.Out, "");
        }
    // Compared after the loops and not within them: one damaged byte in any of the runs is enough
    // to fail, and the file is never written anew between the runs.
    EXPECT_EQ(ReadAll(Dir.File("keep.png")), Kept);
    // The exact contents of the folder are compared, so a half-written new.svg or new.pdf fails
    // the test, and so does a temporary file under a name nobody thought of. A new input file
    // above needs its name added here.
    EXPECT_EQ(Dir.Names(),
              (std::set<std::string>{"column.txt", "diagonal.csv", "empty.txt", "far.csv",
                                     "gaps.txt", "infinite.csv", "keep.png", "long.csv",
                                     "mixed.csv", "offgrid.csv", "ragged.txt", "row.txt",
                                     "subnormal.txt", "tiny.txt", "twice.csv", "word.txt"}));
}

// A name from the command line is shown in one line, whatever it holds: a line break or a
// terminal's escape in it is written as \xNN, never sent to the terminal.
TEST(SurfaceOptions, NamesInMessagesAreOneLineWithControlCharactersEscaped) {
    // Covers the places where a user's text enters a message: output names, input names, option
    // names and option values. Each of them has to go through the same escaping, so a new message
    // that shows such text deserves a case here.
    TTempDir Dir;
    Write(Dir.File("row.txt"), "1 2\n3 4\n");
    // The escape takes two hexadecimal digits, whatever follows. So "fun", a line break and
    // "ction" become fun\x0action, where the a belongs to the escape, and a tab before 2 becomes
    // \x092. The backslash is itself written as \x5c; otherwise a name that really holds the four
    // characters \x0a could not be told from one with a line break. The byte 0xff, which can never
    // occur in UTF-8, is escaped as well.
    const struct {
        std::vector<std::string> Arguments;
        int Code;
        std::string Says;
    } Cases[] = {
        {{"--function", "x", "--export", "nodir\n\x1b[7mX/a.png"},
         1,
         "cannot write nodir\\x0a\\x1b[7mX/a.png: No such file or directory"},
        {{"--function", "x", "--export", "a\n\x1b[7m.bad"},
         2,
         "cannot export to 'a\\x0a\\x1b[7m.bad': the name must end in .png, .svg or .pdf"},
        {{"--function", "x", "--export", "a\\b\xff.bad"},
         2,
         "cannot export to 'a\\x5cb\\xff.bad': the name must end in .png, .svg or .pdf"},
        {{"--function", "x", "--print-to", "a\r.png"},
         2,
         "cannot print to 'a\\x0d.png': the name must end in .pdf"},
        {{"--fun\nction", "x"}, 2, "Unknown option 'fun\\x0action'. Did you mean --function?"},
        {{"row.txt", "\x1b]0;title\x07"}, 2, "unexpected argument '\\x1b]0;title\\x07'"},
        {{"--function", "x", "--export", "a.png", "--size", "4\n4"},
         2,
         "--size must be WIDTHxHEIGHT, each from 1 to 32767, not '4\\x0a4'"},
        {{"--function", "x", "--export", "a.png", "--threads", "\t2"},
         2,
         "--threads must be a number from 1 to 256, not '\\x092'"},
        {{"--data", "no\n\x1b.txt", "--export", "a.png"},
         1,
         "cannot open no\\x0a\\x1b.txt: No such file or directory"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Says);
        const TProcessResult R = Crestoma(Dir, C.Arguments);
        EXPECT_EQ(R.Code, C.Code);
        EXPECT_EQ(R.Err, "crestoma: " + C.Says + "\n");
        EXPECT_EQ(R.Out, "");
    }
    // The cases with a good output name, a.png, must not have created it, though what was wrong in
    // them was another option or the input.
    EXPECT_EQ(Dir.Names(), std::set<std::string>{"row.txt"});
}

// However small the picture, the views fit in it: nothing but the file comes out.
TEST(SurfaceOptions, APictureOfAnySizeWritesNothingButItsFile) {
    // Sizes with a side of one or two pixels leave no room for margins, text or a colour bar, and
    // a size worked out by subtraction could fall to zero or below. The styles are varied because
    // the colour bar and the number of views change how the space is divided.
    TTempDir Dir;
    for (const char* Size : {"400x2", "2x400", "1x1", "3x3", "400x1"})
        for (const std::vector<std::string>& Style :
             {std::vector<std::string>{}, {"--colour", "height"}, {"--view", "30,30"}}) {
            SCOPED_TRACE(std::string(Size) + (Style.empty() ? "" : " " + Style[0]));
            std::vector<std::string> Arguments = {"--function", "x*y",      "--size",
                                                  Size,         "--export", "small.png"};
            Arguments.insert(Arguments.end(), Style.begin(), Style.end());
            const TProcessResult R = Crestoma(Dir, Arguments);
            EXPECT_EQ(R.Code, 0);
            // Both streams must be empty even though the run succeeds: libraries report odd sizes
            // as warnings, which would leave the exit code at 0.
            EXPECT_EQ(R.Out, "");
            EXPECT_EQ(R.Err, "");
            // A PNG file starts with the byte 0x89, so the readable letters of its signature begin
            // at index 1.
            EXPECT_EQ(ReadAll(Dir.File("small.png")).substr(1, 3), "PNG");
        }
}

// A PDF's title in its Info is the title at the picture's top, the one --title gives.
TEST(SurfaceOptions, APdfIsCalledByThePicturesTitle) {
    TTempDir Dir;
    // Exports a page with the given arguments and reads the title back with pdfinfo, a separate
    // program, so the check does not rest on the exporter's own idea of the format. When there is
    // no title line the result is "(none)", which differs from each title expected below and shows
    // up plainly in a failure.
    const auto InfoTitle = [&Dir](std::vector<std::string> Arguments) {
        Arguments.insert(Arguments.end(), {"--export", "page.pdf"});
        EXPECT_EQ(Crestoma(Dir, Arguments).Code, 0);
        const std::string Info =
            RunProcess("/usr/bin/pdfinfo", {"pdfinfo", Dir.File("page.pdf")}).Out;
        const auto At = Info.find("Title:");
        if (At == std::string::npos) return std::string("(none)");
        // "Title:" has 6 characters, and pdfinfo pads the value with spaces to line up its
        // columns. From a line such as "Title:          Saddle" this skips the label and the
        // padding and keeps "Saddle", up to the line's end.
        const auto From = Info.find_first_not_of(' ', At + 6);
        return Info.substr(From, Info.find('\n', From) - From);
    };
    EXPECT_EQ(InfoTitle({"--function", "x*y", "--title", "Saddle"}), "Saddle");
    EXPECT_EQ(InfoTitle({"--function", "x*y"}), "z = x*y");
    // An empty title takes the text off the picture, but the document still needs a name, so the
    // Info falls back to the one made from the formula.
    EXPECT_EQ(InfoTitle({"--function", "x*y", "--title", ""}), "z = x*y");
    EXPECT_EQ(InfoTitle({}), "3D Surface");
}

// A formula undefined everywhere is known only once it is computed, before anything is drawn:
// never a blank picture that looks like a result.
TEST(SurfaceOptions, ASurfaceWithNoFiniteHeightIsRefusedAndNothingIsWritten) {
    // Here the options are all well formed and the refusal can come only from the computed
    // heights. That is late enough for an output file to have been opened, which is why an old
    // file stands in the way of the first job.
    TTempDir Dir;
    Write(Dir.File("keep.pdf"), "old page");
    std::vector<std::vector<std::string>> Jobs = {
        {"--export", "keep.pdf"}, {"--export", "new.png"}, {"--export", "new.svg"}};
    if (PLOT_HAS_WINDOW) Jobs.push_back({"--print-to", "page.pdf"});
    // The formulas fail in different ways: sqrt(-1) and the logarithm of a number below zero give
    // NaN, while 1/0 gives infinity, and neither counts as a height. In the last one the heights
    // are finite but only a few steps of the smallest double apart: at x = 2 the product is 2 x
    // 4.94e-324, which prints as 1e-323.
    const struct {
        const char* Formula;
        std::string Says;
    } Cases[] = {
        {"sqrt(-1)", "the surface has no finite height: nothing to draw"},
        {"log(-1 - x*x)", "the surface has no finite height: nothing to draw"},
        {"1/0", "the surface has no finite height: nothing to draw"},
        // Heights the doubles cannot divide apart, with contours that once never ended.
        {"5e-324*x", "the heights run from -1e-323 to 1e-323, too close together to compute with"},
    };
    for (const auto& [Formula, Says] : Cases)
        for (std::vector<std::string> Arguments : Jobs) {
            // The trace is made before the insertions below, while the first argument is still the
            // job's option. After them it would be the program's name in each run. The loop takes
            // each job by value for the same reason: it is changed here and needed again for the
            // next formula.
            SCOPED_TRACE(std::string(Formula) + " " + Arguments[0]);
            Arguments.insert(Arguments.begin(),
                             {"--function", Formula, "--grid", "30", "--contours", "5"});
            Arguments.insert(Arguments.begin(), "crestoma");
            // Qt is quiet about its runtime folder when it has one.
            const TProcessResult R = RunProcess(
                CRESTOMA_PROGRAM, Arguments,
                {{"CUPS_SERVER", "/nonexistent/cups.sock"}, {"XDG_RUNTIME_DIR", Dir.Path()}},
                NoDisplay, Dir.Path());
            // Exit code 2, as for a formula that does not parse, although the trouble was found
            // only after computing.
            EXPECT_EQ(R.Code, 2);
            EXPECT_EQ(R.Err, "crestoma: " + Says + "\n");
        }
    EXPECT_EQ(ReadAll(Dir.File("keep.pdf")), "old page");
    EXPECT_EQ(Dir.Names(), std::set<std::string>{"keep.pdf"});
}

// The strokes of an SVG's lines by colour.
std::map<kernel::TColor, int> Strokes(const std::string& Svg) {
    // The tests use the size of this map, the number of different line colours, and ask whether
    // one colour is among them. A colour seen for the first time starts from a count of 0.
    std::map<kernel::TColor, int> Count;
    for (const auto& Line : testsupport::SvgLines(Svg))
        ++Count[Line.Color];
    return Count;
}

// The fill and the colouring by height are turned off in the first two exports. With them on, the
// drawing would carry many colours and the number of stroke colours would no longer tell how many
// views there are.
TEST(SurfaceOptions, AUsersSurfaceIsOneViewWithItsAxesNamedAndFourOnRequest) {
    TTempDir Dir;
    // The header is quoted and its names contain spaces and brackets, so the reader has to respect
    // the quotes. The coordinates are large and close together, as on a map: x runs from 500000 to
    // 500100, where tick values written out in full would differ in a few digits only.
    Write(Dir.File("map.csv"), "\"east (m)\",\"north (m)\",\"height (m)\"\n"
                               "500000,4100000,1\n500100,4100000,2\n"
                               "500000,4100200,3\n500100,4100200,5\n");
    ASSERT_EQ(
        Crestoma(Dir, {"--function", "x*y", "--colour", "none", "--no-fill", "--export", "one.svg"})
            .Code,
        0);
    ASSERT_EQ(Crestoma(Dir, {"--function", "x*y", "--colour", "none", "--no-fill", "--layout",
                             "four", "--export", "four.svg"})
                  .Code,
              0);
    // One mesh colour beside the black axes; the four views' colours with --layout four.
    const auto One = Strokes(ReadAll(Dir.File("one.svg")));
    // Two colours: the mesh and black. With four views below there are five: one for each view,
    // and black.
    EXPECT_EQ(One.size(), 2u);
    EXPECT_TRUE(One.count(kernel::clBlack));
    EXPECT_EQ(Strokes(ReadAll(Dir.File("four.svg"))).size(), 5u);

    // Names from the command line, and from a quoted header with units.
    ASSERT_EQ(Crestoma(Dir, {"--function", "x*y", "--xlabel", "time (s)", "--ylabel",
                             "depth & <width>", "--zlabel",
                             "T (\xc2\xb0"
                             "C)",
                             "--export", "named.svg"})
                  .Code,
              0);
    // The degree sign is spelled as its two UTF-8 bytes. The literal is split before the C because
    // a hexadecimal escape in C++ takes in each hexadecimal digit that follows, and C is one of
    // them.
    const std::string Named = ReadAll(Dir.File("named.svg"));
    // Whole, or shortened with a mark where whole it would cost the surface its size.
    for (const char* Name : {">time (s)<", ">depth",
                             ">T (\xc2\xb0"
                             "C)<"})
        EXPECT_NE(Named.find(Name), std::string::npos) << Name;
    // In XML the characters & and < have to be written as entities inside text, so the name
    // appears in its escaped form. If it was shortened instead, the text ends in the ellipsis
    // character, given here as its three UTF-8 bytes right before the closing tag.
    EXPECT_TRUE(Named.find(">depth &amp; &lt;width&gt;<") != std::string::npos ||
                Named.find("\xe2\x80\xa6<") != std::string::npos);
    ASSERT_EQ(Crestoma(Dir, {"map.csv", "--export", "map.svg"}).Code, 0);
    // The y values 4100000 and 4100200 share 4100000, written as 4.1e6, and the x values share
    // 500000. The names are searched by their beginnings, as their ends may have been cut.
    const std::string Map = ReadAll(Dir.File("map.svg"));
    // Map coordinates: the common part written once, after the name (which may be shortened).
    for (const char* Name : {">east (", "  +500000<", ">north", "  +4.1e6<", ">height (m)<"})
        EXPECT_NE(Map.find(Name), std::string::npos) << Name;
    // A header's name gives way to one on the command line.
    ASSERT_EQ(Crestoma(Dir, {"map.csv", "--zlabel", "level", "--export", "level.svg"}).Code, 0);
    const std::string Level = ReadAll(Dir.File("level.svg"));
    EXPECT_NE(Level.find(">level<"), std::string::npos);
    // The header's name must be gone from the whole file, not just from the axis, so a second
    // place that still used it would be found.
    EXPECT_EQ(Level.find("height (m)"), std::string::npos);
}

// The pixels of a PNG file as 0x00BBGGRR, read by libpng; empty on failure.
std::vector<kernel::TColor> PngPixels(const std::string& Path) {
    // The simplified interface of libpng wants the structure zeroed and its version set before the
    // first call; otherwise the read is refused.
    png_image Image{};
    Image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&Image, Path.c_str())) return {};
    // The order matters. Beginning the read fills in the file's own format, which is then replaced
    // by the one wanted, and PNG_IMAGE_SIZE is worked out from the format that stands there. For
    // 800 x 800 pixels at three bytes it gives 1,920,000. A palette file is turned into RGB on the
    // way, so pictures of both kinds can be compared.
    Image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> Bytes(PNG_IMAGE_SIZE(Image));
    if (!png_image_finish_read(&Image, nullptr, Bytes.data(), 0, nullptr)) return {};
    std::vector<kernel::TColor> Pixels;
    // Red goes into the lowest byte, as TColor holds it: the bytes 33, 66, 99 in hexadecimal
    // become 0x996633.
    for (std::size_t i = 0; i + 2 < Bytes.size(); i += 3)
        Pixels.push_back(Bytes[i] | Bytes[i + 1] << 8 | Bytes[i + 2] << 16);
    return Pixels;
}

// Pixels neither white nor grey in the left four fifths of a square picture: the surface, not
// the axes, text, background or colour bar.
std::size_t Coloured(const std::vector<kernel::TColor>& Pixels) {
    // No width is passed in, so it is taken as the root of the number of pixels, and this holds
    // for square pictures only. For 800 x 800 the side is 800, k % Side is the column, and columns
    // 0 to 639 are counted. A grey has three equal channels; the margin of 24 leaves out shades
    // that are nearly grey.
    const std::size_t Side = std::size_t(std::lround(std::sqrt(double(Pixels.size()))));
    std::size_t Count = 0;
    for (std::size_t k = 0; k < Pixels.size(); ++k) {
        const kernel::TRgb P = kernel::RgbOf(Pixels[k]);
        Count +=
            k % Side < Side * 4 / 5 && std::max({P.R, P.G, P.B}) - std::min({P.R, P.G, P.B}) > 24;
    }
    return Count;
}

// Counts different colours, however often each occurs. It tells shading from flat colour, and
// smoothed edges from hard ones, without depending on where anything is drawn.
std::size_t Distinct(const std::vector<kernel::TColor>& Pixels) {
    return std::set<kernel::TColor>(Pixels.begin(), Pixels.end()).size();
}

TEST(SurfaceOptions, AFormulaIsFilledAndLitByDefaultAndTheLightShadesIt) {
    TTempDir Dir;
    // A square size, because Coloured works out the picture's width from the number of pixels.
    const std::vector<std::string> Surface = {"--function", "sin(2*x)*cos(y)", "--grid",
                                              "30",         "--size",          "800x800"};
    // Runs the common surface with extra options and returns the decoded pixels. Comparing pixels
    // and not files keeps the tests independent of how the PNG was packed. If the run fails the
    // list is empty, and two empty lists would be equal, hence the check on Default below.
    const auto Png = [&](const std::string& Name, std::vector<std::string> More) {
        std::vector<std::string> Arguments = Surface;
        Arguments.insert(Arguments.end(), More.begin(), More.end());
        Arguments.insert(Arguments.end(), {"--export", Name});
        const TProcessResult R = Crestoma(Dir, Arguments);
        EXPECT_EQ(R.Code, 0) << R.Err;
        return PngPixels(Dir.File(Name));
    };
    const auto Default = Png("default.png", {});
    const auto Filled = Png("filled.png", {"--fill", "--colour", "height"});
    const auto Mesh = Png("mesh.png", {"--no-fill", "--colour", "height"});
    ASSERT_FALSE(Default.empty());
    // Pixel for pixel the same: filling and colouring by height are what a formula gets when
    // nothing is said.
    EXPECT_EQ(Default, Filled);
    // A fill covers areas where a mesh covers lines, so the number of coloured pixels has to rise
    // several times over. The factors here and below are set loosely so that a change in line
    // width or grid does not upset them.
    EXPECT_GE(Coloured(Filled), 4 * Coloured(Mesh));
    // One hue, no lines: only the light tells the cells apart.
    const auto Lit = Png("lit.png", {"--colour", "none", "--lines", "none"});
    // The same picture without the light is the measure: what colours it still has come from the
    // axes, the text and the one hue. Requiring five times as many leaves no doubt that the shades
    // come from the light.
    const auto Flat = Png("flat.png", {"--colour", "none", "--lines", "none", "--no-light"});
    EXPECT_GE(Distinct(Lit), 5 * Distinct(Flat));
    // The built-in surface is filled only when asked, hidden lines coming with the fill.
    ASSERT_EQ(Crestoma(Dir, {"--export", "own.png"}).Code, 0);
    ASSERT_EQ(Crestoma(Dir, {"--fill", "--export", "own-filled.png"}).Code, 0);
    EXPECT_GE(Coloured(PngPixels(Dir.File("own-filled.png"))),
              2 * Coloured(PngPixels(Dir.File("own.png"))));
    // A light from elsewhere shades otherwise.
    EXPECT_NE(Png("right.png", {"--colour", "none", "--lines", "none", "--light", "60,20"}), Lit);
}

// A PNG's pixels with their alpha, read by libpng; empty on failure.
std::vector<std::array<int, 4>> PngRgba(const std::string& Path) {
    png_image Image{};
    Image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&Image, Path.c_str())) return {};
    // Same steps as PngPixels, but four bytes a pixel, because a conversion to RGB would lose the
    // alpha that these tests are about. The channels come as stored for straight alpha, not
    // multiplied by it.
    Image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> Bytes(PNG_IMAGE_SIZE(Image));
    if (!png_image_finish_read(&Image, nullptr, Bytes.data(), 0, nullptr)) return {};
    std::vector<std::array<int, 4>> Pixels;
    for (std::size_t i = 0; i + 3 < Bytes.size(); i += 4)
        Pixels.push_back({Bytes[i], Bytes[i + 1], Bytes[i + 2], Bytes[i + 3]});
    return Pixels;
}

TEST(SurfaceOptions, ABackgroundOfNoneLeavesClearCornersAndAColourFillsThem) {
    TTempDir Dir;
    // Returns the exit code alone, so that each call can be asserted on its own line; the files
    // are read afterwards.
    const auto Export = [&](const std::string& Name, const std::string& Ground) {
        return Crestoma(Dir, {"--function", "sin(3*x)*y", "--grid", "21", "--size", "200x150",
                              "--background", Ground, "--export", Name})
            .Code;
    };
    ASSERT_EQ(Export("clear.png", "none"), 0);
    ASSERT_EQ(Export("blue.png", "#336699"), 0);
    ASSERT_EQ(Export("clear.svg", "none"), 0);
    const auto Clear = PngRgba(Dir.File("clear.png")), Blue = PngRgba(Dir.File("blue.png"));
    // The size is asserted first because the corners below are fixed indices. With 200 x 150
    // pixels they are 0, 199, 149 x 200 = 29800 and 29999, and a shorter list would be read past
    // its end.
    ASSERT_EQ(Clear.size(), 200u * 150u);
    ASSERT_EQ(Blue.size(), 200u * 150u);
    for (const std::size_t Corner :
         {std::size_t(0), std::size_t(199), std::size_t(149 * 200), std::size_t(150 * 200 - 1)}) {
        EXPECT_EQ(Clear[Corner][3], 0);
        // The colour must arrive exactly as given, #336699 as 0x33, 0x66, 0x99, and fully opaque.
        EXPECT_EQ(Blue[Corner], (std::array{0x33, 0x66, 0x99, 255}));
    }
    // Drawn where the surface is: some pixels wholly covered.
    EXPECT_GT(std::count_if(Clear.begin(), Clear.end(), [](const auto& P) { return P[3] == 255; }),
              2000);
    EXPECT_EQ(ReadAll(Dir.File("clear.svg")).find("height=\"100%\""), std::string::npos);
}

// The colour type byte of a PNG file's header: 3 for a palette, 2 for RGB.
int PngColourType(const std::string& Path) {
    // A PNG begins with 8 bytes of signature, then 4 of chunk length and 4 of chunk name. Width
    // and height take 4 bytes each and the bit depth 1, which puts the colour type at index 8 + 8
    // + 8 + 1 = 25. So 26 bytes are enough. A shorter or missing file makes the read fail and
    // gives -1, which is no colour type.
    std::ifstream In(Path, std::ios::binary);
    std::string Head(26, '\0');
    In.read(Head.data(), 26);
    return In ? int(static_cast<unsigned char>(Head[25])) : -1;
}

TEST(SurfaceOptions, AUsersSurfaceIsSmoothedAndTheBuiltInOneKeepsItsPalette) {
    TTempDir Dir;
    // The mesh has one colour and no fill, so shades between that colour and white can come from
    // smoothing and not from the surface's own colours.
    const auto Png = [&](const std::string& Name, std::vector<std::string> More) {
        std::vector<std::string> Arguments = {"--function", "x*y",      "--grid", "12",
                                              "--no-fill",  "--colour", "none"};
        Arguments.insert(Arguments.end(), More.begin(), More.end());
        Arguments.insert(Arguments.end(), {"--export", Name});
        const TProcessResult R = Crestoma(Dir, Arguments);
        EXPECT_EQ(R.Code, 0) << R.Err;
        return PngPixels(Dir.File(Name));
    };
    // A mesh of one colour: its slanted lines in the shades of nine parts a pixel between it
    // and white, or in its colour alone.
    const auto Smooth = Png("smooth.png", {});
    const auto Aliased = Png("aliased.png", {"--no-antialias"});
    ASSERT_FALSE(Smooth.empty());
    EXPECT_EQ(Png("asked.png", {"--antialias"}), Smooth);
    // Cover counted in ninths gives 1/9 to 8/9 between bare paper and full colour, which makes
    // eight shades more than the hard-edged picture has.
    EXPECT_GE(Distinct(Smooth), Distinct(Aliased) + 8);
    EXPECT_EQ(PngColourType(Dir.File("aliased.png")), 3);
    // The built-in surface keeps its palette unless smoothing is asked for.
    ASSERT_EQ(Crestoma(Dir, {"--export", "own.png"}).Code, 0);
    EXPECT_EQ(PngColourType(Dir.File("own.png")), 3);
    // Measured on the built-in surface without smoothing; the smoothed one below must pass 20 to
    // show that the option reaches this surface too.
    EXPECT_EQ(Distinct(PngPixels(Dir.File("own.png"))), 5u);
    ASSERT_EQ(Crestoma(Dir, {"--antialias", "--export", "own-smooth.png"}).Code, 0);
    // Each view's colour in shades towards white.
    EXPECT_GT(Distinct(PngPixels(Dir.File("own-smooth.png"))), 20u);
    const TProcessResult Both =
        Crestoma(Dir, {"--antialias", "--no-antialias", "--export", "x.png"});
    EXPECT_EQ(Both.Code, 2);
    EXPECT_NE(Both.Err.find("--antialias and --no-antialias cannot be given together"),
              std::string::npos)
        << Both.Err;
    // The contradiction has to be found before the output is opened.
    EXPECT_FALSE(std::filesystem::exists(Dir.File("x.png")));
}

// The lines of every <g class="Kind"> of an SVG document.
std::vector<testsupport::TCanvasLine> KindLines(const std::string& Svg, const std::string& Kind) {
    std::vector<testsupport::TCanvasLine> Lines;
    // A group is taken to run up to the next opening tag of the same form, so this relies on such
    // groups standing one after another and not within each other.
    const std::string Open = "<g class=\"" + Kind + "\">";
    for (std::size_t At = Svg.find(Open); At != std::string::npos; At = Svg.find(Open, At + 1)) {
        // For the last group the search finds nothing and End is npos. The length npos - At is
        // then larger than what remains, and substr stops at the end of the text, so no separate
        // case is needed. Searching again from At + 1 steps past the present match and cannot
        // loop.
        const std::size_t End = Svg.find("<g class=", At + 1);
        const auto Part = testsupport::SvgLines(Svg.substr(At, End - At));
        Lines.insert(Lines.end(), Part.begin(), Part.end());
    }
    return Lines;
}

TEST(SurfaceOptions, LinesOverAFilledSurfaceStandApartAtAFineGrid) {
    TTempDir Dir;
    // The length of the grid lines drawn, in pixels: a file holds each line's seen pieces as
    // paths, straight runs in one piece, so that it is their length that tells how many.
    const auto GridLines = [&](const std::string& Name, std::vector<std::string> More) {
        // Seen from straight above, this surface hides none of itself, and without axes the mesh
        // group holds grid lines alone. So the length measured depends on the choice of lines and
        // not on the view.
        std::vector<std::string> Arguments = {"--function", "x*x - y*y", "--grid", "400",
                                              "--no-axes",  "--view",    "0,90"};
        Arguments.insert(Arguments.end(), More.begin(), More.end());
        Arguments.insert(Arguments.end(), {"--export", Name});
        EXPECT_EQ(Crestoma(Dir, Arguments).Code, 0);
        double Length = 0;
        // Adding lengths makes the result independent of how runs are joined: one line of 300
        // pixels and three pieces of 100 count the same.
        for (const auto& L : KindLines(ReadAll(Dir.File(Name)), "mesh"))
            Length += std::hypot(L.X2 - L.X1, L.Y2 - L.Y1);
        return Length;
    };
    // From above, 400 lines a side on about 300 pixels: every line under a pixel from the
    // next; auto keeps about one in eight, none keeps none, all keeps each, as much of it as
    // the fill of the cells beside it leaves on the pixels.
    const double All = GridLines("all.svg", {"--lines", "all"});
    const double Auto = GridLines("auto.svg", {});
    const double None = GridLines("none.svg", {"--lines", "none"});
    // Two directions of 400 lines, each at least 200 pixels long on average: 160000 pixels. This
    // makes sure that "all" is a full measure before the other choices are compared with it.
    EXPECT_GE(All, 2 * 400 * 200.0);
    // Auto has to lie between a twelfth and a quarter of the whole. If all the lines come to
    // 240000 pixels and one in eight is kept, auto is 30000, and 120000 <= 240000 <= 360000 holds.
    EXPECT_LE(Auto * 4, All);
    EXPECT_GE(Auto * 12, All);
    // Exact equality is right for this floating-point value: with no line found nothing is added
    // to the starting 0.
    EXPECT_EQ(None, 0.0);
}

TEST(SurfaceOptions, ContoursOfABowlSeenFromAboveAreRingsInTheirOwnGroup) {
    TTempDir Dir;
    // From above, the level curves of x*x + y*y are circles around the middle of the picture,
    // which gives a shape that can be checked without knowing the scale or the levels chosen.
    const TProcessResult R = Crestoma(Dir, {"--function", "x*x + y*y", "--view", "0,90",
                                            "--contours", "5", "--export", "bowl.svg"});
    ASSERT_EQ(R.Code, 0) << R.Err;
    const std::string Svg = ReadAll(Dir.File("bowl.svg"));
    // Each part of the picture has a group with a fixed class name. People who edit or restyle the
    // file depend on these names, so renaming one is a change they would notice.
    for (const char* Kind : {"fill", "mesh", "axes", "labels", "title", "colour-bar"})
        EXPECT_NE(Svg.find("<g class=\"" + std::string(Kind) + "\">"), std::string::npos) << Kind;
    const auto Lines = KindLines(Svg, "contours");
    // Enough pieces for their mean to be a fair centre; asserted, because the divisions below need
    // at least one line.
    ASSERT_GT(Lines.size(), 50u);
    // About one centre: the middle of every end.
    double CX = 0, CY = 0;
    // The centre is the mean of the ends. Each line brings two of them, hence the division by
    // twice the number of lines. It works because the rings are even on all sides; a contour
    // running one way only would pull it off.
    for (const auto& L : Lines)
        CX += L.X1 + L.X2, CY += L.Y1 + L.Y2;
    CX /= 2.0 * double(Lines.size()), CY /= 2.0 * double(Lines.size());
    std::vector<double> Radii;
    for (const auto& L : Lines)
        for (const auto& [X, Y] : {std::pair{L.X1, L.Y1}, std::pair{L.X2, L.Y2}})
            Radii.push_back(std::hypot(X - CX, Y - CY));
    // Sorting is what makes the gaps visible: after it, points of one ring are neighbours.
    std::sort(Radii.begin(), Radii.end());
    // Rings: the radii fall into a few narrow bands with clear gaps between them.
    int Bands = 1;
    // A step of more than 4 pixels between neighbouring radii starts a new band. Radii of 50, 51,
    // 80, 81 and 110 have steps of 1, 29, 1 and 29, which makes 3 bands.
    for (std::size_t k = 1; k < Radii.size(); ++k)
        Bands += Radii[k] - Radii[k - 1] > 4.0;
    EXPECT_GE(Bands, 3);
    EXPECT_LE(Bands, 10);
    // No line comes near the centre. A stray chord across a ring, or a contour drawn at the very
    // bottom of the bowl, would have an end there.
    EXPECT_GT(Radii.front(), 20.0);
}

// A page holds contours as it holds the fill, at its own resolution: a grid ten times finer
// draws the same lines and writes not much more, on the surface and on the floor.
TEST(SurfaceOptions, ContoursOnAPageAreWrittenAtItsResolutionWhateverTheGrid) {
    TTempDir Dir;
    // The file is named after the grid, so the second round of the loop below overwrites the files
    // of the first. The text is returned by value, so that does no harm to the comparison.
    const auto Export = [&](const std::string& Grid, const std::vector<std::string>& More) {
        std::vector<std::string> Arguments = {"--function", "sin(2*x)*cos(3*y) + x*y",
                                              "--grid",     Grid,
                                              "--contours", "50",
                                              "--size",     "400x400",
                                              "--export",   "c" + Grid + ".svg"};
        Arguments.insert(Arguments.end(), More.begin(), More.end());
        const TProcessResult R = Crestoma(Dir, Arguments);
        EXPECT_EQ(R.Code, 0) << R.Err;
        return ReadAll(Dir.File("c" + Grid + ".svg"));
    };
    for (const std::vector<std::string>& More :
         {std::vector<std::string>{}, std::vector<std::string>{"--no-hidden"}}) {
        SCOPED_TRACE(More.empty() ? "hidden" : "every line");
        // The two grids are 150 and 1500 points a side: ten times as many cells along a contour, a
        // hundred times as many in all.
        const std::string Coarse = Export("150", More), Fine = Export("1500", More);
        // The bytes of the contours' groups, on the floor and on the surface: each up to the
        // next group of a kind.
        const auto Bytes = [](const std::string& Svg) {
            // Sums the length of the text from each opening tag to the next group. For a group
            // with none after it the search gives npos, and the minimum with the size of the text
            // puts the end at the end of the file.
            const std::string Open = "<g class=\"contours\">";
            double Total = 0;
            for (std::size_t At = Svg.find(Open); At != std::string::npos;
                 At = Svg.find(Open, At + 1))
                Total += double(std::min(Svg.find("<g class=", At + 1), Svg.size()) - At);
            return Total;
        };
        // The ratio below says something only if the coarse export already has plenty of contours.
        // With next to none in both files it would pass without having tested anything.
        ASSERT_GT(KindLines(Coarse, "contours").size(), 500u);
        EXPECT_GT(Bytes(Coarse), 10000.0);
        // Written at the grid's resolution, ten times the cells write ten times the pieces;
        // at the page's, a pixel's steps at most double what the coarse grid's lines take.
        EXPECT_LT(Bytes(Fine), 2.5 * Bytes(Coarse));
    }
}

// The marks themselves are measured on the canvas, in the scenes' tests.
TEST(SurfaceOptions, ContourLevelsLeaveTheColourBarsValuesAnEvenRun) {
    // Heights of x*x + y*y reach 4 + 4 = 8 at the corners. Seven levels spread evenly inside that
    // span stand 8 / 8 = 1 apart, so several of them meet the bar's own values or fall halfway
    // between them.
    TTempDir Dir;
    // Levels 1 to 7 over heights 0 to 8, whose bar has 0, 2, 4, 6 and 8; chosen levels too.
    for (const char* Contours : {"7", "1,2.5,7"}) {
        SCOPED_TRACE(Contours);
        const TProcessResult R = Crestoma(Dir, {"--function", "x*x + y*y", "--contours", Contours,
                                                "--size", "600x600", "--export", "bowl.svg"});
        ASSERT_EQ(R.Code, 0) << R.Err;
        const std::string Svg = ReadAll(Dir.File("bowl.svg"));
        const std::size_t Bar = Svg.find("<g class=\"colour-bar\">");
        ASSERT_NE(Bar, std::string::npos);
        // The bar is drawn last: its texts are the name and the ticks, nothing between.
        const std::string Texts = Svg.substr(Bar);
        // Collects the texts in the order in which they are written. The search is for the end of
        // a text's opening tag, so what follows it up to the closing tag is the text shown.
        std::vector<std::string> Written;
        const std::string Open = "preserve\">";
        for (std::size_t At = Texts.find(Open); At != std::string::npos;
             At = Texts.find(Open, At + 1)) {
            const std::size_t From = At + Open.size();
            Written.push_back(Texts.substr(From, Texts.find("</text>", From) - From));
        }
        // The exact list is compared: a value left out to make room for a contour's mark fails as
        // well as one added for it.
        EXPECT_EQ(Written, (std::vector<std::string>{"z", "0", "2", "4", "6", "8"}));
    }
}

TEST(SurfaceOptions, TheSphereViewerTakesNone) {
    TTempDir Dir;
    for (const char* Option : {"--function", "--range", "--grid", "--data", "--axes", "--no-axes",
                               "--hidden", "--no-hidden", "--colour", "--title", "--view", "--fill",
                               "--light", "--lines", "--contours"}) {
        // The value "1" stands behind each option, also those that take none, because the name is
        // refused before its value matters. Adding 2 to the pointer drops the two dashes, as the
        // message shows the bare name: "--grid" is reported as 'grid'.
        const TProcessResult R =
            RunProcess(ORBIVANT_PROGRAM, {"orbivant", Option, "1", "--export", "o.png"}, {},
                       NoDisplay, Dir.Path());
        EXPECT_EQ(R.Code, 2) << Option;
        EXPECT_EQ(R.Err, "orbivant: Unknown option '" + std::string(Option + 2) + "'.\n");
    }
    EXPECT_TRUE(Dir.Names().empty());
}

// x y - y^2 over 0..3 x 1..2 on 4 x 3 points, written out exactly.
const char* const Heights = "# x = 0 1 2 3\n"
                            "-1, 0, 1, 2\n"
                            "-2.25\t-0.75\t0.75\t2.25\n"
                            "-4 -2 0 2\n";

TEST(SurfaceOptions, AFormulaAndAFileOfItsHeightsDrawTheSameLines) {
    TTempDir Dir;
    // The first row belongs to y = 1, where x - 1 gives -1, 0, 1, 2; the second to y = 1.5, where
    // 1.5 x - 2.25 gives -2.25 to 2.25; the last to y = 2 with 2 x - 4. These numbers are exact in
    // binary, so the file and the formula arrive at the same doubles. The rows are separated by
    // commas, by tabs and by spaces, which must not matter.
    Write(Dir.File("heights.txt"), Heights);
    // The same picture: no axes, whose numbers could differ in their last digits, and one
    // title.
    const std::vector<std::string> Range = {"--range",  "0:3,1:2", "--no-axes", "--no-hidden",
                                            "--colour", "none",    "--title",   "x y - y^2",
                                            "--layout", "four"};
    // 4x3 means 4 points along x and 3 along y, to match 4 columns and 3 rows in the file. A
    // matrix holds no coordinates, so the file needs the same range as the formula to lie in the
    // same place.
    std::vector<std::string> Formula = {"--function", "x*y - y^2", "--grid",
                                        "4x3",        "--export",  "formula.svg"};
    std::vector<std::string> File = {"--data", "heights.txt", "--export", "file.svg"};
    Formula.insert(Formula.end(), Range.begin(), Range.end());
    File.insert(File.end(), Range.begin(), Range.end());
    ASSERT_EQ(Crestoma(Dir, Formula).Code, 0);
    ASSERT_EQ(Crestoma(Dir, File).Code, 0);
    const std::string Svg = ReadAll(Dir.File("formula.svg"));
    // 4 views of 4 lines of 2 segments and 3 lines of 3, none clipped away entirely.
    const std::size_t Lines = testsupport::SvgLines(Svg).size();
    // 4 x 2 + 3 x 3 = 17 segments a view, so 68 at most and 51 at least. The count guards the
    // comparison below, which two empty drawings would pass.
    EXPECT_GE(Lines, 3u * 17u);
    EXPECT_LE(Lines, 4u * 17u);
    EXPECT_EQ(Svg, ReadAll(Dir.File("file.svg")));
}

TEST(SurfaceOptions, ColumnsAndABareFileNameDrawAsTheMatrixDoes) {
    TTempDir Dir;
    Write(Dir.File("heights.txt"), Heights);
    // The same points, x y z, a scan row at a time in reverse, with blank lines between.
    Write(Dir.File("points.csv"), "x,y,z\n"
                                  "3,2,2\n2,2,0\n1,2,-2\n0,2,-4\n\n"
                                  "3,1.5,2.25\n2,1.5,0.75\n1,1.5,-0.75\n0,1.5,-2.25\n\n"
                                  "3,1,2\n2,1,1\n1,1,0\n0,1,-1\n");
    // One title for all: by default each would be named after its file.
    ASSERT_EQ(Crestoma(Dir, {"--data", "heights.txt", "--range", "0:3,1:2", "--title", "T",
                             "--export", "m.svg"})
                  .Code,
              0);
    // The points bring their own x and y, so no range is given here; the grid has to be recovered
    // from the coordinates whatever order the lines come in.
    const TProcessResult Columns =
        Crestoma(Dir, {"--data", "points.csv", "--title", "T", "--export", "c.svg"});
    ASSERT_EQ(Columns.Code, 0) << Columns.Err;
    // A file name without --data has to mean the same as with it.
    const TProcessResult Bare = Crestoma(Dir, {"points.csv", "--title", "T", "--export", "b.svg"});
    ASSERT_EQ(Bare.Code, 0) << Bare.Err;
    const std::string Matrix = ReadAll(Dir.File("m.svg"));
    // Makes sure that something was drawn before the files are compared with each other.
    EXPECT_NE(Matrix.find("<path"), std::string::npos);
    EXPECT_EQ(ReadAll(Dir.File("c.svg")), Matrix);
    EXPECT_EQ(ReadAll(Dir.File("b.svg")), Matrix);
}

TEST(SurfaceOptions, EveryNumberOfThreadsWritesTheSameBytesInEveryFormat) {
    TTempDir Dir;
    for (const char* Kind : {"png", "svg", "pdf"}) {
        std::string First;
        for (const char* Threads : {"1", "2", "5"}) {
            const std::string Name = std::string("t") + Threads + "." + Kind;
            // The grid has different sides, so the work does not divide evenly among 2 or 5
            // threads. Pieces joined in the order in which threads finish would show up as
            // different bytes.
            ASSERT_EQ(Crestoma(Dir, {"--function", "sin(3*x)*cos(2*y)", "--grid", "150x90",
                                     "--threads", Threads, "--export", Name})
                          .Code,
                      0);
            const std::string Bytes = ReadAll(Dir.File(Name));
            // The run with one thread comes first and is the measure for the others. It is
            // compared with itself as well, which is harmless.
            if (First.empty()) First = Bytes;
            EXPECT_EQ(Bytes, First) << Kind << " with " << Threads << " threads";
        }
        EXPECT_GT(First.size(), 1000u);
    }
    // Both values just outside the bounds, then a word, an empty value and a negative number. The
    // empty one is given as an argument of its own, not left out.
    for (const char* Bad : {"0", "257", "x", "", "-1"}) {
        const TProcessResult R = Crestoma(Dir, {"--threads", Bad, "--export", "bad.png"});
        EXPECT_EQ(R.Code, 2) << Bad;
        EXPECT_NE(R.Err.find("--threads must be a number from 1 to 256"), std::string::npos)
            << R.Err;
    }
    EXPECT_FALSE(std::filesystem::exists(Dir.File("bad.png")));
}

// A program runs in its user's locale, and the window program's toolkit takes it up: a locale
// that writes a decimal comma changes no byte of an export or a printed page, whose tick values
// and colour bar are numbers with a point.
TEST(SurfaceOptions, TheLocaleChangesNoByteOfAnExportOrAPrintedPage) {
    {
        // The guard lives in a block of its own and is gone before the program is started; it
        // serves to ask whether the machine has such a locale. If it has not, the test is skipped,
        // since the run would otherwise fall back to the plain locale and pass without testing
        // anything.
        const testsupport::TCommaLocale Comma;
        if (!Comma.Valid()) GTEST_SKIP() << "no locale " << testsupport::CommaLocaleName;
    }
    TTempDir Dir;
    // A flat list read in pairs of option and file name, which is why the loop below steps by 2.
    // An entry added here needs both.
    std::vector<std::string> Outputs = {"--export", "a.png",    "--export",
                                        "a.svg",    "--export", "a.pdf"};
    if (PLOT_HAS_WINDOW) Outputs.insert(Outputs.end(), {"--print-to", "p.pdf"});
    for (std::size_t k = 0; k < Outputs.size(); k += 2) {
        SCOPED_TRACE(Outputs[k + 1]);
        std::string Bytes[2];
        for (int Comma = 0; Comma < 2; ++Comma) {
            // Fractions stand both in the formula and in the range, so the locale is tested on
            // reading as well as on writing. A number reader that follows the locale would stop at
            // the point in "0.3" and see 0.
            const std::vector<std::string> Arguments = {
                "crestoma",   "--function", "0.3*x - y/7", "--range",     "-1.5:1.5,-0.8:0.4",
                "--contours", "4",          Outputs[k],    Outputs[k + 1]};
            // LC_ALL overrides the other locale variables, whatever the machine has set. Both runs
            // write to the same name, so that the name cannot make a difference; the bytes are
            // read before the next run replaces them.
            const TProcessResult R =
                RunProcess(CRESTOMA_PROGRAM, Arguments,
                           {{"CUPS_SERVER", "/nonexistent/cups.sock"},
                            {"LC_ALL", Comma ? testsupport::CommaLocaleName : "C"}},
                           NoDisplay, Dir.Path());
            ASSERT_EQ(R.Code, 0) << R.Err;
            Bytes[Comma] = ReadAll(Dir.File(Outputs[k + 1]));
        }
        EXPECT_GT(Bytes[0].size(), 1000u);
        // Compared with == inside EXPECT_TRUE, so that a failure prints one sentence and not two
        // whole binary files.
        EXPECT_TRUE(Bytes[0] == Bytes[1]) << "a decimal comma changed the file";
    }
}

TEST(SurfaceOptions, StandardInputIsReadOnceByTheProcessThatDraws) {
    TTempDir Dir;
    Write(Dir.File("heights.txt"), Heights);
    // One title for both: by default each would be named after its source.
    ASSERT_EQ(Crestoma(Dir, {"--data", "heights.txt", "--title", "T", "--export", "file.svg"}).Code,
              0);
    // Standard input can be read once. If one process read it to check the table and another to
    // draw, the second would find nothing left; equal files show that the heights reached the one
    // that draws.
    const TProcessResult Export = Crestoma(
        Dir, {"--data", "-", "--title", "T", "--export", "stdin.svg"}, Dir.File("heights.txt"));
    EXPECT_EQ(Export.Code, 0) << Export.Err;
    EXPECT_EQ(ReadAll(Dir.File("stdin.svg")), ReadAll(Dir.File("file.svg")));

    // The printed page is drawn by the window program, which reads standard input itself.
    if (PLOT_HAS_WINDOW) {
        // This path hands the work to another program, so it is the one where a table could be
        // used up on the way.
        const TProcessResult Print =
            Crestoma(Dir, {"--data", "-", "--print-to", "page.pdf"}, Dir.File("heights.txt"));
        EXPECT_EQ(Print.Code, 0) << Print.Err;
        EXPECT_EQ(ReadAll(Dir.File("page.pdf")).substr(0, 5), "%PDF-");
    }

    // Both would need it twice.
    const TProcessResult Both = Crestoma(
        Dir, {"--data", "-", "--export", "a.png", "--print-to", "b.pdf"}, Dir.File("heights.txt"));
    EXPECT_EQ(Both.Code, 2);
    EXPECT_EQ(Both.Err, "crestoma: --data - reads standard input once: give --export or "
                        "--print-to, not both\n");

    // A table from standard input is named so in a refusal.
    Write(Dir.File("bad.txt"), "1 2\n3\n");
    const TProcessResult Bad =
        Crestoma(Dir, {"--data", "-", "--export", "bad.svg"}, Dir.File("bad.txt"));
    // The message has to name the source as the user gave it. The file behind the redirection is
    // not known to the program.
    EXPECT_EQ(Bad.Code, 2);
    EXPECT_EQ(Bad.Err, "crestoma: standard input: line 2 has 1 number, the first row 2\n");
    // The names of the refused runs, a.png, b.pdf and bad.svg, are missing on purpose: none of
    // them may exist. The printed page counts only where it could be made.
    std::set<std::string> Written = {"bad.txt", "file.svg", "heights.txt", "stdin.svg"};
    if (PLOT_HAS_WINDOW) Written.insert("page.pdf");
    EXPECT_EQ(Dir.Names(), Written);
}

} // namespace

// Tables as other tools write them and NumPy's own files draw the plain matrix's picture.
TEST(SurfaceOptions, TablesAndNumpyFilesDrawThePlainMatrixsPicture) {
    // This test stands after the unnamed namespace closes, but the helpers in it remain visible to
    // the end of the source file.
    TTempDir Dir;
    // Three rows of four, with different sides, so that rows and columns mixed up by a reader
    // would change the picture.
    Write(Dir.File("plain.txt"), "1.5 2.5 3.5 2\n4 5 6 4.5\n2 1 0.5 3\n");
    Write(Dir.File("gaps.txt"), "1.5 nan 3.5 2\n4 5 6 nan\n2 1 0.5 3\n");
    // As a data frame's to_csv writes them: its index first, NaN as an empty field.
    Write(Dir.File("frame.csv"), ",0,1,2,3\n0,1.5,2.5,3.5,2.0\n1,4.0,5.0,6.0,4.5\n"
                                 "2,2.0,1.0,0.5,3.0\n");
    // A missing value is an empty field, once in the middle of a line and once at its end, where
    // the line stops with a comma. A reader that drops trailing empty fields would find that row
    // one number short.
    Write(Dir.File("frame-gaps.csv"), ",0,1,2,3\n0,1.5,,3.5,2.0\n1,4.0,5.0,6.0,\n"
                                      "2,2.0,1.0,0.5,3.0\n");
    // Semicolons separate the fields and the comma is the decimal mark: "1,5" is 1.5. The first
    // column holds row names and must not be taken for heights.
    Write(Dir.File("europe.csv"), "site;a;b;c;d\nnorth;1,5;2,5;3,5;2\nmiddle;4;5;6;4,5\n"
                                  "south;2;1;0,5;3\n");
    // NumPy itself writes these files, so the reader is tested against the real format. The second
    // array is stored column by column in big-endian 4-byte floats; its values, halves and small
    // integers, are exact in that size, so the picture can still match to the byte. The archives
    // differ in compression, and in each the one-dimensional array stands before the heights.
    const TProcessResult Numpy =
        RunProcess("/usr/bin/python3",
                   {"python3", "-c",
                    "import numpy as n\n"
                    "z = n.array([[1.5, 2.5, 3.5, 2], [4, 5, 6, 4.5], [2, 1, 0.5, 3]])\n"
                    "n.save('heights.npy', z)\n"
                    "n.save('fortran.npy', n.asfortranarray(z.astype('>f4')))\n"
                    "n.savez_compressed('heights.npz', x=n.arange(4), z=z)\n"
                    "n.savez('first.npz', t=n.arange(3), heights=z)\n"},
                   {}, {}, Dir.Path());
    // The rest of the test needs the files, so it stops here with Python's own message when NumPy
    // is not installed.
    ASSERT_EQ(Numpy.Code, 0) << Numpy.Err;
    // The same title goes to each export, because the default one would come from the name of the
    // input and make the files differ. The kind of output follows from the ending of Out.
    const auto Export = [&Dir](const std::vector<std::string>& Data, const std::string& Out) {
        std::vector<std::string> Arguments = Data;
        for (const char* Word : {"--title", "T", "--export"})
            Arguments.push_back(Word);
        Arguments.push_back(Out);
        const TProcessResult R = Crestoma(Dir, Arguments);
        EXPECT_EQ(R.Code, 0) << R.Err;
        return ReadAll(Dir.File(Out));
    };
    const std::string Plain = Export({"--data", "plain.txt"}, "plain.svg");
    const std::string Gaps = Export({"--data", "gaps.txt"}, "gaps.svg");
    // If a gap changed nothing in the drawing, matching either of these two would prove little.
    ASSERT_NE(Plain, Gaps);
    // Over its indices, the axes named so.
    EXPECT_NE(Plain.find(">column<"), std::string::npos);
    EXPECT_NE(Plain.find(">row<"), std::string::npos);
    EXPECT_EQ(Export({"--data", "frame.csv"}, "frame.svg"), Plain);
    EXPECT_EQ(Export({"--data", "frame-gaps.csv"}, "frame-gaps.svg"), Gaps);
    EXPECT_EQ(Export({"--data", "europe.csv"}, "europe.svg"), Plain);
    EXPECT_EQ(Export({"--data", "heights.npy"}, "npy.svg"), Plain);
    EXPECT_EQ(Export({"--data", "fortran.npy"}, "fortran.svg"), Plain);
    // The first array in this archive has one dimension and a name with no meaning for the axes;
    // the two-dimensional one has to be picked as the heights.
    EXPECT_EQ(Export({"--data", "first.npz"}, "first.svg"), Plain);
    // x 0..3 as given: the same place, x named x.
    const std::string Npz = Export({"--data", "heights.npz"}, "npz.svg");
    // Not compared byte for byte, since the x array gives the axis another name. The rows have no
    // array of their own and keep the default name.
    EXPECT_EQ(Npz.find(">column<"), std::string::npos);
    EXPECT_NE(Npz.find(">row<"), std::string::npos);
    // PNG too, byte for byte.
    EXPECT_EQ(Export({"--data", "heights.npy"}, "npy.png"),
              Export({"--data", "plain.txt"}, "plain.png"));
}

TEST(SurfaceOptions, BadTablesAndNumpyFilesAreRefusedInOneLineAndNothingIsWritten) {
    TTempDir Dir;
    Write(Dir.File("spaces.txt"), "1,5 2,5\n3,5 4,5\n");
    // The length is given because the text contains zero bytes, at which a plain literal would
    // end. After 6 bytes of signature and 2 of version, the header's length is stored as 16, but
    // only 15 characters follow: 6 + 2 + 2 + 15 = 25.
    Write(Dir.File("cut.npy"), std::string("\x93NUMPY\x01\x00\x10\x00{'descr': '<f8'", 25));
    // A zip archive without entries consists of its end record alone: 4 bytes of signature and 18
    // more, all zero here, 22 in total. It is a well-formed archive, so the refusal has to come
    // from finding no array and not from a damaged file.
    Write(Dir.File("empty.npz"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    struct TCase {
        std::vector<std::string> Arguments;
        int Code;
        std::string Says;
    };
    // In "1,5 2,5" the comma may be a decimal mark or a separator, and both readings give numbers.
    // The program asks instead of choosing, since a wrong choice would draw a believable but false
    // surface. The case with the delimiter "|" uses the same file and expects the message about
    // the option, which is therefore checked first.
    const TCase Cases[] = {
        {{"--data", "spaces.txt"},
         2,
         "spaces.txt: line 1 is ambiguous: \"1,5 2,5\" has commas between digits and spaces "
         "between fields; say whether the comma is the decimal mark (--decimal ,) or separates "
         "numbers (--delimiter ,)"},
        {{"--data", "spaces.txt", "--delimiter", "|"},
         2,
         "the delimiter must be \",\", \";\", \"tab\" or \"space\", not \"|\""},
        {{"--data", "spaces.txt", "--decimal", "'"}, 2, "the decimal mark must be \".\" or \",\""},
        {{"--function", "x", "--decimal", ","}, 2, "--decimal goes with --data"},
        {{"--data", "cut.npy"}, 2, "cut.npy: the array's header is cut short"},
        {{"--data", "empty.npz"}, 2, "empty.npz: an empty archive: no array in it"},
    };
    for (const TCase& Case : Cases) {
        std::vector<std::string> Arguments = Case.Arguments;
        Arguments.insert(Arguments.end(), {"--export", "out.png"});
        const TProcessResult R = Crestoma(Dir, Arguments);
        EXPECT_EQ(R.Code, Case.Code) << Case.Arguments[1];
        // The message is searched for and not compared whole, so the count of line breaks below is
        // what keeps it to a single line.
        EXPECT_NE(R.Err.find(Case.Says), std::string::npos) << R.Err;
        EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << R.Err;
        EXPECT_FALSE(std::filesystem::exists(Dir.File("out.png")));
    }
    // Told which reading is meant, the same file draws.
    EXPECT_EQ(Crestoma(Dir, {"--data", "spaces.txt", "--decimal", ",", "--export", "d.png"}).Code,
              0);
    EXPECT_EQ(Crestoma(Dir, {"--data", "spaces.txt", "--delimiter", ",", "--export", "c.png"}).Code,
              0);
}
