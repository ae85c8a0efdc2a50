// The orbivant program run as a user runs it, without a display.
#include "orbivant/drawsph.h"
#include "orbivant_test_util.h"
#include "platform/bitmap.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/run_process.h"
#include "tests/support/svg_lines.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace wireplot;

namespace {

using namespace orbtest;

// The defaults describe a run that did not succeed, so a result that was not filled in cannot pass
// for exit code 0.
struct TRun {
    bool Finished = false;
    int Code = -1;
    QString Out, Err;
};

// Each test gets its own empty directories and starts the real program as a separate process.
// Tests can therefore demand an exact list of files, and an abort of the program shows up as a
// result instead of ending the test run.
class OrbivantProgram : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(Runtime.isValid());
    }

    /// Runs the program in the test's directory with no display and no print server.
    TRun Run(const QStringList& Arguments,
             const std::vector<std::pair<QString, QString>>& Environment = {}) {
        // The program's path serves both as the file to start and as its own first argument, as a
        // shell would pass it.
        std::vector<std::string> Argv = {ORBIVANT_PROGRAM};
        for (const QString& Argument : Arguments)
            Argv.push_back(Argument.toStdString());
        // As in a login session; Qt warns on stderr without it.
        std::vector<std::pair<std::string, std::string>> Set = {
            {"CUPS_SERVER", "/nonexistent/cups.sock"},
            {"XDG_RUNTIME_DIR", Runtime.path().toStdString()}};
        // These are removed from the inherited environment, or the result would depend on the
        // desktop where the tests happen to run.
        std::vector<std::string> Unset;
        for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            Unset.emplace_back(Name);
        for (const auto& [Name, Value] : Environment) {
            // A variable a test asks for must leave the removal list; otherwise it would be named
            // both to be set and to be removed.
            std::erase(Unset, Name.toStdString());
            Set.emplace_back(Name.toStdString(), Value.toStdString());
        }
        const testsupport::TProcessResult Process =
            testsupport::RunProcess(Argv[0], Argv, Set, Unset, Dir.path().toStdString(), {}, 60);
        TRun Result;
        // After a timeout the exit code says nothing about the program, so tests assert Finished
        // before they look at Code.
        Result.Finished = !Process.TimedOut;
        Result.Code = Process.Code;
        Result.Out = QString::fromLocal8Bit(Process.Out);
        Result.Err = QString::fromLocal8Bit(Process.Err);
        return Result;
    }

    QString Path(const QString& Name) const { return Dir.filePath(Name); }
    QStringList Files() const {
        // Hidden entries are included so that a temporary file left behind under a dot name is
        // noticed as well.
        return QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Draws the picture inside the test process, with no file or command line involved, as the
    // reference for the exported PNG.
    static QImage Expected(int Width, int Height) {
        platform::TBitmap Bitmap(Width, Height);
        orbivant::DrawSpheres(Bitmap.Canvas(), 2);
        return Bitmap.Image();
    }

    // Runtime is kept apart from Dir, so whatever lands in the runtime directory does not appear
    // in Files(). Both directories are deleted with the fixture.
    QTemporaryDir Dir, Runtime;
};

// One line on stderr, headed by the program's name.
void ExpectOneErrorLine(const TRun& R, const QString& Fragment) {
    EXPECT_TRUE(R.Err.startsWith(QStringLiteral("orbivant: "))) << R.Err.toStdString();
    // One newline in all, together with the check that the text ends in one, means exactly one
    // complete line.
    EXPECT_EQ(R.Err.count(u'\n'), 1) << R.Err.toStdString();
    EXPECT_TRUE(R.Err.endsWith(u'\n'));
    EXPECT_TRUE(R.Err.contains(Fragment, Qt::CaseInsensitive))
        << "'" << Fragment.toStdString() << "' not in: " << R.Err.toStdString();
    // Errors must stay out of standard output, where a script would take them for results.
    EXPECT_TRUE(R.Out.isEmpty()) << R.Out.toStdString();
}

