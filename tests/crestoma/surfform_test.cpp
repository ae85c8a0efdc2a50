// The surface viewer's window, driven through its real buttons on the offscreen platform.
#include "crestoma/surfform.h"
#include "platform/nesting.h"
#include "platform/printer.h"
#include "tests/crestoma/crestoma_test_util.h"
#include "tests/support/qt_support.h"

#include <QAbstractEventDispatcher>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace wireplot;

namespace {

using crestomatest::ExpectedPicture;
using crestomatest::Quarters;
using crestomatest::Rgb;
using wireplot::crestoma::DrawingOnScreen;
using wireplot::testsupport::IsWhite;
using wireplot::testsupport::Soon;
using wireplot::testsupport::TMessageBoxCatcher;
using wireplot::testsupport::TPaintCounter;

/// Counts the rounds of event handling, each pump included, while it lives.
class TPumpCounter {
public:
    TPumpCounter()
        : Connection_(QObject::connect(QAbstractEventDispatcher::instance(),
                                       &QAbstractEventDispatcher::awake, [this] { ++Count_; })) {}
    ~TPumpCounter() { QObject::disconnect(Connection_); }
    int Count() const { return Count_; }

private:
    int Count_ = 0;
    QMetaObject::Connection Connection_;
};

// A spot that the surface never touches, for telling an old picture from a new one.
constexpr kernel::TRect Mark{2, 392, 8, 398};

class SurfaceWindow : public testing::Test {
protected:
    void SetUp() override {
        // No test here reaches the machine's print service.
        qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
        Window = std::make_unique<crestoma::TSurface>();
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Settle();
    }
    void TearDown() override { Window.reset(); }

    /// Lets the event loop handle everything pending, repaints included.
    static void Settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QImage Picture() const { return Window->Image->Bitmap().Image().copy(); }
    /// The next printed page goes to this PDF file.
    QString PrintToFile(const QString& Name) {
        const QString Path = Dir.filePath(Name);
        Window->PrintFile = Path;
        return Path;
    }
    void PutMark() {
        kernel::TCanvas& Canvas = Window->Image->Canvas();
        Canvas.Brush.Color = kernel::clBlack;
        Canvas.FillRect(Mark);
        Canvas.Brush.Color = kernel::clWhite;
    }
    bool HasMark() const {
        return (Window->Image->Bitmap().Image().pixel(Mark.Left, Mark.Top) & 0xFFFFFF) == 0;
    }
    /// No control of the window shows a cursor of its own.
    void ExpectNoCursorSet() const {
        for (const QWidget* W : Window->findChildren<QWidget*>())
            EXPECT_FALSE(W->testAttribute(Qt::WA_SetCursor)) << qPrintable(W->objectName());
        EXPECT_FALSE(Window->testAttribute(Qt::WA_SetCursor));
    }
    /// The hourglass over Button alone.
    bool HourglassOnlyOver(const QWidget* Button) const {
        if (!Button->testAttribute(Qt::WA_SetCursor)) return false;
        if (Button->cursor().shape() != Qt::WaitCursor) return false;
        for (const QWidget* W : Window->findChildren<QWidget*>())
            if (W != Button && W->testAttribute(Qt::WA_SetCursor)) return false;
        return !Window->testAttribute(Qt::WA_SetCursor);
    }

    QTemporaryDir Dir;
    std::unique_ptr<crestoma::TSurface> Window;
};

TEST_F(SurfaceWindow, StartsWhiteAndClearLeavesItWhite) {
    EXPECT_EQ(crestoma::Surface, Window.get());
    EXPECT_FALSE(DrawingOnScreen);
    ASSERT_EQ(Picture().size(), QSize(400, 400));
    EXPECT_TRUE(IsWhite(Picture()));
    Window->ClearButton->click();
    EXPECT_TRUE(IsWhite(Picture()));
}

TEST_F(SurfaceWindow, ButtonsStandDrawClearPrintExitAndTabInTheOrderGiven) {
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("3D Surface"));
    QList<QPushButton*> Buttons = Window->findChildren<QPushButton*>();
    std::sort(Buttons.begin(), Buttons.end(),
              [](const QWidget* A, const QWidget* B) { return A->x() < B->x(); });
    QStringList OnScreen;
    for (const QPushButton* B : Buttons)
        OnScreen << B->text();
    EXPECT_EQ(OnScreen, QStringList({"Draw", "Clear", "Print", "Exit"}));

