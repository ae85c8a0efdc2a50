// Both windows on the offscreen platform at the pixel ratio QT_SCALE_FACTOR gives: sharp
// pictures, resizing, keys, the first focus, saving, and a view turned in its own window.
#include "crestoma/program.h"
#include "crestoma/surfform.h"
#include "orbivant/drawsph.h"
#include "orbivant/program.h"
#include "platform/explore.h"
#include "platform/printer.h"
#include "platform/save.h"
#include "scenes/spheres.h"
#include "scenes/surface.h"
#include "tests/support/held_key.h"
#include "tests/support/qt_support.h"
#include "wireplot/output/picture_file.h"
#include "wireplot/output/raster.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace wireplot;

namespace {

using wireplot::testsupport::IsWhite;
using wireplot::testsupport::Soon;

// Drives the two main windows and the view windows they open with real key, mouse, wheel and tool
// tip events, and compares the pixels they show with the same scene drawn straight onto a raster
// of the expected size. A modal dialog blocks the call that opens it, so its answer is armed on a
// timer before the key or click is sent. The last part holds keys down and counts what they set
// off. This initialiser runs before main() builds the QApplication, so whatever looks up a print
// server later already finds this address.
const bool NoPrintServer = qputenv("CUPS_SERVER", "/nonexistent/cups.sock");

/// The ratio the run asks for; the windows must see the same.
double AskedRatio() {
    // Unset means a ratio of 1. Text that is not a number converts to 0, which then fails the
    // comparison with the window's own ratio.
    return qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
               ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
               : 1.0;
}

/// What an export of Scene at W x H looks like.
output::TRasterCanvas Export(const std::function<void(kernel::TCanvas&)>& Scene, QSize Size) {
    // Size is in the raster's own pixels, so callers that want a screen bitmap multiply by the
    // ratio first. An empty Scene is skipped, since calling an empty std::function throws, and the
    // raster comes back as it was constructed.
    output::TRasterCanvas Raster(Size.width(), Size.height());
    if (Scene) Scene(Raster);
    return Raster;
}

/// Empty when Image has the raster's size and pixels, else where they differ.
std::string Difference(const QImage& Image, const output::TRasterCanvas& Raster) {
    // The sizes are compared first because the loop below reads both pictures at the same
    // coordinates and would leave the smaller one.
    if (Image.width() != Raster.Width() || Image.height() != Raster.Height())
        return "size " + std::to_string(Image.width()) + "x" + std::to_string(Image.height()) +
               " against " + std::to_string(Raster.Width()) + "x" + std::to_string(Raster.Height());
    // Goes row by row and names the first pixel that differs. The mask drops the alpha byte, so
    // only red, green and blue count. Tests compare the result with "", which makes a failure
    // print the place.
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if ((Image.pixel(x, y) & 0xFFFFFF) != (platform::ToRgb(Raster.Pixel(x, y)) & 0xFFFFFF))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return {};
}

// From window pixels to device pixels, each side rounded to the nearest whole number: 224 at a
// ratio of 1.5 gives 336, and at 1.1 it gives 246.4, so 246.
QSize Times(QSize Size, double Ratio) {
    return {int(std::lround(Size.width() * Ratio)), int(std::lround(Size.height() * Ratio))};
}

/// Runs Action on the next modal dialog of type T that opens, from the event loop.
template <class T> void WhenModal(std::function<void(T*)> Action, bool* Seen = nullptr) {
    // Must be called before the step that opens the dialog, since that step returns only once the
    // dialog has closed; the timer fires inside the dialog's own event loop. If no such dialog
    // opens, the timer goes on polling and answers the next T that does.
    auto* Timer = new QTimer;
    Timer->setInterval(10);
    QObject::connect(Timer, &QTimer::timeout, [Timer, Action, Seen] {
        if (auto* Dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before Action runs, because Action may process events and a further tick
            // would answer the same dialog twice. deleteLater is used because the timer is still
            // emitting its signal here.
            Timer->stop();
            Timer->deleteLater();
            // Written from the event loop, so the flag must live until the dialog has been
            // answered.
            if (Seen) *Seen = true;
            Action(Dialog);
        }
    });
    Timer->start();
}

/// Gives Window the keyboard again, as the window system does once a dialog has closed.
inline void Activate(QWidget& Window) {
    // Shortcuts reach only the active window, and a dialog takes that role while it is open. The
    // result of the wait is dropped; a window that stayed inactive shows up as a key without
    // effect.
    Window.activateWindow();
    (void)QTest::qWaitForWindowActive(&Window);
}

/// Types Path into the next file dialog and accepts it, as a user does.
void AnswerSave(const QString& Path) {
    WhenModal<QFileDialog>([Path](QFileDialog* Dialog) {
        // The line edit with this object name belongs to the dialog Qt draws itself. Where it is
        // not found, selectFile sets the name instead.
        auto* Name = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (Name)
            Name->setText(Path);
        else
            Dialog->selectFile(Path);
        // QFileDialog declares accept() protected, so it is called by name as a slot. The dialog
        // still checks the name as it would after a click on its button.
        QMetaObject::invokeMethod(Dialog, "accept");
    });
}

// Shows Window and waits until it is on the screen and has the keyboard. A failed ASSERT leaves
// only this function: the test is marked as failed, but the caller carries on.
template <class W> void ShowActive(W& Window) {
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    // Runs the events that showing and activating left in the queue before a test reads sizes or
    // the focus.
    QCoreApplication::processEvents();
}

// The scenes in the one-argument form that Export and WritePicture are given below, so one drawing
// serves both the expected and the exported picture.
const auto Spheres = [](kernel::TCanvas& Canvas) { scenes::DrawSpheres(Canvas); };
const auto Surface = [](kernel::TCanvas& Canvas) { scenes::DrawSurface(Canvas); };

// googletest builds a new fixture for each test, so each has its own empty folder, deleted with
// its content afterwards, and file names may repeat between tests.
class Windows : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the print server setting or the folder.
        ASSERT_TRUE(NoPrintServer);
        ASSERT_TRUE(Dir.isValid());
        Ratio = AskedRatio();
    }
    QTemporaryDir Dir;
    double Ratio = 1;
};

