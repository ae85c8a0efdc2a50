// The window on a surface of the user's: its title, its picture, its views, its printed page.
#include "crestoma/program.h"
#include "crestoma/surfform.h"
#include "platform/bitmap.h"
#include "platform/explore.h"

#include <QTest>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The built-in surface again after each test, as every other test expects.
class ChosenSurface : public testing::Test {
protected:
    void TearDown() override { crestoma::ShowSurface({}); }
};

QImage Drawn(const scenes::TSurfaceSource& Source) {
    platform::TBitmap Bitmap(400, 400);
    Source.Draw(Bitmap.Canvas());
    return Bitmap.Image().copy();
}

TEST_F(ChosenSurface, TheWindowIsNamedAfterItAndDrawsIt) {
    struct TCase {
        scenes::TSurfaceSource Source;
        QString Title;
    };
    std::istringstream File("1 2 3\n4 nan 6\n");
    const TCase Cases[] = {
        {{}, QStringLiteral("3D Surface")},
        {{scenes::TFormula("sin(x) * y"), {30, 20}, {-3, 3, 0, 2}},
         QStringLiteral("z = sin(x) * y")},
        {{scenes::ReadHeights(File, "heights.txt"), "heights.txt"}, QStringLiteral("heights.txt")},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(qPrintable(C.Title));
        crestoma::ShowSurface(C.Source);
        crestoma::TSurface Window;
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        EXPECT_EQ(Window.windowTitle(), C.Title);
        Window.DrawButton->click();
        const QImage Picture = Window.Image->Bitmap().Image().copy();
        EXPECT_EQ(Picture, Drawn(C.Source));
        // The page goes the same way.
        platform::TBitmap Page(600, 400);
        crestoma::DrawSurface(Page.Canvas());
        platform::TBitmap Expected(600, 400);
        C.Source.Draw(Expected.Canvas());
        EXPECT_EQ(Page.Image(), Expected.Image());

        // A view's window turns the same heights.
        platform::TExploreWindow* View = Window.OpenView(3);
        ASSERT_NE(View, nullptr);
        EXPECT_TRUE(View->windowTitle().contains(C.Title + QStringLiteral(", view 4")))
            << qPrintable(View->windowTitle());
        platform::TBitmap Alone(200, 200);
        scenes::DrawSurfaceView(Alone.Canvas(), scenes::SurfaceViews[3].Camera, *C.Source.Heights(),
                                kernel::clPurple);
        platform::TBitmap Turned(200, 200);
        View->Picture->Scene()(Turned.Canvas());
        EXPECT_EQ(Turned.Image(), Alone.Image());
        Window.close();
    }
}

TEST_F(ChosenSurface, TheWindowsPictureIsDrawnAgainWhenItsSizeChanges) {
    const scenes::TSurfaceSource Source(scenes::TFormula("x^2 - y^2"), {25, 25}, {});
    crestoma::ShowSurface(Source);
    crestoma::TSurface Window;
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    Window.DrawButton->click();
    Window.resize(Window.width() + 120, Window.height() + 120);
    QCoreApplication::processEvents();
    const QImage Picture = Window.Image->Bitmap().Image();
    platform::TBitmap Expected(Picture.width(), Picture.height());
    Source.Draw(Expected.Canvas());
    EXPECT_NE(Picture.width(), 400);
    EXPECT_EQ(Picture, Expected.Image());
}

} // namespace
