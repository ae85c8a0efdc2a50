// The DrawDemo window with its real widgets on the offscreen platform.
#include "orbivant/drawsph.h"
#include "orbivant_test_util.h"
#include "platform/handler.h"
#include "platform/printer.h"
#include "tests/support/qt_support.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

using namespace wireplot;

namespace {

using namespace orbtest;
using wireplot::orbivant::TDrawDemo;

// No test here may reach a real print server: pages go to PDF files, and "no printer" must
// hold whatever runs on the machine. Set before anything can ask for a printer.
const bool NoPrintServer = qputenv("CUPS_SERVER", "/nonexistent/cups.sock");

/// Calls Hook on every paint event of a widget, before the widget paints.
class TPaintHook : public QObject {
public:
    // The widget is borrowed, not owned, and must outlive the hook, whose destructor still uses
    // it. The hooks here are locals of a test and the window belongs to the fixture, so that order
    // holds.
    TPaintHook(QWidget* Widget, std::function<void()> Hook)
        : Widget_(Widget), Hook_(std::move(Hook)) {
        Widget_->installEventFilter(this);
    }
    ~TPaintHook() override { Widget_->removeEventFilter(this); }

protected:
    // Qt calls an event filter before the widget's own handler, so Hook_ sees the state just
    // before the paint. Returning false passes the event on; true would swallow it and the widget
    // would not paint.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched == Widget_ && Event->type() == QEvent::Paint) Hook_();
        return false;
    }

private:
    QWidget* Widget_;
    std::function<void()> Hook_;
};

// Gives each test a fresh window, already shown and exposed, and a directory of its own for PDF
// files.
class DrawDemoWindow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(NoPrintServer);
        ASSERT_TRUE(Dir.isValid());
        Window = std::make_unique<TDrawDemo>();
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        // Handles events still queued from showing the window, so that paints counted later belong
        // to what the test does.
        QCoreApplication::processEvents();
    }
    // Destroys the window while Dir still exists; the declaration order of the two members would
    // give the same sequence.
    void TearDown() override { Window.reset(); }

    QImage Big() { return Window->ImageBig->Bitmap().Image(); }
    QImage Small() { return Window->ImageSmall->Bitmap().Image(); }
    static void Click(QPushButton* Button) { QTest::mouseClick(Button, Qt::LeftButton); }
    // A widget without a cursor of its own reports an inherited one from cursor(), so the shape
    // alone can't tell whether a busy cursor was taken off again. Qt sets this attribute in
    // setCursor() and clears it in unsetCursor().
    static bool HasOwnCursor(const QWidget* Control) {
        return Control->testAttribute(Qt::WA_SetCursor);
    }
    /// Sends the next printed page to a PDF file in the test's directory.
    QString PrintToFile(const QString& Name) {
        // The path stays in PrintFile until the next call, so later clicks on Print write to the
        // same file. A test that never calls this leaves PrintFile as the window's constructor set
        // it.
        const QString Path = Dir.filePath(Name);
        Window->PrintFile = Path;
        return Path;
    }

    // QTemporaryDir deletes the directory with its contents when the fixture is destroyed, so the
    // PDF files must be examined within the test.
    QTemporaryDir Dir;
    std::unique_ptr<TDrawDemo> Window;
};