    QStringList Tabs;
    const QWidget* W = Window->DrawButton;
    do {
        if (qobject_cast<const QPushButton*>(W)) Tabs << W->objectName();
        W = W->nextInFocusChain();
    } while (W != Window->DrawButton);
    EXPECT_EQ(Tabs, QStringList({"DrawButton", "ClearButton", "ExitButton", "PrintButton"}));
}

TEST_F(SurfaceWindow, DrawPutsEachViewInItsQuarterWithTheCentreWhereNamed) {
    Window->DrawButton->click();
    const QImage Image = Picture();
    for (const auto& Q : Quarters) {
        SCOPED_TRACE(testing::Message() << "colour " << std::hex << Q.Color);
        EXPECT_EQ(Image.pixel(Q.CentreX, Q.CentreY) & 0xFFFFFF, Rgb(Q.Color));
        // Inside the edges it shares, a quarter holds its own view and white only.
        int Own = 0, Other = 0;
        for (int y = Q.Top + 1; y < Q.Bottom; ++y)
            for (int x = Q.Left + 1; x < Q.Right; ++x) {
                const QRgb P = Image.pixel(x, y) & 0xFFFFFF;
                if (P == Rgb(Q.Color))
                    ++Own;
                else if (P != 0xFFFFFF)
                    ++Other;
            }
        EXPECT_GT(Own, 3000);
        EXPECT_EQ(Other, 0);
    }
    EXPECT_EQ(Image, ExpectedPicture());
}

TEST_F(SurfaceWindow, DrawTwiceIsDrawOnceAndClearThenDrawStartsAfresh) {
    Window->DrawButton->click();
    Window->DrawButton->click();
    EXPECT_EQ(Picture(), ExpectedPicture());
    PutMark();
    Window->ClearButton->click();
    EXPECT_TRUE(IsWhite(Picture()));
    Window->DrawButton->click();
    EXPECT_EQ(Picture(), ExpectedPicture());
}

TEST_F(SurfaceWindow, DrawRepaintsAfterEachLineAndPumpsAfterEachColumn) {
    bool OnScreenDuring = false, HourglassDuring = false;
    Soon([&] {
        OnScreenDuring = DrawingOnScreen;
        HourglassDuring = HourglassOnlyOver(Window->DrawButton);
    });
    EXPECT_FALSE(DrawingOnScreen);
    const TPaintCounter Paints(Window->Image);
    const TPumpCounter Pumps;
    Window->DrawButton->click();
    EXPECT_EQ(Paints.Count(), 328);
    EXPECT_EQ(Pumps.Count(), 41);
    EXPECT_TRUE(OnScreenDuring);
    EXPECT_TRUE(HourglassDuring);
    EXPECT_FALSE(DrawingOnScreen);
    ExpectNoCursorSet();
}

TEST_F(SurfaceWindow, PrintSendsOneLandscapePageAndLeavesTheScreenAlone) {
    const QString Pdf = PrintToFile(QStringLiteral("page.pdf"));
    bool OnScreenDuring = true, HourglassDuring = false;
    Soon([&] {
        OnScreenDuring = DrawingOnScreen;
        HourglassDuring = HourglassOnlyOver(Window->PrintButton);
    });
    const TPaintCounter Paints(Window->Image);
    Window->PrintButton->click();
    EXPECT_EQ(Paints.Count(), 0);
    EXPECT_FALSE(OnScreenDuring);
    EXPECT_TRUE(HourglassDuring);
    EXPECT_FALSE(DrawingOnScreen);
    ExpectNoCursorSet();
    EXPECT_FALSE(platform::Printer().Printing());
    EXPECT_TRUE(IsWhite(Picture()));

    const crestomatest::TPdfInfo Info = crestomatest::PdfInfo(Pdf);
    EXPECT_EQ(Info.Pages, 1);
    EXPECT_GT(Info.Width, Info.Height);
    EXPECT_TRUE(crestomatest::RunTool(QStringLiteral("pdfinfo"), {Pdf}).contains("3D Surface"));
    crestomatest::ExpectFourViewsOnPage(crestomatest::RenderPdf(Pdf, 60));
}