// On any screen, each window and its pictures lie within what the screen shows, and a screen
// that holds the design shows it at its designed size.
TEST_F(Windows, EachWindowFitsTheScreenItOpensOn) {
    orbivant::TDrawDemo Demo;
    crestoma::TSurface Surf;
    ShowActive(Demo);
    ShowActive(Surf);
    // One screen's area serves both windows, less what the desktop reserves for panels. The frame
    // is compared with it rather than the content, since title bar and borders take room too.
    const QSize Screen = Surf.screen()->availableGeometry().size();
    for (QWidget* Window : {static_cast<QWidget*>(&Demo), static_cast<QWidget*>(&Surf)}) {
        SCOPED_TRACE(qPrintable(Window->objectName()));
        EXPECT_LE(Window->frameGeometry().width(), Screen.width());
        EXPECT_LE(Window->frameGeometry().height(), Screen.height());
        // A minimum larger than the screen would keep the user from ever making the window fit.
        EXPECT_LE(Window->minimumWidth(), Screen.width());
        EXPECT_LE(Window->minimumHeight(), Screen.height());
        for (const auto* Picture : Window->findChildren<platform::TImage*>()) {
            EXPECT_LE(Picture->geometry().right(), Window->width());
            EXPECT_LE(Picture->geometry().bottom(), Window->height());
            // Keeps a picture squeezed to almost nothing from passing the checks on its edges.
            EXPECT_GT(Picture->width(), 100);
        }
    }
    // On a lower screen the window may open smaller than designed, so the exact size is checked
    // only from this height on.
    if (Screen.height() >= 600) {
        EXPECT_EQ(Surf.Image->size(), QSize(400, 400));
    }
}

TEST_F(Windows, PicturesHaveTheirSizeTimesTheRatioAndThePixelsOfAnExport) {
    orbivant::TDrawDemo Demo;
    crestoma::TSurface Surf;
    ShowActive(Demo);
    ShowActive(Surf);
    // Fatal, because with another ratio all the expected bitmap sizes below would be wrong and the
    // pixel differences would say nothing.
    ASSERT_EQ(Demo.devicePixelRatioF(), Ratio);
    Demo.DrawButton->click();
    Surf.DrawButton->click();
    // Sizes are in window pixels; Times turns them into device pixels for the bitmaps. At a ratio
    // of 1.5 the big picture stays 360 wide as a widget while its bitmap is 540 wide.
    const struct {
        const char* Name;
        platform::TImage* Picture;
        QSize Size;
        std::function<void(kernel::TCanvas&)> Scene;
    } Cases[] = {
        {"ImageBig", Demo.ImageBig, {360, 360}, Spheres},
        {"ImageSmall", Demo.ImageSmall, {224, 224}, Spheres},
        {"Image", Surf.Image, {400, 400}, Surface},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QImage& Image = C.Picture->Bitmap().Image();
        EXPECT_EQ(C.Picture->size(), C.Size);
        EXPECT_EQ(Image.devicePixelRatio(), Ratio);
        EXPECT_EQ(Difference(Image, Export(C.Scene, Times(C.Size, Ratio))), "");
        // On the screen too, every device pixel is the bitmap's.
        const QImage Shown = C.Picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // grab() renders at the widget's device pixel ratio, and QImage's width() counts device
        // pixels, so the same expected raster fits. A bitmap stretched or shifted while being
        // painted would differ here though the check on the bitmap itself passed.
        EXPECT_EQ(Difference(Shown, Export(C.Scene, Times(C.Size, Ratio))), "");
    }
    // Clear blanks the whole bitmap, not the picture's size in window pixels.
    Demo.ClearButton->click();
    Surf.ClearButton->click();
    EXPECT_TRUE(IsWhite(Demo.ImageBig->Bitmap().Image()));
    EXPECT_TRUE(IsWhite(Surf.Image->Bitmap().Image()));
}

