// The picture API as a C++ user calls it: the same picture as the scenes draw for the same
// surface and style, heights given every way, each refusal with the command line's words, the
// file and its bytes, and one formula drawn from many threads at once.
#include "input/formula.h"
#include "plot/internal.h"
#include "scenes/spheres.h"
#include "scenes/surface_picture.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/temp_dir.h"
#include "wireplot/plot/options.h"
#include "wireplot/plot/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace wireplot;

namespace {

using wireplot::testsupport::TRecordingCanvas;

// Draws pictures through plot::TPicture and compares them with what the scenes' functions draw, as
// recorded canvas calls rather than pixels. ByTheScenes makes the reference drawing for a formula
// and ExpectSameDrawing compares two recordings. Further tests check the exact text of refusals,
// names taken from a file and its header, written files against the bytes in memory, and copies
// drawn in parallel. Each test builds its own surfaces and canvases, and those that write files
// use a temporary folder of their own.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so a comparison with a picture's bytes then fails.
std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// The assertions leave only this helper, not the test that called it. Sizes are compared before
// the loops because the index runs over A and is used on B as well.
void ExpectSameDrawing(const TRecordingCanvas& A, const TRecordingCanvas& B) {
    ASSERT_EQ(A.Calls.size(), B.Calls.size());
    for (std::size_t k = 0; k < A.Calls.size(); ++k)
        ASSERT_EQ(A.Calls[k], B.Calls[k]) << "call " << k;
    ASSERT_EQ(A.Texts.size(), B.Texts.size());
    for (std::size_t k = 0; k < A.Texts.size(); ++k)
        EXPECT_EQ(A.Texts[k].Text, B.Texts[k].Text) << "text " << k;
    // Only the number of polygons is compared at this point.
    EXPECT_EQ(A.Polygons.size(), B.Polygons.size());
}

// The scenes' own road for a formula: sampled, fitted, styled, drawn.
TRecordingCanvas ByTheScenes(const std::string& Formula, input::TGridSize Size, input::TRange Range,
                             const scenes::TSurfaceRequest& Request) {
    // The steps depend on their order: the box comes from the sampled grid, and the drawing needs
    // both.
    input::THeightGrid Grid = input::TFormula(Formula).Sample(Size, Range);
    const scenes::TSurfaceBox Box = scenes::FitIntoBuiltInBox(Grid);
    // The canvas must have the size the API's picture is drawn at, or the recorded coordinates
    // differ.
    TRecordingCanvas Canvas(500, 400);
    scenes::DrawSurfacePicture(Canvas, Grid, Box,
                               scenes::ResolveSurfaceStyle(Request, true, "z = " + Formula));
    return Canvas;
}

TEST(PictureApi, DrawsWhatTheScenesDrawForTheSameSurfaceAndStyle) {
    // Style and Request state the same choice in the terms of the API and of the scenes. They are
    // paired by hand, so a change to one needs the same change to the other.
    struct TCase {
        const char* Name;
        plot::TStyle Style;
        scenes::TSurfaceRequest Request;
    };
    // Fields left alone keep their defaults, so each case also checks that the defaults of both
    // sides agree.
    plot::TStyle Coloured;
    Coloured.Colour = plot::TColour::Height;
    Coloured.Title = "Waves";
    plot::TStyle OneView;
    // Azimuth 30, elevation 20 and distance 12, in the same order as the camera of the matching
    // request.
    OneView.View = plot::TView{30, 20, 12};
    OneView.Hidden = false;
    plot::TStyle Bare;
    Bare.Axes = false;
    Bare.Title = "";
    plot::TStyle FourNamed;
    FourNamed.Layout = plot::TLayout::Four;
    FourNamed.ZLabel = "height (m)";
    scenes::TSurfaceRequest Colour, View, NoAxes, Four;
    Colour.ColourByHeight = true;
    Colour.Title = "Waves";
    View.Hidden = false;
    View.View = scenes::TCamera{30, 20, 12};
    NoAxes.Axes = false;
    NoAxes.Title = "";
    Four.Layout = scenes::TPictureLayout::Four;
    Four.ZLabel = "height (m)";
    const TCase Cases[] = {
        {"defaults", {}, {}},
        {"coloured, titled", Coloured, Colour},
        {"one view, every wire", OneView, View},
        {"no axes, no title", Bare, NoAxes},
        {"four views, z named", FourNamed, Four},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Formula takes the range before the grid size, ByTheScenes the size before the range. The
        // two axes differ in range and in number of points, so mixing up x and y would change the
        // drawing.
        const plot::TPicture Picture(
            plot::TSurface::Formula("sin(3*x) * cos(2*y)", {-1, 2, 0, 1}, {23, 17}), C.Style);
        TRecordingCanvas Api(500, 400);
        Picture.Draw(Api);
        ExpectSameDrawing(Api,
                          ByTheScenes("sin(3*x) * cos(2*y)", {23, 17}, {-1, 2, 0, 1}, C.Request));
    }
}

TEST(PictureApi, TheBuiltInSurfaceIsTheSceneItselfAndTheSpheresTheirNineViews) {
    TRecordingCanvas Api(400, 400), Scene(400, 400);
    // A picture made without a surface stands for the built-in one.
    plot::TPicture().Draw(Api);
    scenes::DrawSurface(Scene);
    ExpectSameDrawing(Api, Scene);
    EXPECT_TRUE(Api.Texts.empty());
    EXPECT_EQ(plot::TPicture().DocumentName(), "3D Surface");

    TRecordingCanvas Spheres(360, 360), SpheresScene(360, 360);
    plot::TPicture::Spheres().Draw(Spheres);
    scenes::DrawSpheres(SpheresScene);
    ExpectSameDrawing(Spheres, SpheresScene);
    EXPECT_EQ(plot::TPicture::Spheres().DocumentName(), "Spheres");
}

TEST(PictureApi, HeightsOverCoordinatesAreHeightsOverTheirRangeAndGapsStayGaps) {
    // x fastest: three columns along x, two rows along y; an infinity is a gap like NaN.
    const std::vector<double> Z = {0, 1, 2, 3, 4, NaN};
    // Index 5 is column 2 of row 1, 1 * 3 + 2, which is the point x = 12, y = 7.
    std::vector<double> WithInfinity = Z;
    WithInfinity[5] = INFINITY;
    const std::vector<double> X = {10, 11, 12}, Y = {5, 7};
    // Two values for three columns are read as the first and the last: the step is (12 - 10) / 2 =
    // 1, giving 10, 11, 12 as in X.
    const std::vector<double> Ends = {10, 12};
    TRecordingCanvas ByRange, ByCoordinates, ByEnds;
    plot::TPicture(plot::TSurface::Heights(Z, 3, 2, plot::TRange{10, 12, 5, 7})).Draw(ByRange);
    plot::TPicture(plot::TSurface::Heights(WithInfinity, 3, 2, X, Y)).Draw(ByCoordinates);
    plot::TPicture(plot::TSurface::Heights(Z, 3, 2, Ends, Y)).Draw(ByEnds);
    ExpectSameDrawing(ByRange, ByCoordinates);
    ExpectSameDrawing(ByRange, ByEnds);
    // Titled by the heights' name, the axes in the data's own values.
    std::vector<std::string> Texts;
    for (const auto& Text : ByRange.Texts)
        Texts.push_back(Text.Text);
    for (const char* Text : {"surface", "10.0", "12.0", "5.0", "7.0"})
        EXPECT_NE(std::find(Texts.begin(), Texts.end(), Text), Texts.end()) << Text;
}

TEST(PictureApi, RefusesWithTheCommandLinesOneLineMessages) {
    struct TCase {
        const char* Name;
        // The call is stored and not made here, so that it throws inside the loop's try block and
        // not while the table is built.
        std::function<void()> Call;
        bool Read; // ERead rather than EInput
        std::string Message;
    };
    // Wraps a change to a default style into a call for the table. Set is captured by value
    // because the parameter is gone by the time the call runs. The error may come from Set itself,
    // as with SetOption, or from the picture's constructor, which checks the style before anything
    // is drawn.
    const auto Styled = [](std::function<void(plot::TStyle&)> Set) {
        return [Set] {
            plot::TStyle Style;
            Set(Style);
            plot::TPicture(plot::TSurface::Formula("x"), Style);
        };
    };
    const TCase Cases[] = {
        {"formula", [] { plot::TSurface::Formula("x +"); }, false,
         "formula does not parse at character 4: it ends too early"},
        {"unknown variable", [] { plot::TSurface::Formula("x * t"); }, false,
         "formula: unknown variable \"t\" at character 5 (the variables are x and y)"},
        {"grid",
         [] {
             plot::TSurface::Formula("x", {}, {1, 5});
         },
         false, "grid 1x5 is out of bounds: each side needs 2 to 4000 points"},
        {"range",
         [] {
             // X0 equals X1: a range without width is refused as well as a reversed one.
             plot::TSurface::Formula("x", {1, 1, 0, 1});
         },
         false, "range is out of bounds: it needs finite X0 < X1 and Y0 < Y1"},
        {"count of heights", [] { plot::TSurface::Heights(std::vector<double>(5), 2, 2); }, false,
         "z has 5 heights for 2x2 points"},
        {"gaps alone",
         [] {
             // The count of four is right for 2x2, so the refusal is about the missing heights
             // alone.
             plot::TSurface::Heights({NaN, NaN, NaN, NaN}, 2, 2);
         },
         false, "the surface has no finite height: nothing to draw"},
        {"coordinates",
         [] {
             // The ends and the count set the step: (3 - 0) / 2 = 1.5. The middle value would have
             // to be 1.5, so 1 is refused.
             const std::vector<double> X = {0, 1, 3}, Y = {0, 1};
             plot::TSurface::Heights(std::vector<double>(6, 1.0), 3, 2, X, Y);
         },
         false, "x is not evenly spaced: 1 is off the grid from 0 in steps of 1.5"},
        {"no coordinates",
         [] {
             // Empty coordinates are not taken as coordinates left out; they count as 0 values and
             // are refused.
             plot::TSurface::Heights(std::vector<double>(4, 1.0), 2, 2, std::span<const double>(),
                                     std::span<const double>());
         },
         false, "x has 0 values for 2 points: give 2 coordinates or (first, last)"},
        {"missing file", [] { plot::TSurface::File("/nonexistent/heights.txt"); }, true,
         "cannot open /nonexistent/heights.txt: No such file or directory"},
        {"colour", Styled([](plot::TStyle& S) { plot::SetOption(S, "colour", "red"); }), false,
         "colour \"red\" is not known: the colourings are \"height\" and \"none\""},
        {"light", Styled([](plot::TStyle& S) {
             S.Light = plot::TLight{0, 95};
         }),
         false, "light elevation must lie within -90 to 90 degrees"},
        {"lines", Styled([](plot::TStyle& S) { plot::SetOption(S, "lines", "many"); }), false,
         "lines \"many\" is not known: the choices are \"auto\", \"all\" and \"none\""},
        {"fill without hidden lines", Styled([](plot::TStyle& S) {
             // Each setting is valid alone; only the pair is refused, so the check has to see the
             // finished style.
             S.Fill = true;
             S.Hidden = false;
         }),
         false, "a filled surface hides what lies behind it: fill needs hidden lines"},
        {"light text", [] { plot::ParseLight("45"); }, false,
         "light \"45\" is not AZ,EL in numbers"},
        {"view", Styled([](plot::TStyle& S) {
             S.View = plot::TView{0, 91, 15};
         }),
         false, "view elevation must lie within -90 to 90 degrees"},
        {"title", Styled([](plot::TStyle& S) { S.Title = std::string(1001, 'a'); }), false,
         "title has 1001 characters; at most 1000 are allowed"},
        {"size", Styled([](plot::TStyle& S) { S.Width = 0; }), false,
         "picture size 0x800 is out of bounds: each side needs 1 to 32767 pixels"},
        {"view text", [] { plot::ParseView("30"); }, false,
         "view \"30\" is not AZ,EL or AZ,EL,DIST in numbers"},
        {"range text", [] { plot::ParseRange("0:1"); }, false, "range \"0:1\" is not X0:X1,Y0:Y1"},
        {"grid text", [] { plot::ParseGridSize("5x"); }, false, "grid \"5x\" is not N or NxM"},
        {"threads below 0", Styled([](plot::TStyle& S) { S.Threads = -1; }), false,
         "threads must be a number from 1 to 256 (or 0: the library's setting), not -1"},
        {"threads above 256", Styled([](plot::TStyle& S) { S.Threads = 100000; }), false,
         "threads must be a number from 1 to 256 (or 0: the library's setting), not 100000"},
        {"light out of range", [] { plot::ParseLight("1e-400,0"); }, false,
         "light: number out of range: \"1e-400\""},
        {"view out of range", [] { plot::ParseView("0,1e400"); }, false,
         "view: number out of range: \"1e400\""},
        {"no finite height, when drawn",
         [] {
             // -1 - x^2 is never above -1, so the root is NaN at each point. The formula itself
             // parses, and the case goes on to Bytes to reach the drawing.
             plot::TPicture(plot::TSurface::Formula("sqrt(-1 - x^2)"))
                 .Bytes(output::TPictureKind::Svg);
         },
         false, "the surface has no finite height: nothing to draw"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        try {
            C.Call();
            ADD_FAILURE() << "no error";
        } catch (const plot::EInput& Error) {
            // The type of the error counts as well as its text: bad input is EInput, an unreadable
            // file ERead. An exception of another type would leave the loop and end the test.
            EXPECT_FALSE(C.Read) << "EInput for an unreadable file";
            EXPECT_EQ(Error.what(), C.Message);
        } catch (const plot::ERead& Error) {
            EXPECT_TRUE(C.Read) << "ERead for bad input";
            EXPECT_EQ(Error.what(), C.Message);
        }
    }
}

TEST(PictureApi, AFileIsTitledByItsNameAndItsHeaderNamesTheAxes) {
    const testsupport::TTempDir Dir;
    ASSERT_TRUE(Dir.Valid());
    {
        // The inner block closes the stream, so the whole file is on disk before TSurface::File
        // reads it.
        std::ofstream Out(Dir.File("depths.txt"));
        Out << "east north depth\n";
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                Out << x << ' ' << y << ' ' << x * y << '\n';
    }
    const plot::TSurface Surface = plot::TSurface::File(Dir.File("depths.txt"));
    // The title is the bare file name, without the folder.
    EXPECT_EQ(Surface.Title(), "depths.txt");
    const plot::TPicture Picture(Surface);
    EXPECT_EQ(Picture.DocumentName(), "depths.txt");
    TRecordingCanvas Canvas;
    Picture.Draw(Canvas);
    std::vector<std::string> Texts;
    for (const auto& Text : Canvas.Texts)
        Texts.push_back(Text.Text);
    for (const char* Name : {"depths.txt", "east", "north", "depth"})
        EXPECT_NE(std::find(Texts.begin(), Texts.end(), Name), Texts.end()) << Name;
}

// A name from a header is held to the bound of a name the style gives, not dropped unseen;
// where the style names the axis itself, the header's name is not used and may be any length.
TEST(PictureApi, AHeaderNameIsHeldToTheBoundOfTheStylesNames) {
    const testsupport::TTempDir Dir;
    ASSERT_TRUE(Dir.Valid());
    // Writes a 2x2 table whose second column is called North and reads it back. The unnamed stream
    // is destroyed at the end of its statement, which completes the file before it is read; each
    // call overwrites the last file.
    const auto Named = [&](const std::string& North) {
        std::ofstream(Dir.File("long.csv"))
            << "east,\"" << North << "\",depth\n0,0,1\n1,0,2\n0,1,3\n1,1,4\n";
        return plot::TSurface::File(Dir.File("long.csv"));
    };
    // Characters, not bytes: 200 Greek letters are 400 bytes.
    std::string Greek;
    for (int k = 0; k < 200; ++k)
        Greek += "\xce\xb1";
    // Exactly 200 characters, the largest length still taken.
    EXPECT_NO_THROW(plot::TPicture{Named(Greek)});
    try {
        // Reading the file accepts the long name, as the last case below shows; it is the picture
        // without a YLabel that refuses it.
        plot::TPicture{Named(std::string(300, 'n'))};
        ADD_FAILURE() << "a name of 300 characters taken";
    } catch (const plot::EInput& Error) {
        EXPECT_STREQ(
            Error.what(),
            "y name in the header of long.csv has 300 characters; at most 200 are allowed");
    }
    plot::TStyle Style;
    Style.YLabel = "north";
    TRecordingCanvas Canvas;
    plot::TPicture(Named(std::string(300, 'n')), Style).Draw(Canvas);
    EXPECT_TRUE(std::any_of(Canvas.Texts.begin(), Canvas.Texts.end(),
                            [](const auto& Text) { return Text.Text == "north"; }));
}

TEST(PictureApi, WritesTheFileItsBytesAreAndRefusesAnotherEnding) {
    const testsupport::TTempDir Dir;
    ASSERT_TRUE(Dir.Valid());
    plot::TStyle Style;
    Style.Width = 300;
    Style.Height = 200;
    Style.Title = "Saddle";
    const plot::TPicture Picture(plot::TSurface::Formula("x^2 - y^2", {}, {11, 11}), Style);
    // The ending alone tells Write the format, while Bytes is told the kind; the pairs tie the two
    // together.
    for (const auto& [Ending, Kind] :
         {std::pair{"svg", output::TPictureKind::Svg}, std::pair{"png", output::TPictureKind::Png},
          std::pair{"pdf", output::TPictureKind::Pdf}}) {
        const std::string Path = Dir.File(std::string("saddle.") + Ending);
        Picture.Write(Path);
        // Write and Bytes are separate calls, so this also needs output that stays the same from
        // one call to the next.
        EXPECT_EQ(ReadFile(Path), Picture.Bytes(Kind)) << Ending;
    }
    const std::string Svg = Picture.Bytes(output::TPictureKind::Svg);
    // The title must be in the SVG as text, not as drawn outlines.
    EXPECT_NE(Svg.find(">Saddle</text>"), std::string::npos);
    const std::string Png = Picture.Bytes(output::TPictureKind::Png);
    // The checks below read up to byte 24, and substr throws when it starts past the end.
    ASSERT_GE(Png.size(), 24u);
    // A PNG file begins with a byte that is not a letter, so the name starts at index 1.
    EXPECT_EQ(Png.substr(1, 3), "PNG");
    // Width and height follow the 8-byte signature and the 8 bytes of chunk length and type, each
    // as 4 bytes with the highest first: 0x012c is 300 and 0xc8 is 200. The explicit length 8 is
    // needed because the literal starts with a zero byte, which would otherwise end the string.
    EXPECT_EQ(Png.substr(16, 8), std::string("\0\0\x01\x2c\0\0\0\xc8", 8)); // 300 x 200
    EXPECT_THROW(Picture.Write(Dir.File("saddle.txt")), std::invalid_argument);
    // The refusal must come before the file is created, so not even an empty one is left.
    EXPECT_EQ(Dir.Names().count("saddle.txt"), 0u);
}

// A compiled formula keeps its x and y inside: copies of one picture drawn at once from many
// threads must each get the heights of one drawing.
TEST(PictureApi, CopiesOfOneFormulaDrawnOnManyThreadsAtOnceAreEachThePicture) {
    plot::TStyle Style;
    Style.Width = 120;
    Style.Height = 120;
    // 240 x 240 points are 57,600 heights for each sampling, which gives the threads more time to
    // overlap.
    const plot::TPicture Picture(
        plot::TSurface::Formula("sin(5*x) * cos(3*y) + x*y", {}, {240, 240}), Style);
    // The reference is made before any thread starts, so nothing can disturb it.
    const std::string Alone = Picture.Bytes(output::TPictureKind::Svg);
    // Sized once and not resized while the threads run: each holds a reference to its own element,
    // which growing the vector could leave dangling.
    std::vector<std::string> Drawn(4);
    std::vector<std::thread> Threads;
    for (std::size_t k = 0; k < Drawn.size(); ++k)
        Threads.emplace_back([Copy = Picture, &Out = Drawn[k]] {
            for (int Round = 0; Round < 4; ++Round)
                Out = Copy.Bytes(output::TPictureKind::Svg);
        });
    // Joined before Drawn is read, since the threads write to it until they end; destroying a
    // thread that is still joinable would also terminate the program.
    for (std::thread& T : Threads)
        T.join();
    // Comparing inside EXPECT_TRUE keeps two whole SVG texts out of the failure message.
    for (const std::string& One : Drawn)
        EXPECT_TRUE(One == Alone);
}

} // namespace
