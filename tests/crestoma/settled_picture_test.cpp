// The window's picture once every drawing has ended: whatever was resized, switched or clicked
// while a large surface was drawn, it is a fresh drawing of the settings shown.
#include "crestoma/surfform.h"
#include "platform/bitmap.h"
#include "scenes/surface_picture.h"
#include "scenes/threads.h"
#include "tests/support/qt_support.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

using namespace wireplot;

namespace {

// A surface whose drawing in the window answers many times before it ends.
plot::TSurfaceSource LargeSurface() {
    return {input::TFormula("sin(3*x)*cos(2*y)"), {1000, 1000}, {-2, 2, -2, 2}};
}

// Every switch of the menu on: hidden lines, axes, colour, fill, light, contours, one view.
scenes::TSurfaceStyle EverythingOn(const plot::TSurfaceSource& Source) {
    scenes::TSurfaceRequest Request;
    Request.Contours = 10;
    return scenes::ResolveSurfaceStyle(Request, true, Source.Title());
}

// Empty when the pictures are alike, else how many pixels differ and the first of them.
std::string Difference(const QImage& Shown, const QImage& Fresh) {
    if (Shown.size() != Fresh.size())
        return "size " + std::to_string(Shown.width()) + "x" + std::to_string(Shown.height()) +
               " against " + std::to_string(Fresh.width()) + "x" + std::to_string(Fresh.height());
    int Count = 0;
    QPoint First;
    for (int y = 0; y < Shown.height(); ++y)
        for (int x = 0; x < Shown.width(); ++x)
            if ((Shown.pixel(x, y) & 0xFFFFFF) != (Fresh.pixel(x, y) & 0xFFFFFF) && Count++ == 0)
                First = {x, y};
    if (Count == 0) return {};
    return std::to_string(Count) + " pixels, the first at (" + std::to_string(First.x()) + ", " +
           std::to_string(First.y()) + ")";
}

// Threads drawing the views: the calling one alone, or more, whose layers are waited for.
class SettledPicture : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        scenes::SetThreads(GetParam());
        crestoma::ShowSurface(LargeSurface(), EverythingOn(LargeSurface()));
        Window = std::make_unique<crestoma::TSurface>();
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        // The drawing the window begins with as it opens, ended.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return Window->Image->Scene() && !crestoma::DrawingOnScreen; }, 60000));
    }
    void TearDown() override {
        EXPECT_TRUE(Reports.Texts.isEmpty()) << qPrintable(Reports.Texts.join('\n'));
        Window.reset();
        scenes::SetThreads(1);
        crestoma::ShowSurface({});
    }

    /// True once what was to be done while drawing has been done, no drawing is under way and
    /// nothing is left to handle: the picture shown is the one that stays.
    bool Settled() {
        if (!QTest::qWaitFor(
                [this] { return Acted && Typed == Expected && !crestoma::DrawingOnScreen; }, 60000))
            return false;
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (crestoma::DrawingOnScreen) return Settled();
        }
        return true;
    }
    /// The window's picture against a fresh drawing of the settings shown at its size.
    std::string AgainstFresh() const {
        const QImage& Shown = Window->Image->Bitmap().Image();
        platform::TBitmap Fresh(Shown.width(), Shown.height(), Shown.devicePixelRatio());
        crestoma::DrawSurface(Fresh.Canvas());
        return Difference(Shown, Fresh.Image());
    }
    /// The menu's switches say what the style is.
    void ExpectSwitchesShowTheStyle() const {
        const scenes::TSurfaceStyle& Style = crestoma::ShownStyle();
        EXPECT_EQ(Window->SwitchAction("fill")->isChecked(), Style.Fill);
        EXPECT_EQ(Window->SwitchAction("light")->isChecked(), Style.Light.has_value());
        EXPECT_EQ(Window->SwitchAction("contours")->isChecked(), Style.Contours > 0);
        EXPECT_EQ(Window->SwitchAction("layout")->isChecked(), Style.View.has_value());
        EXPECT_EQ(Window->SwitchAction("hidden")->isChecked(), Style.Hidden);
        EXPECT_EQ(Window->SwitchAction("axes")->isChecked(), Style.Axes);
        EXPECT_EQ(Window->SwitchAction("colour")->isChecked(), Style.ColourByHeight);
    }
    /// Sends Keys with Ctrl+Shift as fast typing does: all at the next time control gets back
    /// to the event loop, each handled there or, once one has begun a drawing, in its pumps.
    void TypeWhileDrawing(std::initializer_list<Qt::Key> Keys) {
        for (const Qt::Key Key : Keys)
            QTimer::singleShot(0, Window.get(), [this, Key] {
                QTest::keyClick(Window.get(), Key, Qt::ControlModifier | Qt::ShiftModifier);
                ++Typed;
            });
        Expected = int(Keys.size());
    }
    /// Clears and draws the picture, Action run once the drawing under way shows part of it.
    void WhileDrawing(std::function<void()> Action) {
        auto* Waiter = new QTimer(Window.get());
        Waiter->setInterval(5);
        QObject::connect(Waiter, &QTimer::timeout, Window.get(), [this, Waiter, Action] {
            if (!crestoma::DrawingOnScreen ||
                testsupport::IsWhite(Window->Image->Bitmap().Canvas().Shown()))
                return;
            Waiter->stop();
            Waiter->deleteLater();
            Action();
            Acted = true;
        });
        Waiter->start();
        Window->ClearButton->click();
        Window->DrawButton->click();
    }

    // No drawing ends in an error.
    testsupport::TMessageBoxCatcher Reports;
    std::unique_ptr<crestoma::TSurface> Window;
    bool Acted = false;
    int Typed = 0, Expected = 0;
};