TEST_F(DrawDemoWindow, FormMatchesItsDescription) {
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("DrawDemo"));
    EXPECT_EQ(Window->pos(), QPoint(39, 87));
    EXPECT_EQ(Window->frameGeometry().size(), QSize(747, 456));
    EXPECT_EQ(Window->font().pixelSize(), 14);

    // Caption is null for the two pictures. The cast to QPushButton below relies on this: an entry
    // may have a caption only if its widget is a push button.
    struct TControl {
        QWidget* Widget;
        const char* Name;
        QRect Geometry;
        const char* Caption;
    };
    const TControl Controls[] = {
        {Window->ImageBig, "ImageBig", {53, 54, 360, 360}, nullptr},
        {Window->ImageSmall, "ImageSmall", {464, 120, 224, 224}, nullptr},
        {Window->ExitButton, "ExitButton", {537, 11, 96, 33}, "Exit"},
        {Window->ClearButton, "ClearButton", {214, 11, 96, 33}, "Clear"},
        {Window->DrawButton, "DrawButton", {53, 11, 100, 33}, "Draw Spheres"},
        {Window->PrintButton, "PrintButton", {376, 11, 96, 33}, "Print Spheres"},
    };
    for (const TControl& C : Controls) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(C.Widget->objectName(), QString::fromLatin1(C.Name));
        EXPECT_EQ(C.Widget->geometry(), C.Geometry);
        EXPECT_TRUE(C.Widget->isVisible());
        if (C.Caption) {
            EXPECT_EQ(static_cast<QPushButton*>(C.Widget)->text(), QString::fromLatin1(C.Caption));
        }
    }

    // Tab order: Exit, Clear, Draw Spheres, Print Spheres, and round again.
    const QWidget* Expected[] = {Window->ClearButton, Window->DrawButton, Window->PrintButton,
                                 Window->ExitButton};
    // The focus chain is a ring that also holds widgets which don't take the Tab key, so the inner
    // loop skips those. Starting at Exit, four steps must lead back to Exit.
    QWidget* Focus = Window->ExitButton;
    for (const QWidget* Next : Expected) {
        do
            Focus = Focus->nextInFocusChain();
        while (!(Focus->focusPolicy() & Qt::TabFocus));
        EXPECT_EQ(Focus, Next) << "after "
                               << Focus->previousInFocusChain()->objectName().toStdString();
    }

    // White bitmaps of the pictures' sizes from the start.
    EXPECT_EQ(Big().size(), QSize(360, 360));
    EXPECT_EQ(Small().size(), QSize(224, 224));
    EXPECT_TRUE(testsupport::IsWhite(Big()));
    EXPECT_TRUE(testsupport::IsWhite(Small()));
    // grab() renders the widget itself, so this checks what is shown on the form and not just the
    // bitmap in memory.
    EXPECT_TRUE(testsupport::IsWhite(Window->ImageBig->grab().toImage()));
}

// Cube corners of the three parallel views (6, 7, 8): canvas x of the left and right
// corners per view, and canvas y of the top and bottom ones.
struct TParallelCorners {
    // Indexed by View - 6. In the large picture view 6 is centred on column 59 and its corners lie
    // 47 pixels to either side, at 12 and 106.
    std::array<std::array<int, 2>, 3> X;
    // One pair serves the three views because they share the top row. Its centre in the large
    // picture is canvas y 359 - 300 = 59, and 59 - 47 = 12, 59 + 47 = 106.
    std::array<int, 2> Y;
};

