// End-to-end printing: a click on a program's print button sends a real job to the tests' own
// CUPS scheduler (cups-harness), whose default queue is a PDF printer that writes each job into
// ~/PDF. The tests read the queue and the job's own file back (and remove it): one job, one page,
// and the scene's colours where a landscape page puts them. The failures a user meets each end in a
// plain error report, no open job, the default cursor and a program that still draws.
#include "crestoma/surfform.h"
#include "orbivant/drawsph.h"
#include "platform/handler.h"
#include "platform/nesting.h"
#include "platform/print_service.h"
#include "platform/printer.h"
#include "tests/support/held_key.h"
#include "tests/support/page_analysis.h"
#include "tests/support/pdf_support.h"
#include "tests/support/qt_support.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace wireplot;

namespace {

using wireplot::testsupport::inkBlue;
using wireplot::testsupport::inkFuchsia;
using wireplot::testsupport::inkGreen;
using wireplot::testsupport::inkPaper;
using wireplot::testsupport::inkPurple;
using wireplot::testsupport::inkRed;
using wireplot::testsupport::PdfInfo;
using wireplot::testsupport::ReadLandscape;
using wireplot::testsupport::RenderPdf;
using wireplot::testsupport::SphereLayoutFaults;
using wireplot::testsupport::SurfaceLayoutFaults;
using wireplot::testsupport::TFaults;
using wireplot::testsupport::TMessageBoxCatcher;
using wireplot::testsupport::TPage;
using wireplot::testsupport::TPdfInfo;

// A job through the filters and the PDF printer takes a second or two; this is for a slow,
// busy machine.
constexpr int JobTimeoutMs = 60000;
const QString Queue = QStringLiteral("PDF");

// ---- Shell and harness -------------------------------------------------------------------

struct TCommandResult {
    int Status;
    std::string Output;
};

TCommandResult Shell(const QString& Command) {
    const testsupport::TProcessResult Process = testsupport::RunProcess(
        "/bin/sh", {"sh", "-c", Command.toStdString()}, {}, {}, {}, {}, JobTimeoutMs / 1000);
    return {Process.TimedOut ? -1 : Process.Code, Process.Out + Process.Err};
}

// Runs an administration command; a failure fails the test with the command's output.
bool Admin(const QString& Command) {
    const TCommandResult Result = Shell(Command);
    if (Result.Status == 0) return true;
    ADD_FAILURE() << Command.toStdString() << " failed (" << Result.Status << "):\n"
                  << Result.Output;
    return false;
}

QString Harness(const char* Command) {
    return QStringLiteral("'%1' %2").arg(QStringLiteral(PLOT_CUPS_HARNESS),
                                         QString::fromLatin1(Command));
}

bool SchedulerRunning() {
    return Shell(QStringLiteral("lpstat -r")).Output == "scheduler is running\n";
}

std::string SchedulerLog() {
    return Shell(QStringLiteral("tail -n 15 '%1/error_log'").arg(QStringLiteral(PLOT_CUPS_STATE)))
        .Output;
}

// The texts of the error reports shown.
std::vector<std::string> Texts(const TMessageBoxCatcher& Reports) {
    std::vector<std::string> Result;
    for (const QString& Text : Reports.Texts)
        Result.push_back(Text.toStdString());
    return Result;
}

// ---- The scheduler's jobs ----------------------------------------------------------------

struct THttpClose {
    void operator()(http_t* Http) const { httpClose(Http); }
};

struct TJob {
    int Id;
    std::string Title;
    ipp_jstate_t State;
    time_t Created;
};

// All jobs the scheduler knows, finished ones included, oldest first.
std::vector<TJob> Jobs() {
    // A connection of our own: one cached by the library would be stale after a restart.
    const std::unique_ptr<http_t, THttpClose> Http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                     5000, nullptr));
    if (!Http) {
        ADD_FAILURE() << "cannot reach the scheduler at " << cupsServer();
        return {};
    }
    cups_job_t* List = nullptr;
    const int Count = cupsGetJobs2(Http.get(), &List, nullptr, 0, CUPS_WHICHJOBS_ALL);
    std::vector<TJob> Result;
    for (int i = 0; i < Count; ++i)
        Result.push_back(
            {List[i].id, List[i].title ? List[i].title : "", List[i].state, List[i].creation_time});
    cupsFreeJobs(Count, List);
    std::sort(Result.begin(), Result.end(),
              [](const TJob& A, const TJob& B) { return A.Id < B.Id; });
    return Result;
}

int LastJobId() {
    const std::vector<TJob> All = Jobs();
    return All.empty() ? 0 : All.back().Id;
}

std::vector<TJob> JobsAfter(int Id) {
    std::vector<TJob> Result = Jobs();
    std::erase_if(Result, [Id](const TJob& Job) { return Job.Id <= Id; });
    return Result;
}

const char* StateName(ipp_jstate_t State) {
    return ippEnumString("job-state", State);
}

// Waits until the job has completed; false, with the reason as a test failure, otherwise.
bool WaitUntilCompleted(int Id) {
    QElapsedTimer Clock;
    Clock.start();
    ipp_jstate_t State = IPP_JSTATE_PENDING;
    while (Clock.elapsed() < JobTimeoutMs) {
        for (const TJob& Job : Jobs())
            if (Job.Id == Id) State = Job.State;
        if (State == IPP_JSTATE_COMPLETED) return true;
        if (State == IPP_JSTATE_ABORTED || State == IPP_JSTATE_CANCELED) break;
        QTest::qWait(100);
    }
    ADD_FAILURE() << "job " << Id << " is " << StateName(State) << " after "
                  << Clock.elapsed() / 1000 << " s, not completed; the scheduler's log:\n"
                  << SchedulerLog();
    return false;
}

// ---- What the PDF printer wrote ----------------------------------------------------------