TEST_F(OrbivantProgram, HelpAndVersionGoToStdout) {
    const TRun Help = Run({QStringLiteral("--help")});
    ASSERT_TRUE(Help.Finished);
    EXPECT_EQ(Help.Code, 0);
    for (const char* Option : {"--export", "--size", "--print-to", "--version", "--help"})
        EXPECT_TRUE(Help.Out.contains(QString::fromLatin1(Option))) << Option;
    EXPECT_TRUE(Help.Out.contains(QStringLiteral("orbivant [options]"))) << Help.Out.toStdString();
    EXPECT_TRUE(Help.Out.contains(QStringLiteral("360x360")));
    // In brief what the manual page says: how printing chooses its printer, the exit codes.
    for (const char* Words : {"default CUPS destination", "CUPS_SERVER", "Exit status: 0 done; 1",
                              "2 bad arguments", "orbivant(1)"})
        EXPECT_TRUE(Help.Out.contains(QString::fromLatin1(Words))) << Words;
    EXPECT_TRUE(Help.Err.isEmpty()) << Help.Err.toStdString();

    const TRun Version = Run({QStringLiteral("--version")});
    EXPECT_EQ(Version.Code, 0);
    // Anchored at both ends, so a banner or a second line besides the name and the three numbers
    // would fail.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^orbivant \\d+\\.\\d+\\.\\d+\\n$"))
                    .match(Version.Out)
                    .hasMatch())
        << Version.Out.toStdString();
    EXPECT_TRUE(Version.Err.isEmpty());
    // Neither option may leave anything on disk.
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(OrbivantProgram, BadArgumentsGiveOneLineAndExitCodeTwo) {
    // Says is a fragment the error line must contain, compared without regard to case.
    struct TCase {
        QStringList Arguments;
        const char* Says;
    };
    const auto Export = [](const char* File, const char* Size) {
        return QStringList{QStringLiteral("--export"), QString::fromLatin1(File),
                           QStringLiteral("--size"), QString::fromLatin1(Size)};
    };
    // Each bad size fails in its own way: zero, a sign, a missing or non-numeric part, a fraction.
    // 40000 is above the signed 16-bit limit of 32767, 65536 would wrap to 0 in 16 bits, and
    // 99999999999 does not fit in 32. The quotes in the fragments require the message to repeat
    // the size as it was typed.
    const TCase Cases[] = {
        {{QStringLiteral("--bogus")}, "bogus"},
        {{QStringLiteral("picture.png")}, "picture.png"},
        {{QStringLiteral("--export")}, "--export"},
        {{QStringLiteral("--export"), QStringLiteral("picture.gif")}, "picture.gif"},
        {{QStringLiteral("--export"), QStringLiteral("picture")}, ".png"},
        {{QStringLiteral("--print-to"), QStringLiteral("page.png")}, ".pdf"},
        {{QStringLiteral("--size"), QStringLiteral("100x100")}, "--export"},
        {Export("p.png", "0x360"), "'0x360'"},
        {Export("p.png", "360x0"), "'360x0'"},
        {Export("p.png", "-360x360"), "'-360x360'"},
        {Export("p.svg", "360"), "'360'"},
        {Export("p.svg", "axb"), "'axb'"},
        {Export("p.svg", "36.5x36"), "'36.5x36'"},
        {Export("p.pdf", "40000x360"), "'40000x360'"},
        {Export("p.pdf", "360x65536"), "'360x65536'"},
        {Export("p.png", "99999999999x1"), "'99999999999x1'"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Arguments.join(u' ').toStdString());
        const TRun R = Run(C.Arguments);
        ASSERT_TRUE(R.Finished);
        EXPECT_EQ(R.Code, 2);
        ExpectOneErrorLine(R, QString::fromLatin1(C.Says));
        // Arguments have to be judged before any output is opened, or an empty picture file could
        // be left behind.
        EXPECT_TRUE(Files().isEmpty()) << Files().join(u' ').toStdString();
    }
}

