// The crestoma program run as a user runs it: options, exit codes, exported and printed files.
#include "tests/crestoma/crestoma_test_util.h"
#include "tests/support/svg_lines.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace wireplot;

namespace {

using crestomatest::ExpectedPicture;
using crestomatest::Quarters;

struct TRun {
    // Stays -1 when the program did not end normally, which matches none of the exit codes the
    // tests expect.
    int Code = -1;
    QString Out, Err;
};

// Runs the program at CRESTOMA_PATH to its end and hands back its exit code and both output
// streams. The path goes first in Argv because a program's arguments begin with its own name.
// Unset lists environment variables for RunProcess to take away.
TRun Crestoma(const QStringList& Arguments, const std::vector<std::string>& Unset = {}) {
    std::vector<std::string> Argv = {CRESTOMA_PATH};
    for (const QString& Argument : Arguments)
        Argv.push_back(Argument.toStdString());
    // CUPS is pointed at a socket that does not exist, so no result depends on the printers of the
    // machine running the tests.
    const testsupport::TProcessResult Process =
        testsupport::RunProcess(Argv[0], Argv, {{"CUPS_SERVER", "/nonexistent/cups.sock"}}, Unset);
    TRun Run;
    // ADD_FAILURE is used since gtest's ASSERT macros cannot stand in a function that returns a
    // value. The caller goes on with Code -1 and empty output.
    if (Process.Code < 0) {
        ADD_FAILURE() << "crestoma did not end normally";
        return Run;
    }
    Run.Code = Process.Code;
    Run.Out = QString::fromStdString(Process.Out);
    Run.Err = QString::fromStdString(Process.Err);
    return Run;
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
    const TRun Help = Crestoma({QStringLiteral("--help")});
    EXPECT_EQ(Help.Code, 0);
    for (const char* Word : {"--export", "--size", "--print-to", "--version", "400x400", "surface"})
        EXPECT_TRUE(Help.Out.contains(QLatin1String(Word))) << Word << " in\n"
                                                            << qPrintable(Help.Out);
    EXPECT_TRUE(Help.Err.isEmpty());

    const TRun Version = Crestoma({QStringLiteral("--version")});
    EXPECT_EQ(Version.Code, 0);
    // Compared whole, final newline included. CRESTOMA_VERSION has to be a string literal, as it
    // is joined to its neighbours at compile time.
    EXPECT_EQ(Version.Out, QStringLiteral("crestoma " CRESTOMA_VERSION "\n"));
}

struct TBadCall {
    QStringList Arguments;
    int Code;
    const char* Says;
};

TEST(CommandLine, RefusesWhatItCannotDoWithAMessageAndItsCode) {
    QTemporaryDir Dir;
    // These directories are never made, so the arguments are well formed and only the writing can
    // fail.
    const QString Missing = Dir.filePath(QStringLiteral("no/such/dir/picture.png"));
    // Code 2 stands for a command line that is refused, code 1 for a valid one whose work fails.
    // The sizes try both ends of the range: a width of 0 and one of 40000.
    const std::vector<TBadCall> Calls = {
        {{"--shade"}, 2, "Unknown option"},
        {{"a.txt", "picture.png"}, 2, "unexpected argument 'picture.png'"},
        {{"--size", "10x10"}, 2, "--size goes with --export"},
        {{"--export", Dir.filePath("p.png"), "--size", "0x10"}, 2, "--size must be WIDTHxHEIGHT"},
        {{"--export", Dir.filePath("p.png"), "--size", "40000x10"},
         2,
         "--size must be WIDTHxHEIGHT"},
        {{"--export", Dir.filePath("p.bmp")}, 2, "must end in .png, .svg or .pdf"},
        {{"--print-to", Dir.filePath("p.png")}, 2, "must end in .pdf"},
        {{"--export", Missing}, 1, "cannot write"},
    };
    for (const TBadCall& Call : Calls) {
        SCOPED_TRACE(qPrintable(Call.Arguments.join(' ')));
        const TRun Run = Crestoma(Call.Arguments);
        EXPECT_EQ(Run.Code, Call.Code);
        EXPECT_TRUE(Run.Err.startsWith(QStringLiteral("crestoma: "))) << qPrintable(Run.Err);
        EXPECT_TRUE(Run.Err.contains(QLatin1String(Call.Says))) << qPrintable(Run.Err);
        EXPECT_TRUE(Run.Out.isEmpty());
    }
    // Looks at the top of Dir only, which is where p.png and p.bmp would have appeared.
    EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files).isEmpty()) << "no file left behind";
}