TEST_F(DrawDemoWindow, DrawSpheresPutsEachColourWhereTheSceneDoes) {
    Click(Window->DrawButton);

    struct TCase {
        const char* Picture;
        QImage Image;
        TGrid Grid;
        TParallelCorners Corners;
    };
    const TCase Cases[] = {
        {"ImageBig", Big(), BigGrid, {{{{12, 106}, {130, 229}, {253, 347}}}, {12, 106}}},
        {"ImageSmall", Small(), SmallGrid, {{{{7, 67}, {82, 142}, {156, 216}}}, {7, 67}}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Picture);
        const QImage& Image = C.Image;
        // Colours are compared exactly, so a pixel blended by smoothing a line would count as
        // stray too.
        int Stray = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (const QRgb P = Image.pixel(x, y);
                    P != White && P != Red && P != Fuchsia && P != Blue)
                    ++Stray;
        EXPECT_EQ(Stray, 0) << "pixels in colours the scene does not use";

        for (int View = 0; View < 9; ++View) {
            SCOPED_TRACE(testing::Message() << "view " << View + 1);
            // Cells include their edges, so neighbours share a line of pixels. In the large
            // picture view 0 covers x 0 to 118 and y 359 - 118 = 241 to 359, and view 1 starts
            // again at x 118.
            const QRect Cell = C.Grid.Cell(View);
            EXPECT_GT(CountColour(Image, Cell, Red), 0);
            EXPECT_GT(CountColour(Image, Cell, Fuchsia), 0);
            EXPECT_GT(CountColour(Image, Cell, Blue), 0);
            // Every view looks at the origin, the sphere's centre.
            const QRect Sphere = BoundsOf(Image, Cell, Fuchsia, Blue);
            const QPoint Origin = C.Grid.Origin(View);
            // The middle of a box may fall between two pixels: columns 30 to 89 give 59.5.
            // Dividing by 2.0 keeps the half, and the tolerance of 1 accepts it against an origin
            // at 59.
            EXPECT_NEAR((Sphere.left() + Sphere.right()) / 2.0, Origin.x(), 1.0);
            EXPECT_NEAR((Sphere.top() + Sphere.bottom()) / 2.0, Origin.y(), 1.0);
        }

        // Looking down the z axis (views 6 and 7) the meridians meet at the origin; in view 9
        // the meridian at 360 degrees runs through it, in view 8 only the equator does.
        EXPECT_EQ(Image.pixel(C.Grid.Origin(5)), Blue);
        // Origin() counts views from 0 while the comment above counts from 1, so Origin(6) is view
        // 7. For the large picture that is pixel (59, 59).
        EXPECT_EQ(Image.pixel(C.Grid.Origin(6)), Blue);
        EXPECT_EQ(Image.pixel(C.Grid.Origin(7)), Fuchsia);
        EXPECT_EQ(Image.pixel(C.Grid.Origin(8)), Blue);
        // Two x and two y values make four pixels for a cube of eight corners: in a parallel view
        // along an axis the near and far corners coincide.
        for (int View = 6; View < 9; ++View)
            for (int x : C.Corners.X[View - 6])
                for (int y : C.Corners.Y)
                    EXPECT_EQ(Image.pixel(x, y), Red)
                        << "cube corner (" << x << ", " << y << ") of view " << View + 1;
        // The sphere lies on top of the cube: the pole on the top edge in view 8.
        EXPECT_EQ(Image.pixel(C.Grid.Origin(7).x(), C.Corners.Y[0]), Blue);
    }
}

// Where a camera at distance 12 with a 10 x 10 screen at distance 30, looking at the origin
// with +z up, sees a world point: -1 to 1 across the view in each direction.
QPointF SeenFrom(double Azimuth, double Elevation, double X, double Y, double Z) {
    // Angles are in degrees. From azimuth 0 and elevation 0 the eye is at (0, -12, 0); the point
    // (1, 0, 0) then has Right 1 and Depth 12 and is seen at x = 6 * 1 / 12 = 0.5.
    const double Rho = 12, Pi = 3.14159265358979323846;
    const double t = Azimuth * Pi / 180, p = Elevation * Pi / 180;
    // The eye, on the -y side at azimuth 0, the azimuth growing toward +x.
    const double Ex = Rho * std::cos(p) * std::sin(t), Ey = -Rho * std::cos(p) * std::cos(t),
                 Ez = Rho * std::sin(p);
    const double dx = X - Ex, dy = Y - Ey, dz = Z - Ez;
    const double Right = dx * std::cos(t) + dy * std::sin(t);
    // The up direction comes from the angles, not from a product of +z with the line of sight. It
    // therefore stays defined at elevation 90, where those two are parallel.
    const double Up =
        -dx * std::sin(p) * std::sin(t) + dy * std::sin(p) * std::cos(t) + dz * std::cos(p);
    // Distance along the line of sight, by which the result is divided, so it must not be zero.
    // Cube corners lie within 1.74 of the origin, which keeps it above 10.
    const double Depth = -(dx * Ex + dy * Ey + dz * Ez) / Rho;
    // The screen is 10 wide, so dividing by its half, 5, turns a position on it into the range -1
    // to 1.
    return {30 / 5.0 * Right / Depth, 30 / 5.0 * Up / Depth};
}