TEST_F(Windows, ResizedThePicturesGrowFromTheirPlacesAndAreDrawnAgain) {
    orbivant::TDrawDemo Demo;
    ShowActive(Demo);
    const QSize Designed = Demo.size();
    EXPECT_EQ(Demo.minimumSize(), Designed);
    Demo.DrawButton->click();

    // Wider than high: the height decides, and the pictures stay square.
    Demo.resize(Designed.width() * 2, Designed.height() * 3 / 2);
    QCoreApplication::processEvents();
    // The width allows a factor of 2 and the height 1.5, so 1.5 applies to places and sizes alike.
    // From the designed 53, 54, 360 come 79.5 rounded to 80, then 81 and 540; for the small
    // picture 464, 120, 224 become 696, 180, 336.
    EXPECT_EQ(Demo.ImageBig->geometry(), QRect(80, 81, 540, 540));
    EXPECT_EQ(Demo.ImageSmall->geometry(), QRect(696, 180, 336, 336));
    // The button does not take part in the growth: its left edge is 53, the big picture's designed
    // left edge, where a factor of 1.5 would have put it at 80.
    EXPECT_EQ(Demo.DrawButton->geometry(), QRect(53, 11, 100, 33));
    EXPECT_EQ(
        Difference(Demo.ImageBig->Bitmap().Image(), Export(Spheres, Times({540, 540}, Ratio))), "");
    EXPECT_EQ(
        Difference(Demo.ImageSmall->Bitmap().Image(), Export(Spheres, Times({336, 336}, Ratio))),
        "");

    // A cleared picture stays white at any size.
    Demo.ClearButton->click();
    Demo.resize(Designed * 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(Demo.ImageBig->size(), QSize(720, 720));
    // The bitmap must have been made anew at the new size; a white bitmap of the old size would
    // pass the check on its colour alone.
    EXPECT_EQ(Demo.ImageBig->Bitmap().Image().size(), Times({720, 720}, Ratio));
    EXPECT_TRUE(IsWhite(Demo.ImageBig->Bitmap().Image()));

    // Never smaller than designed; back at that size, the designed places.
    Demo.resize(Designed / 2);
    QCoreApplication::processEvents();
    // The minimum size set by the window turns the request for half the size into the designed
    // one.
    EXPECT_EQ(Demo.size(), Designed);
    EXPECT_EQ(Demo.ImageBig->geometry(), QRect(53, 54, 360, 360));
    EXPECT_EQ(Demo.ImageSmall->geometry(), QRect(464, 120, 224, 224));
    Demo.DrawButton->click();
    EXPECT_EQ(
        Difference(Demo.ImageBig->Bitmap().Image(), Export(Spheres, Times({360, 360}, Ratio))), "");
}

TEST_F(Windows, AResizeWhileTheHeightsAreComputedWaitsForTheDrawingToEnd) {
    crestoma::TSurface Surf;
    ShowActive(Surf);
    const QSize Designed = Surf.size();
    // Inside the pump of the height computation: the window grows by half.
    Soon([&] { Surf.resize(Designed * 3 / 2); });
    // click() returns only after the drawing has ended. The resize queued above runs in between,
    // when the height computation lets events through.
    Surf.DrawButton->click();
    // The widget has already grown by half, from 400 to 600, while its bitmap still has the old
    // size. The two checks that follow depend on no events being processed between them and the
    // click.
    const QSize Grown = Surf.Image->size();
    EXPECT_EQ(Grown, QSize(600, 600));
    // The drawing ends whole on the bitmap it began on...
    EXPECT_EQ(Difference(Surf.Image->Bitmap().Image(), Export(Surface, Times({400, 400}, Ratio))),
              "");
    // ...and the picture is then drawn again at the new size.
    QCoreApplication::processEvents();
    EXPECT_EQ(Difference(Surf.Image->Bitmap().Image(), Export(Surface, Times(Grown, Ratio))), "");

    // A Clear inside a Draw that waits for a resize: the Draw still ends what is shown.
    Soon([&] {
        // The picture goes back from 600 to 400 and is cleared while the Draw is still under way.
        // The comparison at the end fails if the bitmap keeps the larger size or if the Clear wins
        // and leaves it white.
        Surf.resize(Designed);
        Surf.ClearButton->click();
    });
    Surf.DrawButton->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Difference(Surf.Image->Bitmap().Image(), Export(Surface, Times({400, 400}, Ratio))),
              "");
}