// The PDF printer writes into the PDF folder of the submitting user's home.
QString OutputFolder() {
    const passwd* User = getpwuid(geteuid());
    return QString::fromLocal8Bit(User ? User->pw_dir : "/root") + QStringLiteral("/PDF");
}

// What the output folder held, file by file: a file the PDF printer writes anew differs in
// one of these, also when it takes the place of a file of the same name.
struct TFileStamp {
    ino_t Inode;
    off_t Size;
    long long Modified, Changed; // nanoseconds
    bool operator==(const TFileStamp&) const = default;
};
using TFolderState = std::map<QString, TFileStamp>;

TFolderState FolderState() {
    TFolderState State;
    const QString Folder = OutputFolder();
    for (const QString& Name : QDir(Folder).entryList(QDir::Files | QDir::Hidden)) {
        struct stat Info;
        if (lstat(QFile::encodeName(Folder + u'/' + Name).constData(), &Info) != 0) continue;
        State[Name] = {Info.st_ino, Info.st_size,
                       Info.st_mtim.tv_sec * 1000000000LL + Info.st_mtim.tv_nsec,
                       Info.st_ctim.tv_sec * 1000000000LL + Info.st_ctim.tv_nsec};
    }
    return State;
}

// The job files written since Before: new ones, and old names written over.
QStringList WrittenSince(const TFolderState& Before) {
    static const QRegularExpression JobFile(QStringLiteral("-job_\\d+\\.pdf$"));
    QStringList Written;
    for (const auto& [Name, Stamp] : FolderState()) {
        const auto Old = Before.find(Name);
        if (JobFile.match(Name).hasMatch() && (Old == Before.end() || !(Old->second == Stamp)))
            Written.append(Name);
    }
    return Written;
}

// The file of a completed job, found by the job's number among the files written since
// Before: a file of an earlier scheduler (whose numbers started at 1 too) is never taken for
// it, whatever its name and date.
QString OutputOf(const TJob& Job, const TFolderState& Before) {
    const QRegularExpression Name(QStringLiteral("-job_%1\\.pdf$").arg(Job.Id));
    QElapsedTimer Clock;
    Clock.start();
    QStringList Files;
    do {
        Files = WrittenSince(Before);
        Files.removeIf([&](const QString& File) { return !Name.match(File).hasMatch(); });
        if (Files.size() == 1 && QFileInfo(OutputFolder() + u'/' + Files[0]).size() > 0)
            return OutputFolder() + u'/' + Files[0];
        QTest::qWait(100);
    } while (Clock.elapsed() < JobTimeoutMs);
    ADD_FAILURE() << "no complete file of job " << Job.Id << " written in "
                  << OutputFolder().toStdString() << " after " << JobTimeoutMs / 1000 << " s ("
                  << Files.join(QStringLiteral(", ")).toStdString() << ")";
    return {};
}

// ---- The two programs --------------------------------------------------------------------

struct TProgram {
    std::string Name;
    std::function<std::unique_ptr<QWidget>()> Create;
    std::function<QPushButton*(QWidget&)> PrintButton;
    std::function<QPushButton*(QWidget&)> DrawButton;
    std::function<const QImage&(QWidget&)> Picture;
};

const TProgram& SphereViewer() {
    using orbivant::TDrawDemo;
    static const TProgram Program{
        "SphereViewer",
        [] { return std::make_unique<TDrawDemo>(); },
        [](QWidget& W) { return static_cast<TDrawDemo&>(W).PrintButton; },
        [](QWidget& W) { return static_cast<TDrawDemo&>(W).DrawButton; },
        [](QWidget& W) -> const QImage& {
            return static_cast<TDrawDemo&>(W).ImageBig->Bitmap().Image();
        },
    };
    return Program;
}

const TProgram& SurfaceViewer() {
    using crestoma::TSurface;
    static const TProgram Program{
        "SurfaceViewer",
        [] { return std::make_unique<TSurface>(); },
        [](QWidget& W) { return static_cast<TSurface&>(W).PrintButton; },
        [](QWidget& W) { return static_cast<TSurface&>(W).DrawButton; },
        [](QWidget& W) -> const QImage& {
            return static_cast<TSurface&>(W).Image->Bitmap().Image();
        },
    };
    return Program;
}

// ---- The fixture -------------------------------------------------------------------------

// Every client in this process, Qt's printing included, talks to the tests' scheduler.
class TCupsEnvironment : public testing::Environment {
public:
    void SetUp() override {
        qputenv("PLOT_CUPS_RUN", PLOT_CUPS_RUN);
        qputenv("PLOT_CUPS_STATE", PLOT_CUPS_STATE);
        qputenv("CUPS_SERVER", PLOT_CUPS_RUN "/cups.sock");
        // A user's own choice of printer would override the scheduler's default.
        qunsetenv("PRINTER");
        qunsetenv("LPDEST");
    }
};
[[maybe_unused]] testing::Environment* const CupsEnvironment =
    testing::AddGlobalTestEnvironment(new TCupsEnvironment);