TEST_F(DrawDemoWindow, PerspectiveViewsShowTheCubeFromTheirEyes) {
    Click(Window->DrawButton);
    // Indexed by View, in the order of the grid: the first three eyes are the bottom row, the next
    // three the middle row.
    const struct {
        double Azimuth, Elevation;
    } Eyes[] = {{30, 45}, {45, 45}, {60, 45}, {30, 60}, {60, 60}, {30, 90}};
    // The sphere covers a disc of radius 6 / sqrt(12 * 12 - 1) about the centre.
    const double SphereRadius = 6 / std::sqrt(143.0);
    for (const auto& [Name, Image, Grid] :
         {std::tuple{"ImageBig", Big(), BigGrid}, std::tuple{"ImageSmall", Small(), SmallGrid}}) {
        // Stops before view 6, because the top row holds the parallel views, to which SeenFrom
        // does not apply.
        for (int View = 0; View < 6; ++View) {
            SCOPED_TRACE(testing::Message() << Name << ", view " << View + 1);
            const int Col = View % 3, Row = View / 3;
            int Checked = 0;
            for (const double X : {-1.0, 1.0})
                for (const double Y : {-1.0, 1.0})
                    for (const double Z : {-1.0, 1.0}) {
                        // In view 5, seen from straight above, corner (1, 1, 1) has Right 1.366,
                        // Up 0.366 and Depth 11, which gives about (0.745, 0.200). That is 0.77
                        // from the centre, beyond the limit of about 0.60, so it is checked.
                        const QPointF S =
                            SeenFrom(Eyes[View].Azimuth, Eyes[View].Elevation, X, Y, Z);
                        // Only corners clear of the sphere, whose lines may cover them.
                        if (std::hypot(S.x(), S.y()) < SphereRadius + 0.1) continue;
                        // Maps -1 to 1 onto the viewport's edges. For view 5 of the large picture
                        // 0.745 gives 241 + 0.8726 * 118, about 344.
                        const double DevX =
                            Grid.Edges[Col] +
                            (S.x() + 1) / 2 * (Grid.Edges[Col + 1] - Grid.Edges[Col]);
                        const double DevY =
                            Grid.Edges[Row] +
                            (S.y() + 1) / 2 * (Grid.Edges[Row + 1] - Grid.Edges[Row]);
                        // Rounding comes before the flip to y down, as in the grid. The middle of
                        // row 1 in the large picture is 179.5, which rounds to 180 and flips to
                        // 179, the same as Origin(4). Flipping first would give 180.
                        const QPoint At(int(std::lround(DevX)), Grid.Max - int(std::lround(DevY)));
                        // The 3 x 3 square allows the drawn corner to be one pixel off in each
                        // direction.
                        EXPECT_GT(CountColour(Image, QRect(At - QPoint(1, 1), QSize(3, 3)), Red), 0)
                            << "no cube corner (" << X << ", " << Y << ", " << Z << ") near ("
                            << At.x() << ", " << At.y() << ")";
                        ++Checked;
                    }
            // Corners near the sphere are skipped, so without this minimum a view could pass with
            // no corner examined.
            EXPECT_GE(Checked, 4);
        }
    }
}