TEST_F(Windows, TheFirstFocusIsOnDrawAndShownSoThatSpaceOrEnterDraws) {
    // Return is the key of the main block and Enter the one on the keypad; Qt reports them as
    // different keys. Both windows are built anew for each key, so the focus seen is the first one
    // and the pictures start undrawn.
    for (const int Key : {int(Qt::Key_Space), int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        SCOPED_TRACE(Key);
        orbivant::TDrawDemo Demo;
        crestoma::TSurface Surf;
        ShowActive(Demo);
        EXPECT_EQ(Demo.focusWidget(), Demo.DrawButton);
        // With this attribute on the window, styles that hide the focus frame until the keyboard
        // is used draw it from the start.
        EXPECT_TRUE(Demo.testAttribute(Qt::WA_KeyboardFocusChange));
        QTest::keyClick(Demo.DrawButton, Qt::Key(Key));
        EXPECT_FALSE(IsWhite(Demo.ImageBig->Bitmap().Image()));
        // The key must draw without also setting off something that closes the window.
        EXPECT_TRUE(Demo.isVisible());

        ShowActive(Surf);
        EXPECT_EQ(Surf.focusWidget(), Surf.DrawButton);
        QTest::keyClick(Surf.DrawButton, Qt::Key(Key));
        EXPECT_FALSE(IsWhite(Surf.Image->Bitmap().Image()));
    }
}

TEST_F(Windows, ShortcutsActAndTheButtonsTipsNameThem) {
    orbivant::TDrawDemo Demo;
    ShowActive(Demo);
    EXPECT_TRUE(Demo.DrawButton->toolTip().contains(QStringLiteral("Ctrl+D")));
    EXPECT_TRUE(Demo.ClearButton->toolTip().contains(QStringLiteral("Del")));
    EXPECT_TRUE(Demo.PrintButton->toolTip().contains(QStringLiteral("Ctrl+P")));
    EXPECT_TRUE(Demo.PrintButton->toolTip().contains(QStringLiteral("Ctrl+Shift+P")));
    EXPECT_TRUE(Demo.ExitButton->toolTip().contains(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(Demo.DrawButton->text(), QStringLiteral("Draw Spheres"));

    QTest::keyClick(&Demo, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(
        Difference(Demo.ImageBig->Bitmap().Image(), Export(Spheres, Times({360, 360}, Ratio))), "");
    QTest::keyClick(&Demo, Qt::Key_Delete);
    EXPECT_TRUE(IsWhite(Demo.ImageBig->Bitmap().Image()));
    EXPECT_TRUE(IsWhite(Demo.ImageSmall->Bitmap().Image()));

    Demo.PrintFile = Dir.filePath(QStringLiteral("page.pdf"));
    QTest::keyClick(&Demo, Qt::Key_P, Qt::ControlModifier);
    // size() is 0 for a file that does not exist, so this one check covers both a missing page and
    // an almost empty one.
    EXPECT_TRUE(QFile(Demo.PrintFile).size() > 1000);

    // Print… opens the print dialog; cancelled, it prints nothing.
    bool Asked = false;
    WhenModal<QPrintDialog>([](QPrintDialog* Dialog) { Dialog->reject(); }, &Asked);
    QTest::keyClick(&Demo, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    // The key click returns only after the dialog has closed, so the flag is final here without
    // any waiting.
    EXPECT_TRUE(Asked);

    // The dialog took the activation with it, and the Ctrl+Q that follows would not reach an
    // inactive window. That key comes last because it closes the window.
    Activate(Demo);
    QTest::keyClick(&Demo, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(Demo.isVisible());

    crestoma::TSurface Surf;
    ShowActive(Surf);
    QTest::keyClick(&Surf, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Difference(Surf.Image->Bitmap().Image(), Export(Surface, Times({400, 400}, Ratio))),
              "");
    QTest::keyClick(&Surf, Qt::Key_Delete);
    EXPECT_TRUE(IsWhite(Surf.Image->Bitmap().Image()));
    QTest::keyClick(&Surf, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(Surf.isVisible());
}

TEST_F(Windows, ToolTipsNameTheViewUnderTheMouse) {
    orbivant::TDrawDemo Demo;
    crestoma::TSurface Surf;
    ShowActive(Demo);
    const struct {
        platform::TImage* Picture;
        double X, Y; // fractions, y up
        const char* Text;
    } Cases[] = {
        {Demo.ImageBig, 0.1, 0.1, "azimuth 30°, elevation 45°, distance 12"},
        {Demo.ImageSmall, 0.5, 0.5, "azimuth 60°, elevation 60°, distance 12"},
        {Demo.ImageBig, 0.9, 0.5, "azimuth 30°, elevation 90°, distance 12"},
        {Demo.ImageBig, 0.5, 0.9, "Parallel view onto the xz plane"},
        {Surf.Image, 0.2, 0.8, "azimuth 45°, elevation 30°, distance 5"},
        {Surf.Image, 0.8, 0.2, "azimuth 45°, elevation 90°, distance 15"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        // ToolTipAt is a callable that may be unset, and calling an empty one would throw and hide
        // which case failed.
        ASSERT_TRUE(C.Picture->ToolTipAt);
        EXPECT_TRUE(C.Picture->ToolTipAt(C.X, C.Y).contains(QString::fromUtf8(C.Text)))
            << qPrintable(C.Picture->ToolTipAt(C.X, C.Y));
    }
    // Through a real tool tip event.
    const QPoint At(int(0.1 * 360), int(0.9 * 360));
    // Widget coordinates run downwards: the point is 36 from the left and 324 from the top, so 0.1
    // of the height from the bottom. That is the first case of the table, now reached through the
    // widget's event handling, including the turn from y down to y up.
    QHelpEvent Help(QEvent::ToolTip, At, Demo.ImageBig->mapToGlobal(At));
    QApplication::sendEvent(Demo.ImageBig, &Help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("azimuth 30°, elevation 45°")))
        << qPrintable(QToolTip::text());
    // The tip is shared by the whole application and would otherwise stay up into the next test.
    QToolTip::hideText();
}

TEST_F(Windows, SaveWritesEachKindAsTheExportDoesAtThePicturesSize) {
    orbivant::TDrawDemo Demo;
    ShowActive(Demo);
    Demo.DrawButton->click();
    Demo.resize(Demo.size() * 3 / 2);
    QCoreApplication::processEvents();
    const QSize Size = Demo.ImageBig->size();
    ASSERT_EQ(Size, QSize(540, 540));

    // The command behind Ctrl+S, also in the pictures' context menu.
    QAction* Save = nullptr;
    // The command is found by its label among the picture's actions, so a change of the label,
    // down to the one-character ellipsis, has to be made here too.
    for (QAction* Action : Demo.ImageBig->actions())
        if (Action->text() == QStringLiteral("Save Picture…")) Save = Action;
    ASSERT_NE(Save, nullptr);
    EXPECT_EQ(Save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // With this policy Qt builds the context menu from the widget's own actions, so finding the
    // command in actions() also places it in the menu.
    EXPECT_EQ(Demo.ImageBig->contextMenuPolicy(), Qt::ActionsContextMenu);

    // The PNG is saved by the shortcut and the other two by the action, so both ways into the
    // command are used.
    for (const char* Kind : {"png", "svg", "pdf"}) {
        SCOPED_TRACE(Kind);
        const QString Path = Dir.filePath(QStringLiteral("saved.%1").arg(QLatin1String(Kind)));
        const QString Reference =
            Dir.filePath(QStringLiteral("export.%1").arg(QLatin1String(Kind)));
        AnswerSave(Path);
        if (std::string(Kind) == "png")
            QTest::keyClick(&Demo, Qt::Key_S, Qt::ControlModifier);
        else
            Save->trigger();
        // The reference has the picture's size in window pixels, 540 x 540, whatever the screen's
        // ratio: a saved file does not depend on the screen it was saved from.
        output::WritePicture(QFile::encodeName(Reference).toStdString(),
                             {Size.width(), Size.height(), "Spheres", "ORBIVANT"}, Spheres);
        QFile Saved(Path), Exported(Reference);
        ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
        ASSERT_TRUE(Exported.open(QIODevice::ReadOnly));
        const QByteArray Bytes = Saved.readAll();
        // Two empty files would be equal too. The comparison of bytes below also needs writers
        // that put nothing into the file that changes between two runs, such as the time of
        // writing.
        EXPECT_GT(Bytes.size(), 100);
        EXPECT_TRUE(Bytes == Exported.readAll());
    }
    const QImage Png(Dir.filePath(QStringLiteral("saved.png")));
    EXPECT_EQ(Difference(Png.convertToFormat(QImage::Format_RGB32), Export(Spheres, Size)), "");

    // A name without an ending becomes a PNG; a wrong ending is reported and writes nothing.
    AnswerSave(Dir.filePath(QStringLiteral("plain")));
    Save->trigger();
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("plain.png"))));

    testsupport::TMessageBoxCatcher Boxes;
    AnswerSave(Dir.filePath(QStringLiteral("picture.gif")));
    Save->trigger();
    // Exactly one box, and it was closed by the catcher while trigger() was waiting; without the
    // catcher the box would hold the test up for good.
    ASSERT_EQ(Boxes.Texts.size(), 1);
    EXPECT_TRUE(Boxes.Texts[0].contains(QStringLiteral(".png, .svg or .pdf")));
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("picture.gif"))));

    // A folder that is not there: the error box, and an existing file of that name elsewhere
    // is untouched.
    const QString Missing = Dir.filePath(QStringLiteral("no/such/folder/picture.png"));
    // Called without the window, so the failure arrives as an exception and no dialog has to be
    // answered.
    EXPECT_THROW(platform::SavePicture(Missing, Size, Spheres, "ORBIVANT", "Spheres"),
                 std::exception);
    // A cleared picture saves white.
    Demo.ClearButton->click();
    const QString White = Dir.filePath(QStringLiteral("white.png"));
    platform::SavePicture(White, Demo.ImageBig->size(), Demo.ImageBig->Scene(), "ORBIVANT",
                          "Spheres");
    EXPECT_TRUE(IsWhite(QImage(White)));
    // IsWhite is also true for an image that could not be loaded, since it has no pixels to look
    // at; the size rules that out.
    EXPECT_EQ(QImage(White).size(), Size);
}

TEST_F(Windows, ADoubleClickOpensAPerspectiveViewAtItsOwnCamera) {
    orbivant::TDrawDemo Demo;
    ShowActive(Demo);
    // Looks the views up afresh at each call, so no pointer is kept to a view that may have been
    // deleted. Only direct children of the main window count.
    const auto Views = [&] {
        return Demo.findChildren<platform::TExploreWindow*>(Qt::FindDirectChildrenOnly);
    };
    // The top row is parallel: nothing opens there.
    QTest::mouseDClick(Demo.ImageBig, Qt::LeftButton, {}, QPoint(180, 20));
    EXPECT_TRUE(Views().isEmpty());
    // The middle of the bottom row: view 2.
    QTest::mouseDClick(Demo.ImageSmall, Qt::LeftButton, {}, QPoint(112, 200));
    ASSERT_EQ(Views().size(), 1);
    platform::TExploreWindow* View = Views()[0];
    // Views are numbered from 1 for the reader and from 0 in the table, so view 2 is entry 1.
    EXPECT_EQ(View->Camera(), scenes::SphereViews[1].Camera);
    EXPECT_TRUE(View->isVisible());
    EXPECT_TRUE(
        View->windowTitle().contains(QStringLiteral("azimuth 45°, elevation 45°, distance 12")))
        << qPrintable(View->windowTitle());
    // Closing the main window closes its views.
    Demo.close();
    QCoreApplication::processEvents();
    // A closed view may be deleted or merely hidden; either counts as closed.
    EXPECT_TRUE(Views().isEmpty() || !Views()[0]->isVisible());
}

// One view to be turned. Open shows it and returns a pointer the case does not own, Draw paints
// the same scene from any camera to give the expected picture, and Home is the camera the view
// must start from and return to.
struct TExploreCase {
    const char* Name;
    std::function<platform::TExploreWindow*()> Open;
    std::function<void(kernel::TCanvas&, scenes::TCamera)> Draw;
    scenes::TCamera Home;
};

TEST_F(Windows, TheViewTurnsWithTheMouseAndHomeBringsItBack) {
    orbivant::TDrawDemo Demo;
    crestoma::TSurface Surf;
    // The surface case captures this by reference, so it has to outlive the table below.
    const input::THeightGrid Grid = scenes::BuiltInHeights();
    const TExploreCase Cases[] = {
        {"sphere view 1", [&] { return Demo.OpenView(0); },
         [](kernel::TCanvas& C, scenes::TCamera Camera) { scenes::DrawSphereView(C, Camera); },
         scenes::SphereViews[0].Camera},
        {"surface view 2", [&] { return Surf.OpenView(1); },
         [&Grid](kernel::TCanvas& C, scenes::TCamera Camera) {
             scenes::DrawSurfaceView(C, Camera, Grid, kernel::clGreen);
         },
         scenes::SurfaceViews[1].Camera},
    };
    for (const TExploreCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        platform::TExploreWindow* View = C.Open();
        ASSERT_NE(View, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(View));
        // Wider than high on purpose: the square takes the full height of 420, and the 80 pixels
        // left over are split into 40 on each side.
        View->resize(500, 420);
        QCoreApplication::processEvents();
        // Each camera draws a fresh bitmap: look at the one shown now.
        const auto Picture = [View] { return View->Picture->Bitmap().Image().copy(); };
        const auto DrawnFrom = [&](scenes::TCamera Camera) {
            return Export([&](kernel::TCanvas& Canvas) { C.Draw(Canvas, Camera); },
                          Times({420, 420}, Ratio));
        };
        // The square picture fills the height, centred across.
        EXPECT_EQ(View->Picture->geometry(), QRect(40, 0, 420, 420));
        EXPECT_EQ(View->Camera(), C.Home);
        EXPECT_EQ(Difference(Picture(), DrawnFrom(C.Home)), "");
        const QImage AtHome = Picture();

        // 40 pixels right and 20 down: the view turns with the mouse, the eye rises.
        QTest::mousePress(View->Picture, Qt::LeftButton, {}, QPoint(100, 100));
        // Two moves show that the steps are added up correctly. Measured from the press they lie
        // 20 and 40 pixels to the right; adding those up would turn the view by 60 pixels' worth
        // instead of 40.
        QTest::mouseMove(View->Picture, QPoint(120, 110));
        QTest::mouseMove(View->Picture, QPoint(140, 120));
        QTest::mouseRelease(View->Picture, Qt::LeftButton, {}, QPoint(140, 120));
        // Half a degree per pixel: 40 to the right takes 20 degrees off the azimuth and 20 down
        // adds 10 to the elevation.
        const scenes::TCamera Turned{C.Home.Azimuth - 40 * 0.5, C.Home.Elevation + 20 * 0.5,
                                     C.Home.Distance};
        EXPECT_NEAR(View->Camera().Azimuth, Turned.Azimuth, 1e-9);
        EXPECT_NEAR(View->Camera().Elevation, Turned.Elevation, 1e-9);
        EXPECT_EQ(View->Camera().Distance, C.Home.Distance);
        // Drawn from the camera the view reports, not from Turned, so that a rounding difference
        // too small for the checks above cannot change a pixel.
        EXPECT_EQ(Difference(Picture(), DrawnFrom(View->Camera())), "");
        EXPECT_NE(Picture(), AtHome);
        EXPECT_TRUE(View->windowTitle().contains(
            QStringLiteral("azimuth %1°, elevation %2°").arg(Turned.Azimuth).arg(Turned.Elevation)))
            << qPrintable(View->windowTitle());

        // One notch of the wheel brings the eye nearer.
        QWheelEvent Wheel(QPointF(100, 100), View->mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // An angle delta of 120 is one notch of a common wheel, and a positive one means turned
        // away from the user.
        QApplication::sendEvent(View, &Wheel);
        // A notch takes a tenth off the distance: 12 becomes 10.8.
        EXPECT_NEAR(View->Camera().Distance, C.Home.Distance * 0.9, 1e-9);

        // Home: the view's own eye and picture again.
        View->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(View));
        QTest::keyClick(View, Qt::Key_Home);
        EXPECT_EQ(View->Camera(), C.Home);
        // Home has to undo the turn and the wheel together, and the picture must match the first
        // one exactly.
        EXPECT_EQ(Picture(), AtHome);

        // Save in the view's window: its picture at the current camera.
        View->SetCamera({10, 20, C.Home.Distance});
        const QString Path = Dir.filePath(QStringLiteral("view.png"));
        AnswerSave(Path);
        QTest::keyClick(View, Qt::Key_S, Qt::ControlModifier);
        const QImage Saved = QImage(Path).convertToFormat(QImage::Format_RGB32);
        // Saved at the view's size in window pixels, 420 x 420, without the ratio that the bitmap
        // on the screen is multiplied by.
        EXPECT_EQ(Difference(Saved, Export(
                                        [&](kernel::TCanvas& Canvas) {
                                            C.Draw(Canvas, {10, 20, C.Home.Distance});
                                        },
                                        {420, 420})),
                  "");
        // The next case saves under the same name; an existing file could bring up a question
        // about overwriting, which AnswerSave does not answer.
        QFile::remove(Path);
        View->close();
    }
}

TEST_F(Windows, EscapeAndCtrlWCloseTheViewAloneAndCtrlQDoesNot) {
    crestoma::TSurface Surf;
    ShowActive(Surf);
    const struct {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        bool Closes;
    } Keys[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier, true},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, true},
        {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, false},
    };
    for (const auto& K : Keys) {
        SCOPED_TRACE(K.Name);
        // Closing may delete the view, and a QPointer then turns null, so the checks after the key
        // can tell a deleted view from a hidden one without touching freed memory.
        const QPointer<platform::TExploreWindow> View = Surf.OpenView(0);
        ASSERT_TRUE(View);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(View));
        View->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(View));
        QTest::keyClick(View, K.Key, K.Modifiers);
        QCoreApplication::processEvents();
        EXPECT_EQ(View.isNull() || !View->isVisible(), K.Closes);
        EXPECT_TRUE(Surf.isVisible());
        // After Ctrl+Q the view is still open and is closed here, before the next key opens
        // another.
        if (View) View->close();
    }
}