TEST_F(SurfaceWindow, PrintWithoutPrinterIsReportedAndLeavesNoJobOrCursor) {
    TMessageBoxCatcher Reports;
    Window->PrintButton->click();
    ASSERT_EQ(Reports.Texts.size(), 1);
    EXPECT_FALSE(Reports.Texts[0].isEmpty());
    EXPECT_EQ(Reports.Icons[0], QMessageBox::Critical);
    EXPECT_FALSE(platform::Printer().Printing());
    ExpectNoCursorSet();
    EXPECT_TRUE(IsWhite(Picture()));

    // Nothing was left open: the next job prints.
    const QString Pdf = PrintToFile(QStringLiteral("after.pdf"));
    Window->PrintButton->click();
    EXPECT_EQ(Reports.Texts.size(), 1);
    EXPECT_EQ(crestomatest::PdfInfo(Pdf).Pages, 1);
}

TEST_F(SurfaceWindow, AnErrorThatEndsDrawRestoresTheFlagAndTheCursor) {
    platform::TBitmapCanvas& Canvas = Window->Image->Bitmap().Canvas();
    const auto Shown = Canvas.OnChange;
    Canvas.OnChange = [] { throw std::runtime_error("The picture cannot be shown."); };
    Canvas.ChangeShown();
    TMessageBoxCatcher Reports;
    Window->DrawButton->click();
    Canvas.OnChange = Shown;

    EXPECT_EQ(Reports.Texts, QStringList{"The picture cannot be shown."});
    EXPECT_FALSE(DrawingOnScreen);
    ExpectNoCursorSet();
    // The window goes on working.
    Window->ClearButton->click();
    Window->DrawButton->click();
    EXPECT_EQ(Picture(), ExpectedPicture());
}

// Clicks handled by the pump while the heights are computed.
enum class TButton { Draw, Clear, Print };

enum class TPictureAfter {
    Marked,        // untouched
    White,         // blanked
    Surface,       // the surface on a blank picture
    MarkedSurface, // the surface over what was there
};

struct TNesting {
    const char* Name;
    TButton Outer, Inner;
    TPictureAfter Picture;
    int Paints; // of the picture while the outer handler runs
    int Pages;
    bool Waits; // the inner click waits for the outer operation and runs after it
};

const TNesting Nestings[] = {
    // The blank picture is shown by a later pump, then the outer Draw draws on it.
    {"ClearInDraw", TButton::Draw, TButton::Clear, TPictureAfter::Surface, 1 + 328, 0, false},
    // The inner Draw leaves the flag false, so the outer one draws without repaints.
    {"DrawInDraw", TButton::Draw, TButton::Draw, TPictureAfter::MarkedSurface, 328, 0, false},
    // The inner Print repaints after each line because a Draw is under way.
    {"PrintInDraw", TButton::Draw, TButton::Print, TPictureAfter::MarkedSurface, 328 + 328, 1,
     false},
    {"ClearInPrint", TButton::Print, TButton::Clear, TPictureAfter::White, 1, 1, false},
    {"DrawInPrint", TButton::Print, TButton::Draw, TPictureAfter::MarkedSurface, 328, 1, false},
    // One page at a time: the inner Print runs once the outer one has ended.
    {"PrintInPrint", TButton::Print, TButton::Print, TPictureAfter::Marked, 0, 1, true},
};

void PrintTo(const TNesting& N, std::ostream* Out) {
    *Out << N.Name;
}

class NestedClick : public SurfaceWindow, public testing::WithParamInterface<TNesting> {
protected:
    QPushButton* ButtonOf(TButton B) const {
        switch (B) {
        case TButton::Draw:
            return Window->DrawButton;
        case TButton::Clear:
            return Window->ClearButton;
        case TButton::Print:
            return Window->PrintButton;
        }
        return nullptr;
    }
};