TEST_F(DrawDemoWindow, DrawingAgainGivesTheSamePicturesAndClearGivesWhite) {
    Click(Window->DrawButton);
    const QImage BigOnce = Big(), SmallOnce = Small();
    // Two blank pictures would also be equal, so the comparisons below mean something only if the
    // first drawing left marks.
    ASSERT_FALSE(testsupport::IsWhite(BigOnce));
    ASSERT_FALSE(testsupport::IsWhite(SmallOnce));

    Click(Window->DrawButton);
    EXPECT_EQ(Big(), BigOnce);
    EXPECT_EQ(Small(), SmallOnce);

    Click(Window->ClearButton);
    EXPECT_TRUE(testsupport::IsWhite(Big()));
    EXPECT_TRUE(testsupport::IsWhite(Small()));
    // The event loop shows the cleared pictures.
    testsupport::TPaintCounter BigPaints(Window->ImageBig), SmallPaints(Window->ImageSmall);
    // The counters were installed after the click on Clear, so the repaint must still be pending
    // here: Clear has to request it, and the event loop delivers it.
    QCoreApplication::processEvents();
    EXPECT_GE(BigPaints.Count(), 1);
    EXPECT_GE(SmallPaints.Count(), 1);

    // Drawing on a cleared picture must give the same pixels as the first time, so neither Clear
    // nor an earlier drawing may leave state that changes the result.
    Click(Window->DrawButton);
    EXPECT_EQ(Big(), BigOnce);
    EXPECT_EQ(Small(), SmallOnce);
}

TEST_F(DrawDemoWindow, DrawingRepaintsThePictureAfterTheCubeAndEachCircle) {
    // One record per paint event, taken before the widget paints. Target is the value of
    // DrawTarget at that moment: 0 while the large picture is drawn, 1 for the small one.
    struct TPaint {
        char Picture;
        std::uint8_t Target;
        bool Hourglass;
        bool OthersDefault;
    };
    std::vector<TPaint> Paints;
    bool FirstShowsOnlyTheCube = false;
    const auto Note = [&](char Picture) {
        // Looks at the large picture just once, at the first paint: red must be there already, and
        // the two sphere colours must not.
        if (Paints.empty()) {
            const QImage Image = Big();
            FirstShowsOnlyTheCube = CountColour(Image, Image.rect(), Red) > 0 &&
                                    CountColour(Image, Image.rect(), Fuchsia) == 0 &&
                                    CountColour(Image, Image.rect(), Blue) == 0;
        }
        Paints.push_back({Picture, orbivant::DrawTarget,
                          HasOwnCursor(Window->DrawButton) &&
                              Window->DrawButton->cursor().shape() == Qt::WaitCursor,
                          !HasOwnCursor(Window->PrintButton) &&
                              !HasOwnCursor(Window->ClearButton) &&
                              !HasOwnCursor(Window->ExitButton)});
    };
    // The hooks refer to Paints and Note and are declared after them, so they are destroyed first
    // and can't call into something already gone.
    TPaintHook BigHook(Window->ImageBig, [&] { Note('B'); });
    TPaintHook SmallHook(Window->ImageSmall, [&] { Note('S'); });

    EXPECT_FALSE(HasOwnCursor(Window->DrawButton));
    // The paints have to happen inside the click handler. Updates left to the event loop would be
    // merged by Qt, and the count below would fall far short.
    Click(Window->DrawButton);
    EXPECT_FALSE(HasOwnCursor(Window->DrawButton));
    EXPECT_EQ(Window->DrawButton->cursor().shape(), Qt::ArrowCursor);

    // 35 repaints per view, nine views per picture: first the large picture, then the small.
    ASSERT_EQ(Paints.size(), 630u);
    EXPECT_TRUE(FirstShowsOnlyTheCube);
    for (std::size_t i = 0; i < Paints.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "repaint " << i);
        // 35 repaints times nine views make 315 per picture, so indices 0 to 314 are the large
        // picture and 315 to 629 the small one.
        const bool First = i < 315;
        EXPECT_EQ(Paints[i].Picture, First ? 'B' : 'S');
        EXPECT_EQ(Paints[i].Target, First ? 0 : 1);
        EXPECT_TRUE(Paints[i].Hourglass);
        EXPECT_TRUE(Paints[i].OthersDefault);
        // Stops at the first failure, since one slip in the order would otherwise be reported for
        // hundreds of repaints.
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(orbivant::DrawTarget, 1);
}