TEST_P(SettledPicture, AResizeWhileDrawingEndsInAFreshDrawingAtTheNewSize) {
    WhileDrawing([this] { Window->resize(Window->size() * 5 / 4); });
    ASSERT_TRUE(Settled());
    ASSERT_EQ(Window->Image->size(), QSize(500, 500));
    EXPECT_EQ(AgainstFresh(), "");

    // And a Draw over the picture shown leaves it as it is.
    const QImage Before = Window->Image->Bitmap().Image().copy();
    Window->DrawButton->click();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Difference(Window->Image->Bitmap().Image(), Before), "");
}

TEST_P(SettledPicture, SwitchesToggledWhileAResizedPictureIsDrawnEndInAFreshDrawing) {
    // Each switch twice: the style ends as it began, every switch on.
    WhileDrawing([this] {
        Window->resize(Window->size() * 5 / 4);
        TypeWhileDrawing({Qt::Key_F, Qt::Key_K, Qt::Key_V, Qt::Key_F, Qt::Key_K, Qt::Key_V,
                          Qt::Key_L, Qt::Key_C, Qt::Key_A, Qt::Key_H, Qt::Key_H, Qt::Key_A,
                          Qt::Key_C, Qt::Key_L});
    });
    ASSERT_TRUE(Settled());
    ExpectSwitchesShowTheStyle();
    EXPECT_TRUE(Window->SwitchAction("fill")->isChecked());
    EXPECT_TRUE(Window->SwitchAction("light")->isChecked());
    EXPECT_TRUE(Window->SwitchAction("contours")->isChecked());
    EXPECT_TRUE(Window->SwitchAction("layout")->isChecked());
    EXPECT_TRUE(Window->SwitchAction("hidden")->isChecked());
    EXPECT_EQ(crestoma::ShownStyle().Contours, 10);
    ASSERT_EQ(Window->Image->size(), QSize(500, 500));
    EXPECT_EQ(AgainstFresh(), "");
}

TEST_P(SettledPicture, ASwitchLeftOffWhileDrawingShowsInThePicture) {
    // Light off and contours off, the window's picture a fresh drawing without them.
    WhileDrawing([this] { TypeWhileDrawing({Qt::Key_L, Qt::Key_K, Qt::Key_F, Qt::Key_F}); });
    ASSERT_TRUE(Settled());
    ExpectSwitchesShowTheStyle();
    EXPECT_FALSE(crestoma::ShownStyle().Light);
    EXPECT_EQ(crestoma::ShownStyle().Contours, 0);
    EXPECT_EQ(AgainstFresh(), "");
}

INSTANTIATE_TEST_SUITE_P(Crestoma, SettledPicture, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& Info) {
                             return std::to_string(Info.param) + "Threads";
                         });

} // namespace