TEST_F(OrbivantProgram, OutputThatCannotBeWrittenGivesExitCodeOneAndNoFile) {
    // Directories take the names of the output files. Opening a directory for writing fails for
    // any user, even one whom file permissions would not stop.
    for (const char* Name : {"taken.png", "taken.svg", "taken.pdf", "taken-page.pdf"})
        ASSERT_TRUE(QDir(Dir.path()).mkdir(QString::fromLatin1(Name)));
    const QStringList Before = Files();
    // Each format meets both obstacles: a parent directory that does not exist and a name already
    // held by a directory.
    const QStringList Cases[] = {
        {QStringLiteral("--export"), Path(QStringLiteral("missing/picture.png"))},
        {QStringLiteral("--export"), Path(QStringLiteral("missing/picture.svg"))},
        {QStringLiteral("--export"), Path(QStringLiteral("missing/picture.pdf"))},
        {QStringLiteral("--print-to"), Path(QStringLiteral("missing/page.pdf"))},
        {QStringLiteral("--export"), QStringLiteral("taken.png")},
        {QStringLiteral("--export"), QStringLiteral("taken.svg")},
        {QStringLiteral("--export"), QStringLiteral("taken.pdf")},
        {QStringLiteral("--print-to"), QStringLiteral("taken-page.pdf")},
    };
    for (const QStringList& Arguments : Cases) {
        SCOPED_TRACE(Arguments.join(u' ').toStdString());
        const TRun R = Run(Arguments);
        ASSERT_TRUE(R.Finished);
        EXPECT_EQ(R.Code, 1);
        // Arguments[1] is the file name, which the message must repeat as it was given, whether
        // absolute or relative.
        ExpectOneErrorLine(R, QStringLiteral("cannot write ") + Arguments[1]);
        // Comparing with the earlier list catches both a half-written file and a directory that
        // was removed or replaced.
        EXPECT_EQ(Files(), Before);
        // Also looks inside the directories, where output or a temporary file might have been put
        // by mistake.
        for (const QString& Name : Before)
            EXPECT_TRUE(QDir(Path(Name)).isEmpty()) << Name.toStdString();
    }
}

TEST_F(OrbivantProgram, WithoutDisplayTheWindowIsRefusedInOneLine) {
    struct TCase {
        std::vector<std::pair<QString, QString>> Environment;
        const char* Says;
    };
    // With an empty environment both display variables stay removed. The other two cases each put
    // one variable back through Run, which takes it off the removal list.
    const TCase Cases[] = {
        {{}, "display"},
        // A display named but not there, and a platform that needs one.
        {{{QStringLiteral("DISPLAY"), QStringLiteral(":64999")}}, "':64999'"},
        {{{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}}, "display"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Says);
        // No arguments at all is the request for the window.
        const TRun R = Run({}, C.Environment);
        ASSERT_TRUE(R.Finished);
        EXPECT_EQ(R.Code, 1) << "-1 is a crash";
        ExpectOneErrorLine(R, QString::fromLatin1(C.Says));
    }
}

// Qt's own options go to Qt with the window: here it gets as far as looking for a display.
TEST_F(OrbivantProgram, QtsOwnOptionsAreTakenForTheWindow) {
    // Single and double dashes, separate and joined values and an option without a value are
    // covered. Had the program rejected one as its own, the exit code would be 2; 1 with a message
    // about the display shows that it got past the argument check.
    for (const QStringList& Arguments :
         {QStringList{QStringLiteral("-style"), QStringLiteral("fusion")},
          QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"),
                      QStringLiteral("-reverse")},
          QStringList{QStringLiteral("--style=fusion")}}) {
        SCOPED_TRACE(Arguments.join(u' ').toStdString());
        const TRun R = Run(Arguments);
        ASSERT_TRUE(R.Finished);
        EXPECT_EQ(R.Code, 1);
        ExpectOneErrorLine(R, QStringLiteral("display"));
    }
}