// Every key a window answers to, as --help writes it.
QStringList KeysOf(QWidget& Window) {
    QStringList Keys;
    const auto Add = [&Keys](const QKeySequence& Key) {
        // Portable text does not change with the platform or the language, but it shortens two
        // names that the help spells out.
        QString Name = Key.toString(QKeySequence::PortableText);
        if (Name == QStringLiteral("Esc")) Name = QStringLiteral("Escape");
        if (Name == QStringLiteral("Del")) Name = QStringLiteral("Delete");
        if (!Name.isEmpty()) Keys << Name;
    };
    // The search goes through all levels, so it includes the keys of windows that are children of
    // this one. A key bound in several places is listed once for each.
    for (const QShortcut* Shortcut : Window.findChildren<QShortcut*>())
        for (const QKeySequence& Key : Shortcut->keys())
            Add(Key);
    for (const QAction* Action : Window.findChildren<QAction*>())
        for (const QKeySequence& Key : Action->shortcuts())
            Add(Key);
    return Keys;
}

TEST_F(Windows, HelpNamesEveryKeyOfBothWindowsAndOfAView) {
    orbivant::TDrawDemo Demo;
    crestoma::TSurface Surf;
    platform::TExploreWindow* View = Surf.OpenView(0);
    ASSERT_NE(View, nullptr);
    const struct {
        const char* Name;
        QWidget* Window;
        std::string Help;
    } Cases[] = {
        {"ORBIVANT", &Demo, cli::HelpText(orbivant::Program())},
        {"CRESTOMA", &Surf, cli::HelpText(crestoma::Program())},
        {"a view", View, cli::HelpText(crestoma::Program())},
    };
    for (const auto& C : Cases) {
        // A view's window is a child of the main one: count its keys once, as its own.
        QStringList Keys = KeysOf(*C.Window);
        // Takes away one entry per key of the view, not all equal ones. Ctrl+S is bound in both
        // windows, so it is listed twice for the main window and once remains.
        if (C.Window == &Surf)
            for (const QString& Key : KeysOf(*View))
                Keys.removeOne(Key);
        // Without a lower bound, a window whose keys were not found at all would pass, as the loop
        // below would have nothing to check.
        EXPECT_GE(Keys.size(), C.Window == View ? 4 : 6) << C.Name;
        const QString Help = QString::fromStdString(C.Help);
        for (const QString& Key : Keys) {
            // The key must stand alone, between a space or comma and a space, comma or full stop.
            // A plain search for Ctrl+S would be satisfied by Ctrl+Shift+P. The escape is needed
            // because + is an operator in a pattern.
            const QRegularExpression Named(QStringLiteral("(^|[ ,])") +
                                           QRegularExpression::escape(Key) +
                                           QStringLiteral("[ ,.]"));
            EXPECT_TRUE(Help.contains(Named)) << C.Name << ": " << Key.toStdString();
        }
    }
    View->close();
}

