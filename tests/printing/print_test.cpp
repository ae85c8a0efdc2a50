// End-to-end printing: a click on a program's print button sends a real job to the tests' own
// CUPS scheduler (cups-harness), whose default queue is a PDF printer that writes each job into
// ~/PDF. The tests read the queue and the file back: one job, one page, and the scene's colours
// where a landscape page puts them. The failures a user meets each end in a plain error report,
// no open job, the default cursor and a program that still draws.
#include "crestoma/surfform.h"
#include "orbivant/drawsph.h"
#include "platform/handler.h"
#include "platform/printer.h"
#include "tests/support/qt_support.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::TMessageBoxCatcher;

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
    QProcess Process;
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), Command});
    const bool Finished = Process.waitForFinished(JobTimeoutMs);
    const int Status =
        Finished && Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    return {Status, Process.readAll().toStdString()};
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

// The file of a completed job: named after the document, with the job's number. The numbers
// start again with every scheduler, so a file of an earlier one can carry the same number; it
// is older than the job.
QString OutputOf(const TJob& Job) {
    const QString Pattern = QStringLiteral("*-job_%1.pdf").arg(Job.Id);
    QElapsedTimer Clock;
    Clock.start();
    QFileInfoList Files;
    do {
        Files = QDir(OutputFolder()).entryInfoList({Pattern}, QDir::Files);
        Files.removeIf([&](const QFileInfo& File) {
            return File.lastModified().toSecsSinceEpoch() < Job.Created;
        });
        if (Files.size() == 1 && Files[0].size() > 0) return Files[0].filePath();
        QTest::qWait(100);
    } while (Clock.elapsed() < JobTimeoutMs);
    ADD_FAILURE() << "no complete file " << Pattern.toStdString() << " in "
                  << OutputFolder().toStdString() << " after " << JobTimeoutMs / 1000 << " s ("
                  << Files.size() << " found)";
    return {};
}

struct TPdfInfo {
    int Pages = 0;
    double WidthPt = 0, HeightPt = 0;
};

TPdfInfo PdfInfo(const QString& Path) {
    const TCommandResult Result = Shell(QStringLiteral("pdfinfo '%1'").arg(Path));
    const QString Text = QString::fromStdString(Result.Output);
    TPdfInfo Info;
    const auto Pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Text);
    if (Pages.hasMatch()) Info.Pages = Pages.captured(1).toInt();
    const auto Size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(Text);
    if (Size.hasMatch()) {
        Info.WidthPt = Size.captured(1).toDouble();
        Info.HeightPt = Size.captured(2).toDouble();
    }
    return Info;
}