TEST_F(DrawDemoWindow, PrintWritesOneLandscapePageAndLeavesThePicturesAlone) {
    const QString Path = PrintToFile(QStringLiteral("page.pdf"));
    testsupport::TPaintCounter BigPaints(Window->ImageBig), SmallPaints(Window->ImageSmall);
    bool InsideJob = false, HourglassInside = false;
    // Runs when the printer handles pending messages while it sends the page.
    testsupport::Soon([&] {
        // Queued before the click, because the click returns only when the print handler is done.
        // If the printer handled no events while sending, both flags would still be false
        // afterwards.
        InsideJob = platform::Printer().Printing();
        HourglassInside = HasOwnCursor(Window->PrintButton) &&
                          Window->PrintButton->cursor().shape() == Qt::WaitCursor;
    });
    Click(Window->PrintButton);

    EXPECT_TRUE(InsideJob);
    EXPECT_TRUE(HourglassInside);
    EXPECT_FALSE(HasOwnCursor(Window->PrintButton));
    EXPECT_FALSE(platform::Printer().Printing());
    EXPECT_EQ(BigPaints.Count(), 0);
    EXPECT_EQ(SmallPaints.Count(), 0);
    EXPECT_TRUE(testsupport::IsWhite(Big()));
    EXPECT_TRUE(testsupport::IsWhite(Small()));
    EXPECT_EQ(orbivant::DrawTarget, 2);
    // With the target left at 2, the printer, a refresh has no picture on the form to repaint, so
    // both counters must stay at zero.
    orbivant::RefreshPicture();
    EXPECT_EQ(BigPaints.Count() + SmallPaints.Count(), 0);

    // The file is read after the job has closed, as the Printing() check above made sure.
    const TPdfInfo Info = PdfInfo(Path);
    EXPECT_EQ(Info.Pages, 1);
    EXPECT_GT(Info.Width, Info.Height) << "not landscape";

    const QImage Page = RenderPdf(Path, 40);
    ASSERT_FALSE(Page.isNull());
    EXPECT_GT(Page.width(), Page.height());
    // The box of red and blue pixels stands for the whole drawing, and the cells below are thirds
    // of it.
    const QRect Drawing = BoundsOf(Page, Page.rect(), Red, Blue);
    // The nine views fill the page's printable area, less its margins.
    EXPECT_GT(Drawing.width(), Page.width() * 8 / 10);
    EXPECT_GT(Drawing.height(), Page.height() * 8 / 10);
    for (int View = 0; View < 9; ++View) {
        // Multiplying before dividing loses less to truncation: for a width of 401 column 2 starts
        // at 802 / 3 = 267, not at 2 * 133 = 266. Rows count up from the bottom, as in TGrid.
        const QRect Cell(Drawing.left() + View % 3 * Drawing.width() / 3,
                         Drawing.bottom() - (View / 3 + 1) * Drawing.height() / 3,
                         Drawing.width() / 3, Drawing.height() / 3);
        EXPECT_GT(CountColour(Page, Cell, Red), 0) << "view " << View + 1;
        EXPECT_GT(CountColour(Page, Cell, Fuchsia), 0) << "view " << View + 1;
        EXPECT_GT(CountColour(Page, Cell, Blue), 0) << "view " << View + 1;
    }
}