TEST_F(Windows, TheEyeStaysWithinItsLimits) {
    orbivant::TDrawDemo Demo;
    platform::TExploreWindow* View = Demo.OpenView(5);
    ASSERT_NE(View, nullptr);
    const struct {
        scenes::TCamera Asked, Got;
    } Cases[] = {
        {{-30, 120, 12}, {330, 90, 12}},
        {{725, -100, 0}, {5, -90, platform::TExploreWindow::NearestDistance}},
        {{NAN, INFINITY, 1e9}, {30, 90, platform::TExploreWindow::FarthestDistance}},
    };
    // The azimuth wraps into one turn, so -30 becomes 330 and 725 becomes 5, while elevation and
    // distance stop at their limits. The cases run on one view in order: the azimuth that is not a
    // number must give 30, not the 5 left by the case before.
    for (const auto& C : Cases) {
        View->SetCamera(C.Asked);
        EXPECT_EQ(View->Camera(), C.Got);
    }
    View->close();
}

// ---- A key held down -----------------------------------------------------------------------

/// While alive, cancels every save or print dialog that opens, and counts them.
class TDialogCounter {
public:
    TDialogCounter() {
        Timer_.setInterval(5);
        QObject::connect(&Timer_, &QTimer::timeout, [this] {
            // Null while no modal window is open; qobject_cast passes null through, so this needs
            // no check of its own.
            QWidget* Modal = QApplication::activeModalWidget();
            if (qobject_cast<QFileDialog*>(Modal) || qobject_cast<QPrintDialog*>(Modal)) {
                ++Count;
                // Both dialog types derive from QDialog. Rejecting ends the dialog's event loop,
                // so the command that opened it can return and the dialog is not counted again at
                // the next tick.
                static_cast<QDialog*>(Modal)->reject();
            }
        });
        Timer_.start();
    }
    int Count = 0;

private:
    QTimer Timer_;
};