TEST_P(NestedClick, RunsWholeInsideTheRunningOperation) {
    const TNesting& N = GetParam();
    ASSERT_EQ(ExpectedPicture().pixel(Mark.Left, Mark.Top) & 0xFFFFFF, 0xFFFFFFu);
    PutMark();
    Settle();
    const QString Pdf = PrintToFile(QStringLiteral("page.pdf"));
    TMessageBoxCatcher Reports;
    const TPaintCounter Paints(Window->Image);
    Soon([&] { ButtonOf(N.Inner)->click(); });
    ButtonOf(N.Outer)->click();

    EXPECT_EQ(Paints.Count(), N.Paints);
    const QImage Image = Picture();
    switch (N.Picture) {
    case TPictureAfter::Marked:
        EXPECT_TRUE(HasMark());
        EXPECT_EQ(Image.pixel(Quarters[0].CentreX, Quarters[0].CentreY) & 0xFFFFFF, 0xFFFFFFu);
        break;
    case TPictureAfter::White:
        EXPECT_TRUE(IsWhite(Image));
        break;
    case TPictureAfter::Surface:
        EXPECT_EQ(Image, ExpectedPicture());
        break;
    case TPictureAfter::MarkedSurface:
        EXPECT_TRUE(HasMark());
        Window->Image->Canvas().FillRect(Mark);
        EXPECT_EQ(Picture(), ExpectedPicture());
        break;
    }
    EXPECT_EQ(N.Pages ? crestomatest::PdfInfo(Pdf).Pages : 0, N.Pages);
    EXPECT_TRUE(Reports.Texts.isEmpty()) << qPrintable(Reports.Texts.join('\n'));
    if (N.Waits) {
        // The page is written anew, a file of its own in the target's place.
        struct stat Before {
        }, After{};
        ASSERT_EQ(stat(QFile::encodeName(Pdf).constData(), &Before), 0);
        (void)QTest::qWaitFor([&] {
            return stat(QFile::encodeName(Pdf).constData(), &After) == 0 &&
                   After.st_ino != Before.st_ino;
        });
        EXPECT_NE(After.st_ino, Before.st_ino) << "the waiting Print never ran";
        EXPECT_EQ(crestomatest::PdfInfo(Pdf).Pages, 1);
        EXPECT_TRUE(Reports.Texts.isEmpty()) << qPrintable(Reports.Texts.join('\n'));
    }
    EXPECT_FALSE(DrawingOnScreen);
    EXPECT_FALSE(platform::Printer().Printing());
    ExpectNoCursorSet();
    EXPECT_TRUE(Window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Surface, NestedClick, testing::ValuesIn(Nestings),
                         [](const testing::TestParamInfo<TNesting>& Info) {
                             return std::string(Info.param.Name);
                         });

// A click as the window system delivers it: pressed and released over the button, queued.
void PostClick(QPushButton* Button) {
    const QPointF At = QRectF(Button->rect()).center();
    const QPointF Global = Button->mapToGlobal(At);
    for (const QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            Button,
            new QMouseEvent(Type, At, Global, Qt::LeftButton,
                            Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
}

// How a burst of clicks reaches the window: all queued at once, or one every quarter of a
// millisecond, each handled by whichever pump runs when it is due.
enum class TBurst { Queued, Timed };

void PrintTo(TBurst Burst, std::ostream* Out) {
    *Out << (Burst == TBurst::Queued ? "Queued" : "Timed");
}

class DrawBurst : public SurfaceWindow, public testing::WithParamInterface<TBurst> {};

/// Counts the drawings that run: each sets the hourglass over the button and takes it away.
class TCursorChanges : public QObject {
public:
    explicit TCursorChanges(QWidget* Widget) : Widget_(Widget) { Widget->installEventFilter(this); }
    ~TCursorChanges() override { Widget_->removeEventFilter(this); }
    int Count() const { return Count_; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched == Widget_ && Event->type() == QEvent::CursorChange) ++Count_;
        return false;
    }

private:
    QWidget* Widget_;
    int Count_ = 0;
};

// An auto-clicker: thousands of Draw clicks while a Draw computes its heights nest one Draw
// inside it, not one inside the next (the stack would overflow), and leave no backlog.
TEST_P(DrawBurst, EndsWithTheWholePictureAndNoBacklog) {
    constexpr int Clicks = 3000;
    PutMark();
    Window->ClearButton->click();
    Settle();
    int DeepestLevel = 0, Handled = 0;
    const QMetaObject::Connection Watch =
        QObject::connect(Window->DrawButton, &QPushButton::clicked, [&] {
            DeepestLevel = std::max(DeepestLevel, platform::NestingDepth());
            ++Handled;
        });
    const TCursorChanges Cursor(Window->DrawButton);
    for (int i = 0; i < Clicks; ++i) {
        if (GetParam() == TBurst::Queued)
            PostClick(Window->DrawButton);
        else
            QTimer::singleShot(i / 4, Window->DrawButton, &QPushButton::click);
    }
    Window->DrawButton->click();
    QTest::qWait(Clicks / 4 + 50);
    Settle();
    const int Drawings = Cursor.Count() / 2;
    QObject::disconnect(Watch);

    EXPECT_EQ(Handled, Clicks + 1);
    EXPECT_EQ(Picture(), ExpectedPicture());
    EXPECT_LE(DeepestLevel, 2);
    // One drawing at a time with at most one inside it: the repeats meanwhile are dropped,
    // they would draw the same.
    EXPECT_LE(Drawings, GetParam() == TBurst::Queued ? 2 : Clicks / 10);
    EXPECT_FALSE(DrawingOnScreen);
    ExpectNoCursorSet();
    // The window goes on working.
    Window->ClearButton->click();
    EXPECT_TRUE(IsWhite(Picture()));
    Window->DrawButton->click();
    EXPECT_EQ(Picture(), ExpectedPicture());
}

INSTANTIATE_TEST_SUITE_P(Surface, DrawBurst, testing::Values(TBurst::Queued, TBurst::Timed),
                         [](const testing::TestParamInfo<TBurst>& Info) {
                             return testing::PrintToString(Info.param);
                         });

// A Print clicked inside a Draw that runs inside another does not nest deeper: it waits until
// both have ended and then prints its page.
TEST_F(SurfaceWindow, APrintClickedTwoLevelsDownPrintsOnceTheDrawsHaveEnded) {
    const QString Pdf = PrintToFile(QStringLiteral("page.pdf"));
    bool PrintedWhileDrawing = true;
    TMessageBoxCatcher Reports;
    Soon([&] {
        // Inside the outer Draw's pump: the inner Draw, whose pump gets the two Prints.
        Soon([&] {
            PostClick(Window->PrintButton);
            PostClick(Window->PrintButton);
        });
        Window->DrawButton->click();
    });
    Window->DrawButton->click();
    PrintedWhileDrawing = QFileInfo::exists(Pdf);
    Settle();

    EXPECT_FALSE(PrintedWhileDrawing);
    EXPECT_EQ(crestomatest::PdfInfo(Pdf).Pages, 1);
    EXPECT_TRUE(Reports.Texts.isEmpty()) << qPrintable(Reports.Texts.join('\n'));
    EXPECT_EQ(Picture(), ExpectedPicture());
    EXPECT_FALSE(platform::Printer().Printing());
    ExpectNoCursorSet();
}

void PrintTo(TButton B, std::ostream* Out) {
    *Out << (B == TButton::Draw ? "Draw" : B == TButton::Clear ? "Clear" : "Print");
}

// Exit during an operation: it runs to its end, then the event loop ends with 0.
class ExitDuring : public SurfaceWindow, public testing::WithParamInterface<TButton> {};

TEST_P(ExitDuring, LetsTheOperationFinishThenTheProgramEndsWithZero) {
    const bool Print = GetParam() == TButton::Print;
    const QString Pdf = PrintToFile(QStringLiteral("page.pdf"));
    QPushButton* Outer = Print ? Window->PrintButton : Window->DrawButton;
    QSignalSpy Closed(qApp, &QGuiApplication::lastWindowClosed);
    bool Finished = false, ClosedBeforeFinishing = false;
    QTimer::singleShot(0, [&] {
        Soon([&] { Window->ExitButton->click(); });
        Outer->click();
        Finished = true;
        ClosedBeforeFinishing = !Window->isVisible();
        // Still open, the loop would wait for ever.
        if (!ClosedBeforeFinishing) QCoreApplication::exit(1);
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(Finished);
    EXPECT_TRUE(ClosedBeforeFinishing);
    EXPECT_EQ(Closed.count(), 1);
    if (Print) {
        EXPECT_EQ(crestomatest::PdfInfo(Pdf).Pages, 1);
        EXPECT_TRUE(IsWhite(Picture()));
    } else {
        EXPECT_EQ(Picture(), ExpectedPicture());
    }
    EXPECT_FALSE(DrawingOnScreen);
    ExpectNoCursorSet();
}

INSTANTIATE_TEST_SUITE_P(Surface, ExitDuring, testing::Values(TButton::Draw, TButton::Print),
                         [](const testing::TestParamInfo<TButton>& Info) {
                             return testing::PrintToString(Info.param);
                         });

} // namespace