TEST(CommandLine, WithoutADisplayTheWindowCannotOpen) {
    // QT_QPA_PLATFORM goes too, since it could name a platform such as offscreen that needs no
    // display.
    const TRun Run = Crestoma({}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_EQ(Run.Code, 1);
    EXPECT_TRUE(Run.Err.contains(QStringLiteral("no display"))) << qPrintable(Run.Err);
}

TEST(CommandLine, ExportsThePngOfTheWindowsPictureAtAnySize) {
    QTemporaryDir Dir;
    const QString Png = Dir.filePath(QStringLiteral("surface.png"));
    ASSERT_EQ(Crestoma({QStringLiteral("--export"), Png}).Code, 0);
    // QImage's equality also compares pixel formats, so the loaded PNG is converted first.
    EXPECT_EQ(QImage(Png).convertToFormat(QImage::Format_RGB32), ExpectedPicture());

    const QString Wide = Dir.filePath(QStringLiteral("wide.png"));
    ASSERT_EQ(
        Crestoma({QStringLiteral("--export"), Wide, QStringLiteral("--size"), "300x150"}).Code, 0);
    const QImage Image = QImage(Wide).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(Image.size(), QSize(300, 150));
    // Each view stays in its own quarter of the wider picture.
    for (const auto& Q : Quarters) {
        const crestomatest::TColourSpread S = crestomatest::Spread(Image, Q.Color);
        // Must hold for the means to say anything: with no pixel found they stay 0, which would
        // pass for the top left quarter.
        EXPECT_GT(S.Count, 100);
        // 150 is the middle of the wide picture, 200 that of the 400 pixel one. Red has CentreX
        // 300, so its mean must lie right of 150; its CentreY of 99 wants a mean Y of at most 75.
        EXPECT_EQ(S.MeanX > 150, Q.CentreX > 200);
        EXPECT_EQ(S.MeanY > 75, Q.CentreY > 200);
    }
}

struct TSvgLine {
    int X1, Y1, X2, Y2;
};

// Lines of the exported SVG by stroke colour.
std::map<QString, std::vector<TSvgLine>> SvgLines(const QString& Path) {
    QFile File(Path);
    // A file that does not open is reported here and gives an empty map, so the caller's search
    // for a colour fails as well.
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    std::map<QString, std::vector<TSvgLine>> Lines;
    for (const testsupport::TCanvasLine& L : testsupport::SvgLines(File.readAll().toStdString()))
        Lines[QColor(crestomatest::Rgb(L.Color)).name()].push_back({L.X1, L.Y1, L.X2, L.Y2});
    return Lines;
}

TEST(CommandLine, SvgHoldsEveryMeshLineAndCutsTheNearViewAtItsQuarter) {
    QTemporaryDir Dir;
    const QString Svg = Dir.filePath(QStringLiteral("surface.svg"));
    ASSERT_EQ(Crestoma({QStringLiteral("--export"), Svg}).Code, 0);
    const auto Lines = SvgLines(Svg);
    // Counts the lines of every colour; each view then takes its own away, so what remains belongs
    // to no view.
    std::size_t All = 0;
    for (const auto& [Colour, List] : Lines)
        All += List.size();

    for (std::size_t View = 0; View < Quarters.size(); ++View) {
        const auto& Q = Quarters[View];
        SCOPED_TRACE(testing::Message() << "view " << View);
        // Made by the same conversion as the map's keys, a name like "#ff0000", or the search
        // would miss.
        const QString Colour = QColor(crestomatest::Rgb(Q.Color)).name();
        const auto Found = Lines.find(Colour);
        ASSERT_NE(Found, Lines.end());
        const std::vector<TSvgLine>& Mine = Found->second;
        bool Inside = true;
        int OnLeft = 0, OnRight = 0, OnTop = 0, OnBottom = 0;
        for (const TSvgLine& L : Mine)
            for (const auto& [X, Y] : {std::pair{L.X1, L.Y1}, std::pair{L.X2, L.Y2}}) {
                // Edges count as inside because neighbours share them: x = 200 is both the red
                // quarter's Left and the green one's Right.
                Inside = Inside && X >= Q.Left && X <= Q.Right && Y >= Q.Top && Y <= Q.Bottom;
                // Adds 1 for each end point on the edge, so a line running along it counts twice.
                OnLeft += X == Q.Left;
                OnRight += X == Q.Right;
                OnTop += Y == Q.Top;
                OnBottom += Y == Q.Bottom;
            }
        EXPECT_TRUE(Inside) << "no line beyond the quarter";
        if (View == 1) {
            // Seen from close by, the mesh overfills the quarter and is cut on all four edges.
            EXPECT_LT(Mine.size(), 3280u);
            // Keeps a view that lost nearly all its lines from passing as merely cut.
            EXPECT_GT(Mine.size(), 1000u);
            EXPECT_GT(OnLeft, 0);
            EXPECT_GT(OnRight, 0);
            EXPECT_GT(OnTop, 0);
            EXPECT_GT(OnBottom, 0);
        } else {
            EXPECT_EQ(Mine.size(), 3280u);
        }
        All -= Mine.size();
    }
    EXPECT_EQ(All, 0u) << "lines in other colours";
}

TEST(CommandLine, PdfExportIsOnePageOfThePicturesSize) {
    QTemporaryDir Dir;
    const QString Pdf = Dir.filePath(QStringLiteral("surface.pdf"));
    ASSERT_EQ(Crestoma({QStringLiteral("--export"), Pdf}).Code, 0);
    const crestomatest::TPdfInfo Info = crestomatest::PdfInfo(Pdf);
    EXPECT_EQ(Info.Pages, 1);
    // 400 pixels of 1/96 inch are 300 points.
    EXPECT_NEAR(Info.Width, 300, 1);
    EXPECT_NEAR(Info.Height, 300, 1);
}

TEST(CommandLine, PrintsOneLandscapePageWithTheFourViewsToAPdf) {
    QTemporaryDir Dir;
    const QString Pdf = Dir.filePath(QStringLiteral("page.pdf"));
    const TRun Run = Crestoma({QStringLiteral("--print-to"), Pdf});
    ASSERT_EQ(Run.Code, 0) << qPrintable(Run.Err);
    const crestomatest::TPdfInfo Info = crestomatest::PdfInfo(Pdf);
    EXPECT_EQ(Info.Pages, 1);
    EXPECT_GT(Info.Width, Info.Height);
    // Wants over 1000 pixels of each view's exact colour, their mean in the right quarter of the
    // page. Its ASSERTs leave only the helper, not this test, so checks added after it would still
    // run.
    crestomatest::ExpectFourViewsOnPage(crestomatest::RenderPdf(Pdf, 60));
}

} // namespace