TEST_F(DrawDemoWindow, PrintWithoutPrinterIsReportedAndTheWindowGoesOn) {
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    // Must exist before the click, since the error box opens inside the handler.
    testsupport::TMessageBoxCatcher Boxes;

    Click(Window->PrintButton);
    // ASSERT rather than EXPECT, because the next lines read element 0.
    ASSERT_EQ(Boxes.Texts.size(), 1);
    EXPECT_EQ(Boxes.Icons[0], QMessageBox::Critical);
    EXPECT_TRUE(Boxes.Texts[0].contains(QStringLiteral("print"), Qt::CaseInsensitive))
        << Boxes.Texts[0].toStdString();
    EXPECT_FALSE(platform::Printer().Printing());
    EXPECT_FALSE(HasOwnCursor(Window->PrintButton));

    Click(Window->DrawButton);
    EXPECT_FALSE(testsupport::IsWhite(Big()));
    EXPECT_FALSE(HasOwnCursor(Window->DrawButton));

    // Nothing was left open: the second attempt fails the same way.
    Click(Window->PrintButton);
    // The catcher keeps the texts of both attempts, hence two.
    ASSERT_EQ(Boxes.Texts.size(), 2);
    EXPECT_EQ(Boxes.Texts[1], Boxes.Texts[0]);
}

TEST_F(DrawDemoWindow, AnErrorInTheMiddleOfPrintingRestoresTheCursorAndClosesTheJob) {
    const QString Broken = PrintToFile(QStringLiteral("broken.pdf"));
    testsupport::TMessageBoxCatcher Boxes;
    // What the print handler does, with a failure while the page is being drawn.
    platform::RunHandler(Window.get(), [&] {
        // Declared before the job, so when the exception unwinds the block the job is closed first
        // and the cursor is restored after it.
        const platform::TBusyCursor Busy(Window->PrintButton);
        platform::TPrintJob Job(platform::Printer(), QStringLiteral("Spheres"), Broken);
        orbivant::DrawSpheres(Job.Canvas(), 2);
        // RunHandler must catch this and show its text in a message box, unchanged; otherwise the
        // exception would leave the test body.
        throw std::runtime_error("The page could not be drawn.");
    });
    EXPECT_EQ(Boxes.Texts, QStringList{QStringLiteral("The page could not be drawn.")});
    EXPECT_FALSE(HasOwnCursor(Window->PrintButton));
    EXPECT_FALSE(platform::Printer().Printing());
    // An aborted job writes no output file.
    EXPECT_FALSE(QFileInfo::exists(Broken));

    // A complete page from the real button shows that the aborted job left the printer able to
    // start another. The count of boxes stays at the one from the failure.
    const QString Path = PrintToFile(QStringLiteral("next.pdf"));
    Click(Window->PrintButton);
    EXPECT_TRUE(Boxes.Texts.size() == 1) << Boxes.Texts.join(u'\n').toStdString();
    EXPECT_EQ(PdfInfo(Path).Pages, 1);
}

// An open job keeps its page set-up: a second document or another orientation is refused,
// and the job itself goes on to a complete page.
TEST_F(DrawDemoWindow, AnOpenJobRefusesASecondDocumentAndAnOrientationChange) {
    const QString Path = PrintToFile(QStringLiteral("open.pdf"));
    platform::TPrinter& Printer = platform::Printer();
    // Has to come before BeginDoc, because an open job refuses a change of orientation.
    Printer.SetOrientation(platform::TPrinter::TOrientation::Landscape);
    Printer.BeginDoc(QStringLiteral("Spheres"), Path);
    // Returns the text of an EPrinter error. An exception of another type passes through and fails
    // the test, and an action that isn't refused gives no text with the expected beginning.
    const auto Refusal = [](const std::function<void()>& Action) {
        try {
            Action();
        } catch (const platform::EPrinter& Error) {
            return QString::fromLocal8Bit(Error.what());
        }
        return QString();
    };
    EXPECT_TRUE(Refusal([&] {
                    Printer.BeginDoc(QStringLiteral("Spheres"), Path);
                }).startsWith(QStringLiteral("Printing in progress")));
    EXPECT_TRUE(Refusal([&] {
                    Printer.SetOrientation(platform::TPrinter::TOrientation::Portrait);
                }).startsWith(QStringLiteral("Printing in progress")));
    EXPECT_EQ(Printer.Orientation(), platform::TPrinter::TOrientation::Landscape);
    // Uses the canvas after both refusals, so they must have left the open job intact.
    orbivant::DrawSpheres(Printer.Canvas(), 2);
    // The page count and size can be read only once the document is ended.
    Printer.EndDoc();
    EXPECT_FALSE(Printer.Printing());
    const TPdfInfo Info = PdfInfo(Path);
    EXPECT_EQ(Info.Pages, 1);
    EXPECT_GT(Info.Width, Info.Height);
}