// The first page as the sheet comes out, without smoothing, so every pixel is ink or paper.
QImage Render(const QString& Path, int Dpi) {
    QTemporaryDir Folder;
    const QString Prefix = Folder.filePath(QStringLiteral("page"));
    const TCommandResult Result =
        Shell(QStringLiteral("pdftoppm -r %1 -aa no -aaVector no -singlefile -png '%2' '%3'")
                  .arg(Dpi)
                  .arg(Path, Prefix));
    if (Result.Status != 0) ADD_FAILURE() << "pdftoppm failed:\n" << Result.Output;
    return QImage(Prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// ---- Reading the sheet -------------------------------------------------------------------

enum TInk { inkPaper, inkRed, inkGreen, inkBlue, inkFuchsia, inkPurple, inkOther, inkCount };

TInk InkOf(QRgb Pixel) {
    struct TKnown {
        TInk Ink;
        int R, G, B;
    };
    static constexpr TKnown Known[] = {
        {inkPaper, 255, 255, 255}, {inkRed, 255, 0, 0},       {inkGreen, 0, 128, 0},
        {inkBlue, 0, 0, 255},      {inkFuchsia, 255, 0, 255}, {inkPurple, 128, 0, 128},
    };
    for (const TKnown& K : Known)
        if (std::abs(qRed(Pixel) - K.R) <= 48 && std::abs(qGreen(Pixel) - K.G) <= 48 &&
            std::abs(qBlue(Pixel) - K.B) <= 48)
            return K.Ink;
    return inkOther;
}

const char* InkName(TInk Ink) {
    static constexpr const char* Names[] = {"paper",   "red",    "green", "blue",
                                            "fuchsia", "purple", "other"};
    return Names[Ink];
}

// The drawing as it lies on its landscape page, however the printer turned the page onto the
// sheet: x from the page's left edge, y up from its bottom edge, as the plotter counts.
class TPage {
public:
    /// Turn: quarter turns clockwise that took the page onto the sheet (0 to 3).
    TPage(const QImage& Sheet, int Turn) : Sheet_(Sheet), Turn_(Turn) {
        const bool Across = Turn % 2 == 1;
        Width_ = Across ? Sheet.height() : Sheet.width();
        Height_ = Across ? Sheet.width() : Sheet.height();
    }
    int Turn() const { return Turn_; }
    int Width() const { return Width_; }
    int Height() const { return Height_; }

    TInk At(int X, int Y) const {
        const int Down = Height_ - 1 - Y;
        switch (Turn_) {
        case 0:
            return InkOf(Sheet_.pixel(X, Down));
        case 1:
            return InkOf(Sheet_.pixel(Height_ - 1 - Down, X));
        case 2:
            return InkOf(Sheet_.pixel(Width_ - 1 - X, Height_ - 1 - Down));
        default:
            return InkOf(Sheet_.pixel(Down, Width_ - 1 - X));
        }
    }
    int X(double U) const { return std::clamp(int(std::lround(U * (Width_ - 1))), 0, Width_ - 1); }
    int Y(double V) const {
        return std::clamp(int(std::lround(V * (Height_ - 1))), 0, Height_ - 1);
    }

    /// Pixels of each ink in U0..U1 x V0..V1 (fractions of the page).
    std::array<int, inkCount> Count(double U0, double U1, double V0, double V1) const {
        std::array<int, inkCount> Result{};
        for (int Y0 = Y(V0); Y0 <= Y(V1); ++Y0)
            for (int X0 = X(U0); X0 <= X(U1); ++X0)
                ++Result[At(X0, Y0)];
        return Result;
    }
    /// Where the inked pixels of U0..U1 x V0..V1 centre, as fractions of the page.
    QPointF Centroid(double U0, double U1, double V0, double V1) const {
        double SumX = 0, SumY = 0;
        int N = 0;
        for (int Y0 = Y(V0); Y0 <= Y(V1); ++Y0)
            for (int X0 = X(U0); X0 <= X(U1); ++X0)
                if (At(X0, Y0) != inkPaper) {
                    SumX += X0;
                    SumY += Y0;
                    ++N;
                }
        if (N == 0) return {-1, -1};
        return {SumX / N / (Width_ - 1), SumY / N / (Height_ - 1)};
    }
    /// Share of the columns in U0..U1 with Ink within Band pixels of the row at V.
    double RowCover(TInk Ink, double V, double U0, double U1) const {
        int Hit = 0, All = 0;
        for (int X0 = X(U0); X0 <= X(U1); ++X0, ++All)
            for (int Y0 = std::max(0, Y(V) - Band()); Y0 <= std::min(Height_ - 1, Y(V) + Band());
                 ++Y0)
                if (At(X0, Y0) == Ink) {
                    ++Hit;
                    break;
                }
        return All ? double(Hit) / All : 0;
    }
    /// Share of the rows in V0..V1 with Ink within Band pixels of the column at U.
    double ColumnCover(TInk Ink, double U, double V0, double V1) const {
        int Hit = 0, All = 0;
        for (int Y0 = Y(V0); Y0 <= Y(V1); ++Y0, ++All)
            for (int X0 = std::max(0, X(U) - Band()); X0 <= std::min(Width_ - 1, X(U) + Band());
                 ++X0)
                if (At(X0, Y0) == Ink) {
                    ++Hit;
                    break;
                }
        return All ? double(Hit) / All : 0;
    }
    /// The typical thickness, in pixels, of an Ink line that crosses the columns of U0..U1
    /// near the row at V.
    int LineThickness(TInk Ink, double V, double U0, double U1) const {
        std::vector<int> Runs;
        for (int X0 = X(U0); X0 <= X(U1); ++X0) {
            int Run = 0;
            for (int Y0 = std::max(0, Y(V) - 3 * Band()); Y0 <= Y(V) + 3 * Band() && Y0 < Height_;
                 ++Y0)
                Run += At(X0, Y0) == Ink;
            if (Run > 0) Runs.push_back(Run);
        }
        if (Runs.empty()) return 0;
        std::nth_element(Runs.begin(), Runs.begin() + Runs.size() / 2, Runs.end());
        return Runs[Runs.size() / 2];
    }

private:
    // Half a millimetre: where a line is drawn, give or take rounding and its width.
    int Band() const { return std::max(2, Width_ / 600); }

    const QImage& Sheet_;
    int Turn_;
    int Width_, Height_;
};

// The ways a landscape page can lie on this sheet.
std::vector<TPage> Readings(const QImage& Sheet) {
    if (Sheet.width() >= Sheet.height()) return {TPage(Sheet, 0), TPage(Sheet, 2)};
    return {TPage(Sheet, 1), TPage(Sheet, 3)};
}

using TFaults = std::vector<std::string>;

std::string Describe(const std::array<int, inkCount>& Counts) {
    std::string Text;
    for (int Ink = 0; Ink < inkCount; ++Ink)
        Text += std::string(Text.empty() ? "" : ", ") + InkName(TInk(Ink)) + " " +
                std::to_string(Counts[Ink]);
    return Text;
}

// Nine views in a 3 x 3 grid over the whole page, bottom row first: six perspective views of
// cube and sphere, then the parallel views onto the xy, xz and yz planes, whose cube is a
// rectangle from 10 % to 90 % of its cell.
TFaults SphereLayoutFaults(const TPage& Page) {
    TFaults Faults;
    constexpr double Edges[] = {0, 0.33, 0.67, 1.0};
    for (int Row = 0; Row < 3; ++Row)
        for (int Column = 0; Column < 3; ++Column) {
            const int View = Row * 3 + Column + 1;
            const double U0 = Edges[Column], U1 = Edges[Column + 1];
            const double V0 = Edges[Row], V1 = Edges[Row + 1];
            const double Cw = U1 - U0, Ch = V1 - V0;
            const auto At = [&](double Fu, double Fv) {
                return QPointF(U0 + Fu * Cw, V0 + Fv * Ch);
            };
            const std::string Where = "view " + std::to_string(View) + ": ";
            const auto Inks =
                Page.Count(U0 + 0.02 * Cw, U1 - 0.02 * Cw, V0 + 0.02 * Ch, V1 - 0.02 * Ch);
            for (TInk Ink : {inkRed, inkFuchsia, inkBlue})
                if (Inks[Ink] < 50)
                    Faults.push_back(Where + "too little " + InkName(Ink) + " (" + Describe(Inks) +
                                     ")");
            if (Row < 2) {
                // A perspective view looks at the origin: its drawing centres in its cell.
                const QPointF C = Page.Centroid(U0, U1, V0, V1);
                const QPointF Mid = At(0.5, 0.5);
                if (std::abs(C.x() - Mid.x()) > 0.1 * Cw || std::abs(C.y() - Mid.y()) > 0.1 * Ch)
                    Faults.push_back(Where + "the drawing centres at (" + std::to_string(C.x()) +
                                     ", " + std::to_string(C.y()) + ") of the page, not near (" +
                                     std::to_string(Mid.x()) + ", " + std::to_string(Mid.y()) +
                                     ")");
                continue;
            }
            // The cube of a parallel view: a red rectangle at 10 % and 90 % of the cell.
            for (double F : {0.1, 0.9}) {
                const double Across =
                    Page.RowCover(inkRed, At(0, F).y(), At(0.15, 0).x(), At(0.85, 0).x());
                const double Up =
                    Page.ColumnCover(inkRed, At(F, 0).x(), At(0, 0.15).y(), At(0, 0.85).y());
                if (Across < 0.8 || Up < 0.8)
                    Faults.push_back(Where + "no red cube edge at " + std::to_string(F) +
                                     " of the cell (covers " + std::to_string(Across) +
                                     " across, " + std::to_string(Up) + " up)");
            }
            // Onto the xz and yz planes the equator is a level line through the middle.
            if (View >= 8) {
                const double Equator =
                    Page.RowCover(inkFuchsia, At(0, 0.5).y(), At(0.15, 0).x(), At(0.85, 0).x());
                if (Equator < 0.6)
                    Faults.push_back(Where + "no level equator across the middle (covers " +
                                     std::to_string(Equator) + ")");
            }
        }
    return Faults;
}

// Four views, one a quarter of the page, each in its own colour; the side view (lower left)
// shows the level of height 0 as a line across the middle of its quarter.
TFaults SurfaceLayoutFaults(const TPage& Page) {
    struct TQuarter {
        TInk Ink;
        double U0, U1, V0, V1;
    };
    constexpr TQuarter Quarters[] = {
        {inkRed, 0.5, 1.0, 0.5, 1.0},
        {inkGreen, 0.0, 0.5, 0.5, 1.0},
        {inkBlue, 0.0, 0.5, 0.0, 0.5},
        {inkPurple, 0.5, 1.0, 0.0, 0.5},
    };
    TFaults Faults;
    for (const TQuarter& Q : Quarters) {
        const auto Inks = Page.Count(Q.U0 + 0.01, Q.U1 - 0.01, Q.V0 + 0.01, Q.V1 - 0.01);
        const std::string Where = std::string("the ") + InkName(Q.Ink) + " quarter: ";
        const std::size_t Before = Faults.size();
        if (Inks[Q.Ink] < 500) Faults.push_back(Where + "too little " + InkName(Q.Ink));
        for (const TQuarter& Other : Quarters)
            if (Other.Ink != Q.Ink && Inks[Other.Ink] > 0)
                Faults.push_back(Where + "holds " + InkName(Other.Ink));
        if (Inks[inkOther] > 0) Faults.push_back(Where + "holds ink of another colour");
        if (Faults.size() > Before) Faults.back() += " (" + Describe(Inks) + ")";
    }
    const double Level = Page.RowCover(inkBlue, 0.25, 0.1, 0.4);
    if (Level < 0.9)
        Faults.push_back("the side view: no level line across the middle (covers " +
                         std::to_string(Level) + ")");
    return Faults;
}

// The one reading of the sheet under which the page shows Layout; fails the test otherwise.
std::optional<TPage> ReadLandscape(const QImage& Sheet,
                                   const std::function<TFaults(const TPage&)>& Layout) {
    std::vector<TPage> Fitting;
    std::string Report;
    for (const TPage& Page : Readings(Sheet)) {
        const TFaults Faults = Layout(Page);
        if (Faults.empty()) Fitting.push_back(Page);
        Report += "\n  turned " + std::to_string(Page.Turn() * 90) + " degrees:";
        for (const std::string& Fault : Faults)
            Report += "\n    " + Fault;
    }
    if (Fitting.size() == 1) return Fitting[0];
    ADD_FAILURE() << Fitting.size() << " readings of the " << Sheet.width() << " x "
                  << Sheet.height() << " sheet show the landscape page:" << Report;
    return std::nullopt;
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
    }
    void TearDown() override {
        if (Restart_) {
            EXPECT_TRUE(Admin(Harness("start")));
        } else if (Restore_) {
            EXPECT_TRUE(Admin(Harness("standard")));
        }
        // What a failed test printed stays for a look.
        if (!HasFailure())
            for (const QString& File : Outputs_)
                QFile::remove(File);
    }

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
        const QString File = OutputOf(Job);
        if (File.isEmpty()) return {};
        const TPdfInfo Info = PdfInfo(File);
        EXPECT_EQ(Info.Pages, 1) << File.toStdString();
        EXPECT_NEAR(std::min(Info.WidthPt, Info.HeightPt), ShortPt, 1.5) << File.toStdString();
        EXPECT_NEAR(std::max(Info.WidthPt, Info.HeightPt), LongPt, 1.5) << File.toStdString();
        Outputs_.push_back(File);
        return File;
    }

private:
    bool Restore_ = false;
    bool Restart_ = false;
    QStringList Outputs_;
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

    const QImage Sheet = Render(File, Size.Dpi);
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
    const QImage Sheet = Render(File, 100);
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
    const QStringList PrintedBefore = QDir(OutputFolder()).entryList(QDir::Files);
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
    QStringList Printed = QDir(OutputFolder()).entryList(QDir::Files);
    Printed.removeIf([&](const QString& Name) { return PrintedBefore.contains(Name); });
    EXPECT_EQ(Printed, QStringList{QFileInfo(File).fileName()});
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

} // namespace