TEST_F(OrbivantProgram, PngExportIsThePictureOfTheRequestedSize) {
    struct TCase {
        QStringList SizeArguments;
        QSize Size;
    };
    // The default size, another square and an oblong one; the last would reveal swapped width and
    // height.
    const TCase Cases[] = {
        {{}, {360, 360}},
        {{QStringLiteral("--size"), QStringLiteral("224x224")}, {224, 224}},
        {{QStringLiteral("--size"), QStringLiteral("500x300")}, {500, 300}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Size.width());
        // The width in the name keeps the pictures apart, and picture360.png is read again after
        // the loop.
        const QString File = Path(QStringLiteral("picture%1.png").arg(C.Size.width()));
        const TRun R = Run(QStringList{QStringLiteral("--export"), File} + C.SizeArguments);
        ASSERT_TRUE(R.Finished);
        EXPECT_EQ(R.Code, 0) << R.Err.toStdString();
        EXPECT_TRUE(R.Out.isEmpty() && R.Err.isEmpty())
            << R.Out.toStdString() << R.Err.toStdString();
        // The PNG reader picks its own pixel format, and pictures of different formats can compare
        // unequal, so this one is brought to a fixed format first.
        const QImage Picture = QImage(File).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(Picture.size(), C.Size);
        EXPECT_TRUE(Picture == Expected(C.Size.width(), C.Size.height()));
    }
    const QImage Default(Path(QStringLiteral("picture360.png")));
    // The reference comes from the same drawing code, so two equally blank pictures would match.
    // These fixed pixels show that something was really drawn.
    EXPECT_EQ(Default.pixel(BigGrid.Origin(6)), Blue);
    EXPECT_EQ(Default.pixel(12, 12), Red);
}

// Export is a whole process that people script: it must not load the print service's library
// (and the dozens it pulls in) that only printing needs.
TEST_F(OrbivantProgram, ExportLoadsNoPrintLibrary) {
    for (const QString& Name : {QStringLiteral("lean.png"), QStringLiteral("lean.svg")}) {
        SCOPED_TRACE(Name.toStdString());
        // LD_DEBUG=files makes the dynamic loader report the libraries it loads on standard error,
        // which is why Err is not expected to be empty here.
        const TRun R = Run({QStringLiteral("--export"), Name},
                           {{QStringLiteral("LD_DEBUG"), QStringLiteral("files")}});
        ASSERT_TRUE(R.Finished);
        EXPECT_EQ(R.Code, 0);
        // Proves that the trace is there; without it the absence of libcups would mean nothing.
        EXPECT_TRUE(R.Err.contains(QStringLiteral("libstdc++"))) << "no loader trace";
        EXPECT_FALSE(R.Err.contains(QStringLiteral("libcups"))) << "libcups was loaded";
    }
}