// While the page is sent the window handles clicks: each runs its whole handler there.
TEST_F(DrawDemoWindow, ClicksWhileThePageIsSentRunInsideThePrint) {
    enum class TClick { Draw, Print, Exit };
    for (const TClick Inner : {TClick::Draw, TClick::Print, TClick::Exit}) {
        SCOPED_TRACE(static_cast<int>(Inner));
        // Exit hides the window, and clicks need a visible one, so a pass that came after Exit
        // would have to show it again.
        if (!Window->isVisible()) {
            Window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        }
        // Starts each pass with white pictures, so that marks found after the Draw pass must come
        // from the click made inside the print.
        Click(Window->ClearButton);
        QCoreApplication::processEvents();
        const QString Path = PrintToFile(QStringLiteral("outer%1.pdf").arg(int(Inner)));
        testsupport::TMessageBoxCatcher Boxes;
        bool InsideJob = false, OuterHourglass = false;
        // Runs during the outer print. The cursor is looked at after the inner click has returned,
        // when a handler that restored the wrong cursor would already have removed the hourglass.
        testsupport::Soon([&] {
            InsideJob = platform::Printer().Printing();
            Click(Inner == TClick::Draw    ? Window->DrawButton
                  : Inner == TClick::Print ? Window->PrintButton
                                           : Window->ExitButton);
            OuterHourglass = HasOwnCursor(Window->PrintButton) &&
                             Window->PrintButton->cursor().shape() == Qt::WaitCursor;
        });
        Click(Window->PrintButton);

        EXPECT_TRUE(InsideJob);
        EXPECT_TRUE(OuterHourglass) << "the inner click took the hourglass of the print";
        EXPECT_FALSE(HasOwnCursor(Window->PrintButton));
        EXPECT_FALSE(platform::Printer().Printing());
        // Whatever the inner click did, the outer page must come out whole, even when Exit has
        // hidden the window.
        EXPECT_EQ(PdfInfo(Path).Pages, 1);
        switch (Inner) {
        case TClick::Draw:
            EXPECT_TRUE(Boxes.Texts.isEmpty());
            EXPECT_FALSE(testsupport::IsWhite(Big()));
            EXPECT_FALSE(testsupport::IsWhite(Small()));
            // The print sets the target to 2 and the small picture sets it to 1, so 1 at the end
            // shows that the inner Draw was the last to set it.
            EXPECT_EQ(orbivant::DrawTarget, 1);
            break;
        case TClick::Print: {
            // One page at a time: the inner Print waits for the outer one, then runs.
            EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join('\n').toStdString();
            EXPECT_EQ(orbivant::DrawTarget, 2);
            // Both prints go to the same path, since PrintFile is unchanged. Removing the first
            // file means that one appearing again can come only from the waiting Print, and an
            // equal size suggests the same page.
            const qint64 Size = QFileInfo(Path).size();
            QFile::remove(Path);
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(Path); }))
                << "the waiting Print never ran";
            EXPECT_EQ(QFileInfo(Path).size(), Size);
            EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join('\n').toStdString();
            break;
        }
        case TClick::Exit:
            EXPECT_TRUE(Boxes.Texts.isEmpty());
            EXPECT_FALSE(Window->isVisible());
            break;
        }
    }
}

} // namespace