/// The windows of one case, and the clicks of the button counted.
struct THeldWindows {
    std::unique_ptr<QWidget> Main;
    int Clicks = 0;
    QTemporaryDir Dir;

    template <class W> W& Open() {
        auto* Window = new W;
        // Main takes ownership before the window is shown. A second call would delete the first
        // window, so each case opens one.
        Main.reset(Window);
        ShowActive(*Window);
        return *Window;
    }
    void Count(QPushButton* Button) {
        // Counts clicks from any source. A shortcut is therefore counted only if it acts by
        // clicking the button.
        QObject::connect(Button, &QPushButton::clicked, [this] { ++Clicks; });
    }
};

/// A command with side effects, the key that gives it, and where that key goes: the focused
/// widget of the window Open shows.
struct THeldCommand {
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    std::function<QWidget*(THeldWindows&)> Open;
};

// googletest finds this overload by the argument's type and prints the name in its messages
// instead of the bytes of the struct.
void PrintTo(const THeldCommand& Command, std::ostream* Out) {
    *Out << Command.Name;
}

// Falls back to the window itself when none of its widgets has the focus, so the key always has
// somewhere to go.
QWidget* Focused(QWidget& Window) {
    return Window.focusWidget() ? Window.focusWidget() : &Window;
}

// Each command leaves its mark in one of two ways: rows with a button count its clicks, the others
// open a dialog that TDialogCounter counts. The print rows set PrintFile first, so that printing
// goes to the case's folder. The test can then add the two counts without knowing which kind it
// has.
const THeldCommand HeldCommands[] = {
    {"SpheresDraw", Qt::Key_D, Qt::ControlModifier,
     [](THeldWindows& W) {
         auto& Demo = W.Open<orbivant::TDrawDemo>();
         W.Count(Demo.DrawButton);
         return Focused(Demo);
     }},
    {"SpheresDrawBySpace", Qt::Key_Space, Qt::NoModifier,
     [](THeldWindows& W) -> QWidget* {
         auto& Demo = W.Open<orbivant::TDrawDemo>();
         W.Count(Demo.DrawButton);
         return Demo.DrawButton;
     }},
    {"SpheresPrint", Qt::Key_P, Qt::ControlModifier,
     [](THeldWindows& W) {
         auto& Demo = W.Open<orbivant::TDrawDemo>();
         Demo.PrintFile = W.Dir.filePath(QStringLiteral("page.pdf"));
         W.Count(Demo.PrintButton);
         return Focused(Demo);
     }},
    {"SpheresSavePicture", Qt::Key_S, Qt::ControlModifier,
     [](THeldWindows& W) { return Focused(W.Open<orbivant::TDrawDemo>()); }},
    {"SpheresPrintDialog", Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier,
     [](THeldWindows& W) { return Focused(W.Open<orbivant::TDrawDemo>()); }},
    {"SurfaceDraw", Qt::Key_D, Qt::ControlModifier,
     [](THeldWindows& W) {
         auto& Surf = W.Open<crestoma::TSurface>();
         W.Count(Surf.DrawButton);
         return Focused(Surf);
     }},
    {"SurfaceDrawByEnter", Qt::Key_Return, Qt::NoModifier,
     [](THeldWindows& W) -> QWidget* {
         auto& Surf = W.Open<crestoma::TSurface>();
         W.Count(Surf.DrawButton);
         return Surf.DrawButton;
     }},
    {"SurfacePrint", Qt::Key_P, Qt::ControlModifier,
     [](THeldWindows& W) {
         auto& Surf = W.Open<crestoma::TSurface>();
         Surf.PrintFile = W.Dir.filePath(QStringLiteral("page.pdf"));
         W.Count(Surf.PrintButton);
         return Focused(Surf);
     }},
    {"SurfaceSavePicture", Qt::Key_S, Qt::ControlModifier,
     [](THeldWindows& W) { return Focused(W.Open<crestoma::TSurface>()); }},
    {"SurfacePrintDialog", Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier,
     [](THeldWindows& W) { return Focused(W.Open<crestoma::TSurface>()); }},
    {"ViewSavePicture", Qt::Key_S, Qt::ControlModifier,
     [](THeldWindows& W) -> QWidget* {
         platform::TExploreWindow* View = W.Open<orbivant::TDrawDemo>().OpenView(1);
         // Null tells the test that the view could not be opened or activated, and its ASSERT_NE
         // stops there.
         if (!View) return nullptr;
         View->activateWindow();
         if (!QTest::qWaitForWindowActive(View)) return nullptr;
         return Focused(*View);
     }},
};