class PrintTest : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "the print tests need root: the PDF printer's backend runs only "
                            "under a scheduler started by root";
        ASSERT_TRUE(SchedulerRunning())
            << "the tests' scheduler is not running at " << PLOT_CUPS_RUN
            << "; ctest starts it (cups-harness start), or start it by hand with "
               "PLOT_CUPS_RUN and PLOT_CUPS_STATE set as in tests/printing/CMakeLists.txt";
        // Whatever a test cut short (a crash, a time-out) left behind.
        ASSERT_TRUE(Admin(Harness("standard")));
        Before_ = FolderState();
    }
    void TearDown() override {
        platform::SetPrintServiceTimeout(DefaultTimeout_);
        if (Restart_) {
            EXPECT_TRUE(Admin(Harness("start")));
        } else if (Restore_) {
            EXPECT_TRUE(Admin(Harness("standard")));
        }
        // Nothing printed stays in the user's folder; what a failed test printed is kept for
        // a look in the build tree.
        const QString Kept = QStringLiteral(PLOT_CUPS_STATE "/kept");
        const testing::TestInfo* Test = testing::UnitTest::GetInstance()->current_test_info();
        const QString Prefix =
            QString::fromStdString(std::string(Test->test_suite_name()) + "." + Test->name())
                .replace(u'/', u'_');
        for (const QString& Name : WrittenSince(Before_)) {
            const QString File = OutputFolder() + u'/' + Name;
            if (HasFailure() && QDir().mkpath(Kept))
                QFile::copy(File, Kept + u'/' + Prefix + u'-' + Name);
            EXPECT_TRUE(QFile::remove(File)) << File.toStdString();
        }
    }

    /// What the output folder held when the test began.
    const TFolderState& FolderAtStart() const { return Before_; }
    /// Files put there by the test count as found there: the test removes them itself.
    void TakeFolderAsFound() { Before_ = FolderState(); }

    // The standard queue comes back after the test.
    bool ChangeQueue(const QString& Commands) {
        Restore_ = true;
        return Admin(Commands);
    }
    // The scheduler starts again after the test.
    bool StopScheduler() {
        Restart_ = true;
        return Admin(Harness("stop")) && !SchedulerRunning();
    }

    std::unique_ptr<QWidget> Open(const TProgram& Program) {
        auto Window = Program.Create();
        Window->show();
        return Window;
    }
    static void Click(QPushButton* Button) { QTest::mouseClick(Button, Qt::LeftButton); }

    // The file of a completed job, one page of the given size (points, either way up);
    // removed after the test if it passed.
    QString CheckedOutput(const TJob& Job, double ShortPt, double LongPt) {
        if (!WaitUntilCompleted(Job.Id)) return {};
        const QString File = OutputOf(Job, Before_);
        if (File.isEmpty()) return {};
        const TPdfInfo Info = PdfInfo(File);
        EXPECT_EQ(Info.Pages, 1) << File.toStdString();
        EXPECT_NEAR(std::min(Info.Width, Info.Height), ShortPt, 1.5) << File.toStdString();
        EXPECT_NEAR(std::max(Info.Width, Info.Height), LongPt, 1.5) << File.toStdString();
        return File;
    }

private:
    bool Restore_ = false;
    bool Restart_ = false;
    TFolderState Before_;
    const std::chrono::milliseconds DefaultTimeout_ = platform::PrintServiceTimeout();
};

// A4 as the PDF printer's queue is set up.
constexpr double A4Short = 595, A4Long = 842;

// ---- A click prints the page -------------------------------------------------------------

struct TPageSize {
    const char* Name;
    const char* Option; // the queue's PageSize; empty: as the queue was set up (A4)
    double ShortPt, LongPt;
    int Dpi; // of the rendering; from 300 on the line width is measured too
};

class SphereViewerPrintTest : public PrintTest, public testing::WithParamInterface<TPageSize> {};