TEST_F(OrbivantProgram, SvgExportHoldsEveryCanvasLine) {
    const QString File = Path(QStringLiteral("picture.svg"));
    const TRun R = Run({QStringLiteral("--export"), File});
    ASSERT_TRUE(R.Finished);
    ASSERT_EQ(R.Code, 0) << R.Err.toStdString();
    QFile Svg(File);
    ASSERT_TRUE(Svg.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(Svg.readAll());
    EXPECT_TRUE(Text.contains(QStringLiteral("width=\"360\" height=\"360\"")));

    // Repeats the drawing on a canvas of the same size that records its lines, to give the
    // expected list.
    testsupport::TRecordingCanvas Canvas(360, 360);
    orbivant::DrawSpheres(Canvas, 2);

    const std::vector<testsupport::TCanvasLine> Lines = testsupport::SvgLines(Text.toStdString());
    // These counters hide the colours of the same names within this test; the comparisons below
    // use the kernel's colour constants instead.
    int Red = 0, Fuchsia = 0, Blue = 0;
    for (const testsupport::TCanvasLine& L : Lines) {
        // A comparison adds 1 when true and 0 when false.
        Red += L.Color == kernel::clRed;
        Fuchsia += L.Color == kernel::clFuchsia;
        Blue += L.Color == kernel::clBlue;
    }
    // The three colours account for the whole picture: 9 * (12 + 360 + 500) = 7848, so no line has
    // any other colour.
    EXPECT_EQ(Lines.size(), 7848u);
    EXPECT_EQ(Red, 9 * 12);
    EXPECT_EQ(Fuchsia, 9 * 360);
    EXPECT_EQ(Blue, 9 * 500);
    // Equal vectors also mean equal order, so a later line still covers an earlier one as it does
    // on the canvas.
    EXPECT_TRUE(Lines == Canvas.Lines) << "the SVG differs from what was drawn on the canvas";
}

TEST_F(OrbivantProgram, PdfExportIsOnePageOfThePicture) {
    const QString File = Path(QStringLiteral("picture.pdf"));
    const TRun R = Run({QStringLiteral("--export"), File});
    ASSERT_TRUE(R.Finished);
    ASSERT_EQ(R.Code, 0) << R.Err.toStdString();
    EXPECT_TRUE(R.Err.isEmpty()) << R.Err.toStdString();
    // PDF sizes are in points of 1/72 inch: 360 pixels at 96 to the inch are 3.75 inches, or 270
    // points.
    const TPdfInfo Info = PdfInfo(File);
    EXPECT_EQ(Info.Pages, 1);
    // A pixel is a point of 1/96 inch.
    EXPECT_DOUBLE_EQ(Info.Width, 270);
    EXPECT_DOUBLE_EQ(Info.Height, 270);

    // Rendering at 96 dots per inch brings back one page pixel per canvas pixel, so the cells of
    // BigGrid fit the page directly.
    const QImage Page = RenderPdf(File, 96);
    ASSERT_EQ(Page.size(), QSize(360, 360));
    for (int View = 0; View < 9; ++View) {
        const QRect Cell = BigGrid.Cell(View);
        // Only the presence of each colour is asked for, because rendering a PDF need not
        // reproduce the lines pixel for pixel.
        EXPECT_GT(CountColour(Page, Cell, orbtest::Red), 0) << "view " << View + 1;
        EXPECT_GT(CountColour(Page, Cell, orbtest::Fuchsia), 0) << "view " << View + 1;
        EXPECT_GT(CountColour(Page, Cell, orbtest::Blue), 0) << "view " << View + 1;
    }
}

TEST_F(OrbivantProgram, PrintToWritesOneLandscapePageLikeAnyOtherOutput) {
    const TRun Print = Run({QStringLiteral("--print-to"), QStringLiteral("page.pdf")});
    ASSERT_TRUE(Print.Finished);
    ASSERT_EQ(Print.Code, 0) << Print.Err.toStdString();
    EXPECT_TRUE(Print.Out.isEmpty() && Print.Err.isEmpty());
    // The relative name must land in the working directory, with no spool or temporary file beside
    // it.
    EXPECT_EQ(Files(), QStringList{QStringLiteral("page.pdf")});

    const TPdfInfo Info = PdfInfo(Path(QStringLiteral("page.pdf")));
    EXPECT_EQ(Info.Pages, 1);
    EXPECT_GT(Info.Width, Info.Height);
    // A coarse rendering is enough, since only the presence of the three colours on the page is
    // checked.
    const QImage Page = RenderPdf(Path(QStringLiteral("page.pdf")), 30);
    ASSERT_FALSE(Page.isNull());
    EXPECT_GT(CountColour(Page, Page.rect(), Red), 0);
    EXPECT_GT(CountColour(Page, Page.rect(), Fuchsia), 0);
    EXPECT_GT(CountColour(Page, Page.rect(), Blue), 0);

    // Readable by whoever may read the other outputs.
    const TRun Export = Run({QStringLiteral("--export"), QStringLiteral("picture.png")});
    // A second run in the same directory gives an ordinary output to compare with. Both processes
    // inherit the same umask, so a difference would mean that the page kept narrower rights, such
    // as the owner-only ones usual for temporary files.
    ASSERT_EQ(Export.Code, 0);
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("page.pdf"))).permissions(),
              QFileInfo(Path(QStringLiteral("picture.png"))).permissions());
}

} // namespace
