// The window on a surface of the user's: its title, its picture, its views, its printed page.
#include "crestoma/program.h"
#include "crestoma/surfform.h"
#include "input/surface_input.h"
#include "platform/bitmap.h"
#include "platform/explore.h"
#include "scenes/colour_map.h"
#include "scenes/surface_picture.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace wireplot;

namespace {

// The built-in surface again after each test, as every other test expects.
class ChosenSurface : public testing::Test {
protected:
    void TearDown() override { crestoma::ShowSurface({}); }
};

QImage Drawn(const plot::TSurfaceSource& Source) {
    platform::TBitmap Bitmap(400, 400);
    Source.Draw(Bitmap.Canvas());
    return Bitmap.Image().copy();
}

TEST_F(ChosenSurface, TheWindowIsNamedAfterItAndDrawsIt) {
    struct TCase {
        plot::TSurfaceSource Source;
        QString Title;
    };
    std::istringstream File("1 2 3\n4 5 nan\n");
    const TCase Cases[] = {
        {{}, QStringLiteral("3D Surface")},
        {{input::TFormula("sin(x) * y"), {30, 20}, {-3, 3, 0, 2}},
         QStringLiteral("z = sin(x) * y")},
        {{input::ReadHeights(File, "heights.txt"), "heights.txt"}, QStringLiteral("heights.txt")},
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

TEST_F(ChosenSurface, AUsersSurfaceIsDrawnAsTheWindowOpensAndClearLeavesItWhite) {
    const plot::TSurfaceSource Source(input::TFormula("x*y"), {20, 20}, {});
    scenes::TSurfaceRequest Colour;
    Colour.ColourByHeight = true;
    crestoma::ShowSurface(Source, scenes::ResolveSurfaceStyle(Colour, true, Source.Title()));
    crestoma::TSurface Window;
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    const auto White = [&Window] {
        QImage Image = Window.Image->Bitmap().Image().copy();
        Image.fill(Qt::white);
        return Window.Image->Bitmap().Image().convertToFormat(Image.format()) == Image;
    };
    // Without a click of Draw.
    QTRY_VERIFY(!White());
    Window.ClearButton->click();
    EXPECT_TRUE(White());
    Window.close();
}

TEST_F(ChosenSurface, TheOneViewTurnsByADragInTheWindowAndFourViewsDoNot) {
    const plot::TSurfaceSource Source(input::TFormula("x*y"), {30, 30}, {});
    crestoma::ShowSurface(Source, scenes::ResolveSurfaceStyle({}, true, Source.Title()));
    crestoma::TSurface Window;
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    QTRY_VERIFY(Window.Image->Scene() != nullptr);
    const QImage Before = Window.Image->Bitmap().Image().copy();
    QTest::mousePress(Window.Image, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(Window.Image, QPoint(140, 120));
    // Half a degree a pixel, as a view's own window turns.
    ASSERT_TRUE(crestoma::ShownStyle().View);
    EXPECT_NEAR(crestoma::ShownStyle().View->Azimuth, scenes::DefaultCamera.Azimuth - 20, 1e-9);
    EXPECT_NEAR(crestoma::ShownStyle().View->Elevation, scenes::DefaultCamera.Elevation + 10, 1e-9);
    QTest::mouseRelease(Window.Image, Qt::LeftButton, {}, QPoint(140, 120));
    const QImage After = Window.Image->Bitmap().Image().copy();
    EXPECT_NE(After, Before);
    // The picture is the one of the camera reached.
    platform::TBitmap Expected(Window.Image->width(), Window.Image->height());
    crestoma::DrawSurface(Expected.Canvas());
    EXPECT_EQ(Window.Image->Bitmap().Image(), Expected.Image());

    // Four views: a drag turns nothing.
    Window.SwitchAction("layout")->trigger();
    EXPECT_FALSE(crestoma::ShownStyle().View);
    const QImage Four = Window.Image->Bitmap().Image().copy();
    QTest::mousePress(Window.Image, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(Window.Image, QPoint(140, 120));
    QTest::mouseRelease(Window.Image, Qt::LeftButton, {}, QPoint(140, 120));
    EXPECT_EQ(Window.Image->Bitmap().Image(), Four);
    Window.close();
}

TEST_F(ChosenSurface, TheWindowsPictureIsDrawnAgainWhenItsSizeChanges) {
    const plot::TSurfaceSource Source(input::TFormula("x^2 - y^2"), {25, 25}, {});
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

int Pixels(const QImage& Image, QRgb Colour) {
    int Count = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            Count += (Image.pixel(x, y) & 0xffffff) == (Colour & 0xffffff);
    return Count;
}

TEST_F(ChosenSurface, TheMenusSwitchesDrawThePictureAndTheWindowsOfItsViewsAgain) {
    const plot::TSurfaceSource Source(input::TFormula("sin(3*x)*cos(2*y)"), {30, 30}, {});
    // The mesh in the view's colour, where each switch shows.
    scenes::TSurfaceRequest Mesh;
    Mesh.ColourByHeight = false;
    Mesh.Fill = false;
    crestoma::ShowSurface(Source, scenes::ResolveSurfaceStyle(Mesh, true, Source.Title()));
    crestoma::TSurface Window;
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    EXPECT_TRUE(Window.SwitchAction("hidden")->isChecked());
    EXPECT_TRUE(Window.SwitchAction("axes")->isChecked());
    EXPECT_FALSE(Window.SwitchAction("colour")->isChecked());
    EXPECT_EQ(Window.SwitchAction("hidden")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
    EXPECT_EQ(Window.SwitchAction("axes")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    EXPECT_EQ(Window.SwitchAction("colour")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    // The switches are offered in the picture's context menu.
    EXPECT_TRUE(Window.Image->actions().contains(Window.SwitchAction("axes")));

    Window.DrawButton->click();
    platform::TExploreWindow* View = Window.OpenView(0);
    ASSERT_NE(View, nullptr);
    const auto ViewImage = [View] {
        platform::TBitmap Turned(300, 300);
        View->Picture->Scene()(Turned.Canvas());
        return Turned.Image().copy();
    };
    const QRgb Red = qRgb(255, 0, 0), Black = qRgb(0, 0, 0);
    const QImage Before = Window.Image->Bitmap().Image().copy();
    const QImage ViewBefore = ViewImage();
    EXPECT_GT(Pixels(Before, Red), 100);
    EXPECT_GT(Pixels(ViewBefore, Red), 100);
    EXPECT_GT(Pixels(Before, Black), 50);

    // Axes off: fewer black pixels, in the picture and in the view's window.
    Window.SwitchAction("axes")->trigger();
    EXPECT_FALSE(crestoma::ShownStyle().Axes);
    const QImage NoAxes = Window.Image->Bitmap().Image().copy();
    EXPECT_LT(Pixels(NoAxes, Black), Pixels(Before, Black));
    EXPECT_LT(Pixels(ViewImage(), Black), Pixels(ViewBefore, Black));

    // Colour by height on: no view colour left, the map's colours instead.
    Window.SwitchAction("colour")->trigger();
    EXPECT_TRUE(crestoma::ShownStyle().ColourByHeight);
    const QImage Coloured = Window.Image->Bitmap().Image().copy();
    const kernel::TColor Top = scenes::ColourAt(1.0);
    const QRgb Yellow = qRgb(int(Top & 0xff), int(Top >> 8 & 0xff), int(Top >> 16 & 0xff));
    EXPECT_EQ(Pixels(Coloured, Red), 0);
    EXPECT_GT(Pixels(Coloured, Yellow), 20);
    EXPECT_EQ(Pixels(ViewImage(), Red), 0);

    // Fill on: far more of the picture coloured; the light off, fewer shades; contours on.
    const int Blank = Pixels(Coloured, qRgb(255, 255, 255));
    Window.SwitchAction("fill")->trigger();
    EXPECT_TRUE(crestoma::ShownStyle().Fill);
    const QImage Filled = Window.Image->Bitmap().Image().copy();
    EXPECT_LT(Pixels(Filled, qRgb(255, 255, 255)), Blank - 1000);
    EXPECT_TRUE(Window.SwitchAction("light")->isChecked());
    Window.SwitchAction("light")->trigger();
    EXPECT_FALSE(crestoma::ShownStyle().Light);
    EXPECT_NE(Window.Image->Bitmap().Image(), Filled);
    Window.SwitchAction("light")->trigger();
    EXPECT_EQ(Window.Image->Bitmap().Image(), Filled);
    Window.SwitchAction("contours")->trigger();
    EXPECT_EQ(crestoma::ShownStyle().Contours, 10);
    EXPECT_NE(Window.Image->Bitmap().Image(), Filled);
    Window.SwitchAction("contours")->trigger();
    Window.SwitchAction("fill")->trigger();
    EXPECT_EQ(Window.Image->Bitmap().Image(), Coloured);

    // Hidden lines off: more of the mesh shows, where the picture can hide it.
    const int White = Pixels(Coloured, qRgb(255, 255, 255));
    Window.SwitchAction("hidden")->trigger();
    EXPECT_FALSE(crestoma::ShownStyle().Hidden);
    if (dynamic_cast<kernel::TFigureCanvas*>(&Window.Image->Canvas())) {
        EXPECT_LT(Pixels(Window.Image->Bitmap().Image(), qRgb(255, 255, 255)), White);
    }
    Window.close();
}

// While a view of a large surface is dragged its window draws every k-th line, with hidden lines
// and axes as the picture has them, once for the motion that came meanwhile. When the button
// is let go the coarse picture stays while the whole mesh is drawn on a thread of its own; the
// window answers meanwhile, and a new drag stops that drawing.
TEST_F(ChosenSurface, ADraggedViewDrawsTheCoarseMeshAndTheWholeOneOnRelease) {
    input::THeightGrid Grid{700, 600, 0, 7, 0, 6, {}};
    for (int j = 0; j < Grid.Rows; ++j)
        for (int i = 0; i < Grid.Columns; ++i)
            Grid.Z.push_back(std::sin(Grid.X(i)) * std::cos(Grid.Y(j)));
    const plot::TSurfaceSource Source(Grid, "large.txt");
    const scenes::TSurfaceStyle Style = scenes::ResolveSurfaceStyle({}, true, "large.txt");
    crestoma::ShowSurface(Source, Style);
    crestoma::TSurface Window;
    platform::TExploreWindow* View = Window.OpenView(0);
    ASSERT_NE(View, nullptr);
    const std::shared_ptr<const scenes::TFittedSurface> Fitted = Source.Fitted();
    const input::THeightGrid Coarse = scenes::Decimated(Fitted->Grid);
    ASSERT_LT(Coarse.Columns, Fitted->Grid.Columns);
    // The coarse frames are drawn unsmoothed, at the pace of the mouse; the whole smoothed.
    const auto Shows = [&](const input::THeightGrid& Heights) {
        scenes::TSurfaceStyle One = Style;
        One.View = View->Camera();
        One.ViewColour = scenes::SurfaceViews[0].Color;
        One.Antialias = &Heights == &Fitted->Grid;
        platform::TBitmap Expected(300, 300), Drawn(300, 300);
        scenes::DrawSurfacePicture(Expected.Canvas(), Heights, Fitted->Box, One);
        View->Picture->Scene()(Drawn.Canvas());
        return Drawn.Image() == Expected.Image();
    };
    // The picture the window shows, against Scene drawn at its size.
    const auto Holds = [&](const platform::TScene& Scene) {
        const QImage& Image = View->Picture->Bitmap().Image();
        platform::TBitmap Expected(Image.width(), Image.height(), Image.devicePixelRatio());
        Scene(Expected.Canvas());
        return Image == Expected.Image();
    };
    const auto WholeShown = [&] {
        return QTest::qWaitFor([&] { return Shows(Fitted->Grid); }, 20000) &&
               Holds(View->Picture->Scene());
    };
    EXPECT_TRUE(WholeShown());

    QTest::mousePress(View->Picture, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(View->Picture, QPoint(120, 110));
    QTest::mouseMove(View->Picture, QPoint(140, 130));
    QCoreApplication::processEvents();
    EXPECT_NEAR(View->Camera().Elevation, scenes::DefaultCamera.Elevation + 15, 1e-9);
    EXPECT_TRUE(Shows(Coarse));
    QTest::mouseRelease(View->Picture, Qt::LeftButton, {}, QPoint(140, 130));
    EXPECT_TRUE(Shows(Coarse));
    EXPECT_TRUE(WholeShown());

    // A drag begun while the whole picture is drawn stops it: the coarse frames follow the
    // mouse, and the whole picture of where it ends comes after.
    QTest::mousePress(View->Picture, Qt::LeftButton, {}, QPoint(140, 130));
    QTest::mouseMove(View->Picture, QPoint(150, 130));
    QTest::mouseRelease(View->Picture, Qt::LeftButton, {}, QPoint(150, 130));
    QTest::mousePress(View->Picture, Qt::LeftButton, {}, QPoint(150, 130));
    QTest::mouseMove(View->Picture, QPoint(160, 130));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Shows(Coarse));
    EXPECT_TRUE(Holds(View->Picture->Scene()));
    QTest::mouseRelease(View->Picture, Qt::LeftButton, {}, QPoint(160, 130));
    EXPECT_NEAR(View->Camera().Azimuth, std::fmod(scenes::DefaultCamera.Azimuth - 30 + 360, 360),
                1e-9);
    EXPECT_TRUE(WholeShown());
    // A new size: the coarse picture at once, the whole one again after.
    const QSize Before = View->Picture->Bitmap().Image().size();
    View->resize(View->width() + 60, View->height() + 60);
    ASSERT_NE(View->Picture->Bitmap().Image().size(), Before);
    EXPECT_TRUE(Shows(Coarse));
    EXPECT_TRUE(Holds(View->Picture->Scene()));
    EXPECT_TRUE(WholeShown());
    // Closed while its whole picture is drawn, the window stops the drawing and goes.
    View->SetCamera({10, 20, 15});
    delete View;
}

// A user's surface is drawn without any pump after each line: whatever is handled during the
// click is handled by the drawing's own, a few times a second.
TEST_F(ChosenSurface, TheWindowAnswersWhileALargeSurfaceIsDrawnAndExitEndsTheDrawing) {
    input::THeightGrid Grid{600, 600, -2, 2, -2, 2, {}};
    for (int j = 0; j < Grid.Rows; ++j)
        for (int i = 0; i < Grid.Columns; ++i)
            Grid.Z.push_back(std::sin(3 * Grid.X(i)) * std::cos(2 * Grid.Y(j)));
    const plot::TSurfaceSource Source(Grid, "large.txt");
    // As a user's surface is shown: hidden lines and axes, whose drawing answers too.
    const scenes::TSurfaceStyle Style = scenes::ResolveSurfaceStyle({}, true, "large.txt");
    crestoma::ShowSurface(Source, Style);
    platform::TBitmap Bitmap(400, 400);
    plot::DrawPicture(Bitmap.Canvas(), Source, Style);
    const QImage Whole = Bitmap.Image().copy();

    crestoma::TSurface Window;
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    // Clear, handled in the middle of the drawing, with part of the picture shown.
    bool Cleared = false, DrawingThen = false, DrawnThen = false;
    QTimer::singleShot(0, [&] {
        Cleared = true;
        DrawingThen = crestoma::DrawingOnScreen;
        const QImage Then = Window.Image->Bitmap().Canvas().Shown();
        for (int y = 0; y < Then.height() && !DrawnThen; ++y)
            for (int x = 0; x < Then.width() && !DrawnThen; ++x)
                DrawnThen = (Then.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        Window.ClearButton->click();
    });
    Window.DrawButton->click();
    EXPECT_TRUE(Cleared);
    EXPECT_TRUE(DrawingThen);
    EXPECT_TRUE(DrawnThen);
    EXPECT_FALSE(crestoma::DrawingOnScreen);
    // The drawing began again on the blank picture: no part of it is missing.
    EXPECT_EQ(Window.Image->Bitmap().Image(), Whole);

    // Exit, handled in the middle, ends the drawing there.
    Window.ClearButton->click();
    QTimer::singleShot(0, [&] { Window.ExitButton->click(); });
    Window.DrawButton->click();
    EXPECT_FALSE(Window.isVisible());
    EXPECT_NE(Window.Image->Bitmap().Image(), Whole);
    EXPECT_FALSE(crestoma::DrawingOnScreen);
}

} // namespace