// One click, one job, one page: the nine views in a 3 x 3 grid filling the landscape page on
// every paper up to A3, with lines of a width that shows on paper.
TEST_P(SphereViewerPrintTest, OneClickPrintsTheNineViewsOnOneLandscapePage) {
    const TPageSize& Size = GetParam();
    if (*Size.Option) {
        ASSERT_TRUE(
            ChangeQueue(QStringLiteral("lpadmin -p %1 -o PageSize=%2").arg(Queue, Size.Option)));
    }
    const TProgram& Program = SphereViewer();
    auto Window = Open(Program);
    QPushButton* Print = Program.PrintButton(*Window);
    const int Before = LastJobId();

    TMessageBoxCatcher Reports;
    Qt::CursorShape WhileSending = Qt::ArrowCursor;
    // Runs in the pump while the page is sent.
    testsupport::Soon([&] { WhileSending = Print->cursor().shape(); });
    Click(Print);

    EXPECT_EQ(Texts(Reports), std::vector<std::string>{});
    EXPECT_EQ(WhileSending, Qt::WaitCursor);
    EXPECT_EQ(Print->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(platform::Printer().Printing());
    const std::vector<TJob> New = JobsAfter(Before);
    ASSERT_EQ(New.size(), 1u);
    EXPECT_EQ(New[0].Title, "Spheres");
    const QString File = CheckedOutput(New[0], Size.ShortPt, Size.LongPt);
    ASSERT_FALSE(File.isEmpty());

    const QImage Sheet = RenderPdf(File, Size.Dpi);
    ASSERT_FALSE(Sheet.isNull());
    const std::optional<TPage> Page = ReadLandscape(Sheet, SphereLayoutFaults);
    ASSERT_TRUE(Page);
    if (Size.Dpi >= 300) {
        // 0.2 mm: the top edge of the xy view's cube, in the upper left cell.
        const double Expected = 0.2 / 25.4 * Size.Dpi;
        const int Thickness = Page->LineThickness(inkRed, 0.67 + 0.9 * 0.33, 0.05, 0.28);
        EXPECT_GE(Thickness, std::floor(Expected));
        EXPECT_LE(Thickness, std::ceil(Expected) + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(PageSizes, SphereViewerPrintTest,
                         testing::Values(TPageSize{"A4", "", A4Short, A4Long, 300},
                                         TPageSize{"A3", "A3", 842, 1191, 100},
                                         TPageSize{"Letter", "Letter", 612, 792, 100}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Four views, one a quarter of the landscape page, each in its own colour.
TEST_F(PrintTest, SurfaceViewerPrintsFourColouredQuartersOnOneLandscapePage) {
    const TProgram& Program = SurfaceViewer();
    auto Window = Open(Program);
    const int Before = LastJobId();
    TMessageBoxCatcher Reports;
    Click(Program.PrintButton(*Window));

    EXPECT_EQ(Texts(Reports), std::vector<std::string>{});
    EXPECT_FALSE(platform::Printer().Printing());
    const std::vector<TJob> New = JobsAfter(Before);
    ASSERT_EQ(New.size(), 1u);
    EXPECT_EQ(New[0].Title, "3D Surface");
    const QString File = CheckedOutput(New[0], A4Short, A4Long);
    ASSERT_FALSE(File.isEmpty());
    const QImage Sheet = RenderPdf(File, 100);
    ASSERT_FALSE(Sheet.isNull());
    EXPECT_TRUE(ReadLandscape(Sheet, SurfaceLayoutFaults));
}

TEST_F(PrintTest, PrintingTwiceGivesTwoJobs) {
    const TProgram& Program = SurfaceViewer();
    auto Window = Open(Program);
    const int Before = LastJobId();
    TMessageBoxCatcher Reports;
    Click(Program.PrintButton(*Window));
    Click(Program.PrintButton(*Window));

    EXPECT_EQ(Texts(Reports), std::vector<std::string>{});
    const std::vector<TJob> New = JobsAfter(Before);
    ASSERT_EQ(New.size(), 2u);
    for (const TJob& Job : New) {
        EXPECT_EQ(Job.Title, "3D Surface");
        EXPECT_FALSE(CheckedOutput(Job, A4Short, A4Long).isEmpty());
    }
}

// A Print clicked while a page is drawn or sent, by mouse or by key, waits for that page and then
// prints once: never an error report, never a job held, two pages in all.
TEST_F(PrintTest, APrintClickedWhileAPrintRunsWaitsAndThenPrintsOnce) {
    for (const TProgram* Program : {&SurfaceViewer(), &SphereViewer()}) {
        SCOPED_TRACE(Program->Name);
        auto Window = Open(*Program);
        Window->activateWindow();
        (void)QTest::qWaitForWindowActive(Window.get());
        QPushButton* Print = Program->PrintButton(*Window);
        const int Before = LastJobId();
        TMessageBoxCatcher Reports;
        bool InsideAPrint = false;
        // Runs in the first print's pump: three more clicks, one of them Ctrl+P.
        testsupport::Soon([&] {
            InsideAPrint = platform::NestingDepth() > 0;
            Click(Print);
            QTest::keyClick(Window.get(), Qt::Key_P, Qt::ControlModifier);
            Click(Print);
        });
        Click(Print);
        EXPECT_TRUE(InsideAPrint);
        // The waiting click runs once control is back in the event loop.
        (void)QTest::qWaitFor([&] { return JobsAfter(Before).size() >= 2; }, JobTimeoutMs);
        QTest::qWait(500);

        EXPECT_EQ(Texts(Reports), std::vector<std::string>{});
        EXPECT_FALSE(platform::Printer().Printing());
        EXPECT_EQ(platform::NestingDepth(), 0);
        const std::vector<TJob> New = JobsAfter(Before);
        ASSERT_EQ(New.size(), 2u);
        for (const TJob& Job : New)
            EXPECT_FALSE(CheckedOutput(Job, A4Short, A4Long).isEmpty());
    }
}

// A key held down repeats its press: Enter on the focused Print button and Ctrl+P each print
// once, whether the repeats come while the page is printed or after.
TEST_F(PrintTest, AHeldKeyPrintsOnce) {
    const TProgram& Program = SurfaceViewer();
    auto Window = Open(Program);
    Window->activateWindow();
    (void)QTest::qWaitForWindowActive(Window.get());
    QPushButton* Print = Program.PrintButton(*Window);
    Print->setFocus();
    const auto Repeat = [&](int Key, Qt::KeyboardModifiers Modifiers, bool AutoRepeat) {
        // Keys bound to a command go to it before the window sees them, as the platform
        // delivers them.
        if (qt_sendShortcutOverrideEvent(Window.get(), 0, Key, Modifiers, QString(), AutoRepeat))
            return;
        QKeyEvent Press(QEvent::KeyPress, Key, Modifiers, QString(), AutoRepeat);
        QApplication::sendEvent(Print, &Press);
    };
    const int Before = LastJobId();
    TMessageBoxCatcher Reports;
    for (const auto& [Key, Modifiers] :
         {std::pair{int(Qt::Key_Return), Qt::KeyboardModifiers(Qt::NoModifier)},
          std::pair{int(Qt::Key_P), Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        testsupport::Soon([&, Key = Key, Modifiers = Modifiers] {
            for (int k = 0; k < 5; ++k)
                Repeat(Key, Modifiers, true);
        });
        Repeat(Key, Modifiers, false);
        for (int k = 0; k < 5; ++k)
            Repeat(Key, Modifiers, true);
        QTest::qWait(300);
    }
    QTest::qWait(500);

    EXPECT_EQ(Texts(Reports), std::vector<std::string>{});
    const std::vector<TJob> New = JobsAfter(Before);
    ASSERT_EQ(New.size(), 2u);
    for (const TJob& Job : New)
        EXPECT_FALSE(CheckedOutput(Job, A4Short, A4Long).isEmpty());
}

// A key held down prints one page in either program, however the window system reports its
// repeats and whether they come while the page is sent or after: Ctrl+P in the window, and
// Space on the focused Print button.
class HeldKeyPrintTest : public PrintTest,
                         public testing::WithParamInterface<testsupport::TRepeatWay> {};

TEST_P(HeldKeyPrintTest, PrintsOnePage) {
    struct TCase {
        const TProgram* Program;
        int Key;
        Qt::KeyboardModifiers Modifiers;
    };
    for (const TCase& Case : {TCase{&SurfaceViewer(), Qt::Key_P, Qt::ControlModifier},
                              TCase{&SphereViewer(), Qt::Key_P, Qt::ControlModifier},
                              TCase{&SphereViewer(), Qt::Key_Space, Qt::NoModifier}}) {
        SCOPED_TRACE(Case.Program->Name + (Case.Key == Qt::Key_Space ? " Space" : " Ctrl+P"));
        auto Window = Open(*Case.Program);
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        QPushButton* Print = Case.Program->PrintButton(*Window);
        if (Case.Key == Qt::Key_Space) Print->setFocus();
        QWidget* Target = Window->focusWidget() ? Window->focusWidget() : Window.get();
        const int Before = LastJobId();
        TMessageBoxCatcher Reports;
        testsupport::HoldKey(Target, Case.Key, Case.Modifiers, GetParam().Way);
        // A click that waited for the page runs once control is back in the event loop.
        QTest::qWait(500);

        EXPECT_EQ(Texts(Reports), std::vector<std::string>{});
        EXPECT_EQ(platform::NestingDepth(), 0);
        const std::vector<TJob> New = JobsAfter(Before);
        ASSERT_EQ(New.size(), 1u);
        EXPECT_FALSE(CheckedOutput(New[0], A4Short, A4Long).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Repeats, HeldKeyPrintTest, testing::ValuesIn(testsupport::RepeatWays),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Ctrl+P pressed twice, a second apart, prints twice in either program.
TEST_F(PrintTest, TwoPressesASecondApartPrintTwoPages) {
    for (const TProgram* Program : {&SurfaceViewer(), &SphereViewer()}) {
        SCOPED_TRACE(Program->Name);
        auto Window = Open(*Program);
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        QWidget* Target = Window->focusWidget() ? Window->focusWidget() : Window.get();
        const int Before = LastJobId();
        TMessageBoxCatcher Reports;
        testsupport::PressTwiceASecondApart(Target, Qt::Key_P, Qt::ControlModifier);
        (void)QTest::qWaitFor([&] { return JobsAfter(Before).size() >= 2; }, JobTimeoutMs);

        EXPECT_EQ(Texts(Reports), std::vector<std::string>{});
        const std::vector<TJob> New = JobsAfter(Before);
        ASSERT_EQ(New.size(), 2u);
        for (const TJob& Job : New)
            EXPECT_FALSE(CheckedOutput(Job, A4Short, A4Long).isEmpty());
    }
}

// A paused printer is no error: the job waits in its queue and prints once it is resumed.
TEST_F(PrintTest, AJobForAPausedPrinterWaitsInItsQueue) {
    ASSERT_TRUE(ChangeQueue(QStringLiteral("cupsdisable %1").arg(Queue)));
    const TProgram& Program = SphereViewer();
    auto Window = Open(Program);
    const int Before = LastJobId();
    TMessageBoxCatcher Reports;
    Click(Program.PrintButton(*Window));

    EXPECT_EQ(Texts(Reports), std::vector<std::string>{});
    EXPECT_FALSE(platform::Printer().Printing());
    EXPECT_EQ(Program.PrintButton(*Window)->cursor().shape(), Qt::ArrowCursor);
    QTest::qWait(1000);
    std::vector<TJob> New = JobsAfter(Before);
    ASSERT_EQ(New.size(), 1u);
    EXPECT_EQ(New[0].Title, "Spheres");
    EXPECT_EQ(New[0].State, IPP_JSTATE_PENDING) << StateName(New[0].State);
    const TCommandResult Queued = Shell(QStringLiteral("lpstat -o %1").arg(Queue));
    EXPECT_NE(Queued.Output.find(Queue.toStdString() + "-" + std::to_string(New[0].Id)),
              std::string::npos)
        << Queued.Output;

    ASSERT_TRUE(Admin(QStringLiteral("cupsenable %1").arg(Queue)));
    EXPECT_FALSE(CheckedOutput(New[0], A4Short, A4Long).isEmpty());
}

// ---- The failures a user meets -----------------------------------------------------------

struct TFailure {
    const char* Name;
    const char* Commands; // put the print system into the failing state; none: stop it
    const char* Report;   // the whole error report
};

const TFailure Failures[] = {
    {"NoPrinter", "lpadmin -x PDF",
     "No printer is installed: there is no default printer to print on."},
    {"NoDefaultPrinter",
     "lpadmin -x PDF && lpadmin -p Other -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd",
     "No default printer is set: choose one of the installed printers as the default and try "
     "again."},
    {"SchedulerDown", "",
     "The print service (CUPS) is not running, so nothing can be printed. Start it and try "
     "again."},
    {"QueueRejectsJobs", "cupsreject PDF",
     "The printer PDF is not accepting jobs: its queue refuses new ones until it is set to "
     "accept them again."},
};

struct TFailureCase {
    const TProgram* Program;
    TFailure Failure;
};

std::string CaseName(const TFailureCase& Case) {
    return Case.Program->Name + "_" + Case.Failure.Name;
}
void PrintTo(const TFailureCase& Case, std::ostream* Out) {
    *Out << CaseName(Case);
}
void PrintTo(const TPageSize& Size, std::ostream* Out) {
    *Out << Size.Name;
}

std::vector<TFailureCase> FailureCases() {
    std::vector<TFailureCase> Cases;
    for (const TProgram* Program : {&SphereViewer(), &SurfaceViewer()})
        for (const TFailure& Failure : Failures)
            Cases.push_back({Program, Failure});
    return Cases;
}

class PrintFailureTest : public PrintTest, public testing::WithParamInterface<TFailureCase> {};

// The report names the problem, no job is left open or sent, the cursor is back and the
// program still draws.
TEST_P(PrintFailureTest, ReportsTheProblemAndGoesOnWorking) {
    const TProgram& Program = *GetParam().Program;
    const TFailure& Failure = GetParam().Failure;
    ASSERT_TRUE(*Failure.Commands ? ChangeQueue(QString::fromLatin1(Failure.Commands))
                                  : StopScheduler());
    const int Before = *Failure.Commands ? LastJobId() : 0;
    auto Window = Open(Program);
    QPushButton* Print = Program.PrintButton(*Window);

    TMessageBoxCatcher Reports;
    Click(Print);

    EXPECT_EQ(Texts(Reports), std::vector<std::string>{Failure.Report});
    EXPECT_EQ(Reports.Icons, QList<QMessageBox::Icon>{QMessageBox::Critical});
    EXPECT_FALSE(platform::Printer().Printing());
    EXPECT_EQ(Print->cursor().shape(), Qt::ArrowCursor);
    if (*Failure.Commands) {
        EXPECT_TRUE(JobsAfter(Before).empty());
    }

    ASSERT_TRUE(testsupport::IsWhite(Program.Picture(*Window)));
    Click(Program.DrawButton(*Window));
    EXPECT_FALSE(testsupport::IsWhite(Program.Picture(*Window)));
}

INSTANTIATE_TEST_SUITE_P(Failures, PrintFailureTest, testing::ValuesIn(FailureCases()),
                         [](const auto& Info) { return CaseName(Info.param); });

// ---- A job that ends early or is refused at the end --------------------------------------

struct TDestination {
    const char* Name;
    bool ToFile; // a PDF file instead of the printer
};

void PrintTo(const TDestination& Destination, std::ostream* Out) {
    *Out << Destination.Name;
}

class AbortedPrintTest : public PrintTest, public testing::WithParamInterface<TDestination> {};

// An error while the page is drawn ends the job: nothing reaches the queue or the file, and
// the next print is the only page that comes out.
TEST_P(AbortedPrintTest, AnErrorWhileThePageIsDrawnSendsAndWritesNothing) {
    const bool ToFile = GetParam().ToFile;
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Broken = Dir.filePath(QStringLiteral("broken.pdf"));
    const QString Next = Dir.filePath(QStringLiteral("next.pdf"));
    const TProgram& Program = SphereViewer();
    auto Window = Open(Program);
    const int Before = LastJobId();
    platform::TPrinter& Printer = platform::Printer();

    TMessageBoxCatcher Reports;
    // What the print handler does, with a failure once the page is drawn.
    platform::RunHandler(Window.get(), [&] {
        Printer.SetOrientation(platform::TPrinter::TOrientation::Landscape);
        platform::TPrintJob Job(Printer, QStringLiteral("Spheres"), ToFile ? Broken : QString());
        orbivant::DrawSpheres(Job.Canvas(), 2);
        throw std::runtime_error("The page could not be drawn.");
    });
    EXPECT_EQ(Texts(Reports), std::vector<std::string>{"The page could not be drawn."});
    EXPECT_FALSE(Printer.Printing());
    EXPECT_TRUE(JobsAfter(Before).empty());
    EXPECT_FALSE(QFileInfo::exists(Broken));

    if (ToFile) static_cast<platform::TForm&>(*Window).PrintFile = Next;
    Click(Program.PrintButton(*Window));
    EXPECT_EQ(Texts(Reports), std::vector<std::string>{"The page could not be drawn."});
    EXPECT_FALSE(Printer.Printing());
    const std::vector<TJob> New = JobsAfter(Before);
    if (ToFile) {
        EXPECT_TRUE(New.empty());
        EXPECT_EQ(PdfInfo(Next).Pages, 1);
        return;
    }
    ASSERT_EQ(New.size(), 1u);
    EXPECT_EQ(New[0].Title, "Spheres");
    const QString File = CheckedOutput(New[0], A4Short, A4Long);
    ASSERT_FALSE(File.isEmpty());
    // The queue prints in order: had the broken page gone out, it would be here by now.
    EXPECT_EQ(WrittenSince(FolderAtStart()), QStringList{QFileInfo(File).fileName()});
}

INSTANTIATE_TEST_SUITE_P(Destinations, AbortedPrintTest,
                         testing::Values(TDestination{"Printer", false},
                                         TDestination{"PdfFile", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The check before the job cannot see what happens while the page is drawn: a refusal when
// it is sent is an error too.
const TFailure LateRefusals[] = {
    {"QueueStartsRejecting", "cupsreject PDF",
     "The printer PDF refused the job: Destination \"PDF\" is not accepting jobs."},
    {"QueueRemoved", "lpadmin -x PDF",
     "The printer PDF is no longer installed: the page was not printed."},
    {"SchedulerStops", "",
     "The print service (CUPS) is not running, so nothing can be printed. Start it and try "
     "again."},
};

void PrintTo(const TFailure& Failure, std::ostream* Out) {
    *Out << Failure.Name;
}

class LateRefusalTest : public PrintTest, public testing::WithParamInterface<TFailure> {};

// The refusal is reported, no job is left open or waiting, and once the queue is back the
// next click prints.
TEST_P(LateRefusalTest, ARefusalWhenThePageIsSentIsAnError) {
    const TFailure& Refusal = GetParam();
    const TProgram& Program = SurfaceViewer();
    auto Window = Open(Program);
    platform::TPrinter& Printer = platform::Printer();
    const int Before = LastJobId();
    std::string Report = "(no error)";
    try {
        Printer.SetOrientation(platform::TPrinter::TOrientation::Landscape);
        platform::TPrintJob Job(Printer, QStringLiteral("3D Surface"));
        crestoma::DrawSurface(Job.Canvas());
        ASSERT_TRUE(*Refusal.Commands ? ChangeQueue(QString::fromLatin1(Refusal.Commands))
                                      : StopScheduler());
        Job.End();
    } catch (const platform::EPrinter& Error) {
        Report = Error.what();
    }
    EXPECT_EQ(Report, Refusal.Report);
    EXPECT_FALSE(Printer.Printing());
    if (*Refusal.Commands) {
        for (const TJob& Job : JobsAfter(Before))
            EXPECT_EQ(Job.State, IPP_JSTATE_CANCELED)
                << "job " << Job.Id << " is " << StateName(Job.State);
    }

    ASSERT_TRUE(Admin(Harness(*Refusal.Commands ? "standard" : "start")));
    const int Restored = LastJobId();
    TMessageBoxCatcher Reports;
    Click(Program.PrintButton(*Window));
    EXPECT_EQ(Texts(Reports), std::vector<std::string>{});
    const std::vector<TJob> New = JobsAfter(Restored);
    ASSERT_EQ(New.size(), 1u);
    EXPECT_FALSE(CheckedOutput(New[0], A4Short, A4Long).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(LateRefusals, LateRefusalTest, testing::ValuesIn(LateRefusals),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- Leftovers, a full disk and a print service that does not answer ---------------------

// Files of an earlier scheduler carry the job numbers this one hands out next, and a date that
// may be anything: each job's page is still its own, and the files stay as they were.
TEST_F(PrintTest, FilesOfAnEarlierSchedulerNeitherHideNorStandInForTheJobsPage) {
    const int Next = LastJobId() + 1;
    QStringList Stale;
    for (int Id = Next; Id < Next + 3; ++Id)
        for (const char* Title : {"Spheres", "3D_Surface", "3D Surface"})
            Stale.append(OutputFolder() + QStringLiteral("/%1-job_%2.pdf").arg(Title).arg(Id));
    ASSERT_TRUE(QDir().mkpath(OutputFolder()));
    const QDateTime Later = QDateTime::currentDateTime().addSecs(3600);
    for (const QString& File : Stale) {
        std::ofstream(QFile::encodeName(File).constData()) << "not a page";
        QFile Stamp(File);
        ASSERT_TRUE(Stamp.open(QIODevice::ReadWrite));
        ASSERT_TRUE(Stamp.setFileTime(Later, QFileDevice::FileModificationTime));
    }
    TakeFolderAsFound();

    const TProgram& Program = SurfaceViewer();
    auto Window = Open(Program);
    const int Before = LastJobId();
    TMessageBoxCatcher Reports;
    Click(Program.PrintButton(*Window));
    Click(Program.PrintButton(*Window));
    EXPECT_EQ(Texts(Reports), std::vector<std::string>{});
    const std::vector<TJob> New = JobsAfter(Before);
    ASSERT_EQ(New.size(), 2u);
    for (const TJob& Job : New) {
        const QString File = CheckedOutput(Job, A4Short, A4Long);
        ASSERT_FALSE(File.isEmpty());
        EXPECT_TRUE(ReadLandscape(RenderPdf(File, 100), SurfaceLayoutFaults));
    }
    // Only the two jobs' files were written; the others are as they were.
    const QStringList Written = WrittenSince(FolderAtStart());
    EXPECT_EQ(Written.size(), 2) << Written.join(QStringLiteral(", ")).toStdString();
    for (const QString& File : Stale)
        if (!Written.contains(QFileInfo(File).fileName())) {
            QFile Left(File);
            EXPECT_TRUE(Left.open(QIODevice::ReadOnly) && Left.readAll() == "not a page")
                << File.toStdString();
            QFile::remove(File);
        }
}

// A full temporary folder: the page never touches it, so it prints whole, and nothing is left
// there.
class FullTemporaryFolderTest : public PrintTest,
                                public testing::WithParamInterface<const TProgram*> {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Folder_ = QStringLiteral("/run/plot-full-%1").arg(getpid());
        ASSERT_TRUE(QDir().mkpath(Folder_));
        if (mount("tmpfs", QFile::encodeName(Folder_).constData(), "tmpfs", 0, "size=64k") != 0) {
            QDir().rmdir(Folder_);
            Folder_.clear();
            GTEST_SKIP() << "cannot mount a small file system for the full disk: "
                         << std::strerror(errno);
        }
        // Fill it to the last byte.
        QFile Fill(Folder_ + QStringLiteral("/fill"));
        ASSERT_TRUE(Fill.open(QIODevice::WriteOnly));
        const QByteArray Block(4096, 'x');
        while (Fill.write(Block) == Block.size() && Fill.flush()) {
        }
        Fill.close();
        QFile Probe(Folder_ + QStringLiteral("/probe"));
        ASSERT_TRUE(Probe.open(QIODevice::WriteOnly));
        EXPECT_TRUE(Probe.write("x") < 0 || !Probe.flush());
        Probe.close();
        Probe.remove();
        OldTmpdir_ = qgetenv("TMPDIR");
        HadTmpdir_ = qEnvironmentVariableIsSet("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(Folder_));
    }
    void TearDown() override {
        EmptyTheDisk();
        PrintTest::TearDown();
    }
    // The temporary folder as it was, for the tests' own scratch files too.
    void EmptyTheDisk() {
        if (Folder_.isEmpty()) return;
        if (HadTmpdir_)
            qputenv("TMPDIR", OldTmpdir_);
        else
            qunsetenv("TMPDIR");
        EXPECT_EQ(umount(QFile::encodeName(Folder_).constData()), 0) << std::strerror(errno);
        QDir().rmdir(Folder_);
        Folder_.clear();
    }
    QStringList TemporaryFiles() const {
        return QDir(Folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    QString Folder_;
    QByteArray OldTmpdir_;
    bool HadTmpdir_ = false;
};

TEST_P(FullTemporaryFolderTest, ThePagePrintsWholeAndLeavesNothingThere) {
    const TProgram& Program = *GetParam();
    auto Window = Open(Program);
    const int Before = LastJobId();
    TMessageBoxCatcher Reports;
    Click(Program.PrintButton(*Window));

    EXPECT_EQ(Texts(Reports), std::vector<std::string>{});
    EXPECT_EQ(TemporaryFiles(), QStringList{QStringLiteral("fill")});
    EmptyTheDisk();
    const std::vector<TJob> New = JobsAfter(Before);
    ASSERT_EQ(New.size(), 1u);
    const QString File = CheckedOutput(New[0], A4Short, A4Long);
    ASSERT_FALSE(File.isEmpty());
    EXPECT_TRUE(ReadLandscape(RenderPdf(File, 100), Program.Name == "SphereViewer"
                                                        ? SphereLayoutFaults
                                                        : SurfaceLayoutFaults));
}

INSTANTIATE_TEST_SUITE_P(Programs, FullTemporaryFolderTest,
                         testing::Values(&SphereViewer(), &SurfaceViewer()),
                         [](const auto& Info) { return Info.param->Name; });

// The tests' scheduler stopped (SIGSTOP): it takes connections and answers nothing. Resumed
// after a while in any case, so that a print that waits for it cannot hang the tests.
class TStoppedScheduler {
public:
    TStoppedScheduler() {
        std::ifstream PidFile(PLOT_CUPS_STATE "/cupsd.pid");
        PidFile >> Pid_;
        Stopped_ = Pid_ > 0 && kill(Pid_, SIGSTOP) == 0;
        if (Stopped_) Waker_ = std::thread([this] { WakeLater(); });
    }
    ~TStoppedScheduler() {
        Resume();
        if (Waker_.joinable()) Waker_.join();
    }
    TStoppedScheduler(const TStoppedScheduler&) = delete;
    TStoppedScheduler& operator=(const TStoppedScheduler&) = delete;

    bool Stopped() const { return Stopped_; }
    /// Whether it is still stopped: nothing has resumed it yet.
    bool StillStopped() {
        const std::lock_guard Lock(Mutex_);
        return !Resumed_;
    }
    void Resume() {
        {
            const std::lock_guard Lock(Mutex_);
            if (Resumed_ || !Stopped_) return;
            Resumed_ = true;
            kill(Pid_, SIGCONT);
        }
        Wake_.notify_all();
    }

private:
    void WakeLater() {
        std::unique_lock Lock(Mutex_);
        if (!Wake_.wait_for(Lock, std::chrono::seconds(30), [this] { return Resumed_; })) {
            Resumed_ = true;
            kill(Pid_, SIGCONT);
        }
    }

    pid_t Pid_ = 0;
    bool Stopped_ = false;
    bool Resumed_ = false;
    std::mutex Mutex_;
    std::condition_variable Wake_;
    std::thread Waker_;
};

const char* const NotAnswering =
    "The print service (CUPS) is not answering, so nothing was printed. It may be busy or "
    "stuck: try again in a moment, and if it still does not answer, restart it.";

struct TStuckCase {
    const TProgram* Program;
    bool WhenSent; // stopped once the page is drawn, before it is sent
};

std::string CaseName(const TStuckCase& Case) {
    return Case.Program->Name + (Case.WhenSent ? "_WhenThePageIsSent" : "_BeforeTheJob");
}
void PrintTo(const TStuckCase& Case, std::ostream* Out) {
    *Out << CaseName(Case);
}

class StuckServiceTest : public PrintTest, public testing::WithParamInterface<TStuckCase> {};

// The wait ends with a plain report while the service is still stopped; no page comes out
// when it answers again, and then the next click prints.
TEST_P(StuckServiceTest, TheWaitEndsWithAPlainReportAndTheProgramGoesOn) {
    const TProgram& Program = *GetParam().Program;
    platform::SetPrintServiceTimeout(std::chrono::milliseconds(1000));
    auto Window = Open(Program);
    QPushButton* Print = Program.PrintButton(*Window);
    const int Before = LastJobId();
    TMessageBoxCatcher Reports;
    bool StoppedThroughout = false;
    {
        std::optional<TStoppedScheduler> Stuck;
        if (GetParam().WhenSent) {
            platform::RunHandler(Window.get(), [&] {
                platform::TPrinter& Printer = platform::Printer();
                Printer.SetOrientation(platform::TPrinter::TOrientation::Landscape);
                platform::TPrintJob Job(Printer, QStringLiteral("3D Surface"));
                crestoma::DrawSurface(Job.Canvas());
                Stuck.emplace();
                Job.End();
            });
        } else {
            Stuck.emplace();
            Click(Print);
        }
        ASSERT_TRUE(Stuck->Stopped());
        StoppedThroughout = Stuck->StillStopped();
    }
    EXPECT_TRUE(StoppedThroughout) << "the print waited until the scheduler was resumed";
    EXPECT_EQ(Texts(Reports), std::vector<std::string>{NotAnswering});
    EXPECT_FALSE(platform::Printer().Printing());
    EXPECT_EQ(Print->cursor().shape(), Qt::ArrowCursor);

    // Answering again, the service prints nothing of it.
    QTest::qWait(3000);
    for (const TJob& Job : JobsAfter(Before))
        EXPECT_NE(Job.State, IPP_JSTATE_COMPLETED) << "job " << Job.Id;
    EXPECT_EQ(WrittenSince(FolderAtStart()), QStringList{});

    ASSERT_TRUE(Admin(Harness("standard")));
    const int Restored = LastJobId();
    Click(Print);
    EXPECT_EQ(Texts(Reports), std::vector<std::string>{NotAnswering});
    const std::vector<TJob> New = JobsAfter(Restored);
    ASSERT_EQ(New.size(), 1u);
    EXPECT_FALSE(CheckedOutput(New[0], A4Short, A4Long).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Stuck, StuckServiceTest,
                         testing::Values(TStuckCase{&SphereViewer(), false},
                                         TStuckCase{&SurfaceViewer(), false},
                                         TStuckCase{&SurfaceViewer(), true}),
                         [](const auto& Info) { return CaseName(Info.param); });

} // namespace