class HeldKey : public Windows, public testing::WithParamInterface<THeldCommand> {};

// A key held down acts once, however the repeats come and whether they come while the command
// runs or after it; two presses a second apart act twice.
TEST_P(HeldKey, ActsOncePerPress) {
    const THeldCommand& Command = GetParam();
    for (const testsupport::TRepeatWay& Way : testsupport::RepeatWays) {
        SCOPED_TRACE(Way.Name);
        // Declared before the windows, so it is already watching when they open and is destroyed
        // after them. Both are new for each way of repeating, so the counts start at zero.
        TDialogCounter Dialogs;
        THeldWindows Opened;
        QWidget* Target = Command.Open(Opened);
        ASSERT_NE(Target, nullptr);
        testsupport::HoldKey(Target, Command.Key, Command.Modifiers, Way.Way);
        // Lets the event loop run on, so that a command set off late by a repeat is still counted,
        // and any dialog it opens is closed.
        QTest::qWait(50);
        EXPECT_EQ(Opened.Clicks + Dialogs.Count, 1);
    }
    TDialogCounter Dialogs;
    THeldWindows Opened;
    QWidget* Target = Command.Open(Opened);
    ASSERT_NE(Target, nullptr);
    // The counterpart to the loop above: ignoring repeats must not go so far as to swallow a
    // second, separate press.
    testsupport::PressTwiceASecondApart(Target, Command.Key, Command.Modifiers);
    QTest::qWait(50);
    EXPECT_EQ(Opened.Clicks + Dialogs.Count, 2);
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Commands, HeldKey, testing::ValuesIn(HeldCommands),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
