// PDF pages: exact size in points, well-formed, and the picture's colours where the PNG has
// them when rendered at 96 dpi; text in the embedded face the raster measures with, and filled
// polygons.
#include "output_test_util.h"
#include "scenes/surface_picture.h"
#include "tests/support/temp_dir.h"
#include "wireplot/output/file.h"
#include "wireplot/output/pdf.h"
#include "wireplot/output/png.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace wireplot;

namespace {

// The faces pdffonts lists in the PDF at Path, and its whole answer: each must be embedded, a
// subset, with a Unicode map (two lines of heading, then one a face).
std::pair<std::size_t, std::string> EmbeddedFaces(const std::string& Path) {
    const auto Fonts = testsupport::RunProcess("/usr/bin/pdffonts", {"pdffonts", Path});
    EXPECT_EQ(Fonts.Code, 0) << Fonts.Err;
    std::size_t Lines = 0;
    for (std::size_t At = Fonts.Out.find('\n', Fonts.Out.find('\n') + 1);
         At != std::string::npos && At + 1 < Fonts.Out.size(); At = Fonts.Out.find('\n', At + 1)) {
        const std::string Line = Fonts.Out.substr(At + 1, Fonts.Out.find('\n', At + 1) - At - 1);
        EXPECT_NE(Line.find("CID TrueType"), std::string::npos) << Line;
        EXPECT_NE(Line.find("yes yes yes"), std::string::npos) << Line;
        ++Lines;
    }
    return {Lines, Fonts.Out};
}

using wireplot::testsupport::RunProcess;

std::string WritePdf(const testsupport::TTempDir& Dir, const outputtest::TScene& Scene, int W,
                     int H, const std::string& Title = "Picture (test)") {
    output::TPdfCanvas Pdf(W, H);
    Scene.Draw(Pdf);
    const std::string Path = Dir.File("page.pdf");
    output::WriteFile(Path, Pdf.Document(Title, "TEST"));
    return Path;
}

// A field of pdfinfo's report, e.g. "Pages", without the spaces around it.
std::string Field(const std::string& Path, const std::string& Name) {
    // Appended rather than prepended: GCC 12's -Wrestrict misreads a string inserted at the front.
    std::string Info = "\n";
    Info += RunProcess("/usr/bin/pdfinfo", {"pdfinfo", Path}).Out;
    const auto At = Info.find("\n" + Name + ":");
    if (At == std::string::npos) return {};
    const auto From = Info.find_first_not_of(' ', At + Name.size() + 2);
    return Info.substr(From, Info.find('\n', From) - From);
}

TEST(Pdf, PageIsThePicturesSizeInPointsAndPassesQpdf) {
    testsupport::TTempDir Dir;
    struct TCase {
        int W, H;
        const char* Size;
    };
    const TCase Cases[] = {
        {1000, 617, "750 x 462.75"}, {360, 360, "270 x 270"}, {1, 3, "0.75 x 2.25"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Size);
        const std::string Path = WritePdf(Dir, outputtest::Scenes()[0], C.W, C.H);
        EXPECT_EQ(Field(Path, "Page size"), C.Size + std::string(" pts"));
        const auto Check = RunProcess("/usr/bin/qpdf", {"qpdf", "--check", Path});
        EXPECT_EQ(Check.Code, 0) << Check.Out << Check.Err;
        EXPECT_EQ(Field(Path, "Title"), "Picture (test)");
        EXPECT_EQ(Field(Path, "Creator"), "TEST");
        EXPECT_EQ(Field(Path, "Pages"), "1");
    }
}

// Titles are text strings a reader shows as they were given, in any script; bytes that are
// not UTF-8 (a Latin-1 file name) show as the replacement character.
TEST(Pdf, TitlesInAnyScriptReadBackAsGiven) {
    testsupport::TTempDir Dir;
    const std::pair<std::string, std::string> Cases[] = {
        {"Picture (test)", "Picture (test)"},
        {"h\xc3\xb6he.txt", "h\xc3\xb6he.txt"},
        {"z = sin(x) \xe2\x80\x93 \\ (\xce\xb1)", "z = sin(x) \xe2\x80\x93 \\ (\xce\xb1)"},
        {"\xf0\x9f\x8c\x8a wave", "\xf0\x9f\x8c\x8a wave"},
        {"lat\xe9.txt", "lat\xef\xbf\xbd.txt"},
    };
    for (const auto& [Title, Shown] : Cases) {
        SCOPED_TRACE(Title);
        const std::string Path = WritePdf(Dir, outputtest::Scenes()[0], 40, 30, Title);
        EXPECT_EQ(Field(Path, "Title"), Shown);
        const auto Check = RunProcess("/usr/bin/qpdf", {"qpdf", "--check", Path});
        EXPECT_EQ(Check.Code, 0) << Check.Out << Check.Err;
    }
}

// Drawn straight into a file, the page is the same document as one held in memory.
TEST(Pdf, APageWrittenAsItIsDrawnIsTheSameAsOneHeldInMemory) {
    testsupport::TTempDir Dir;
    const outputtest::TScene& Scene = outputtest::Scenes()[1];
    output::TPdfCanvas Held(Scene.Width, Scene.Height);
    Scene.Draw(Held);
    // Many lines, so that the stream is deflated in many pieces.
    for (int k = 0; k < 40000; ++k) {
        Held.Pen.Color = kernel::TColor(k % 7);
        Held.MoveTo(k % Scene.Width, 0);
        Held.LineTo(Scene.Width - 1 - k % Scene.Width, Scene.Height - 1);
    }
    const std::string Path = Dir.File("streamed.pdf");
    {
        output::TSafeFile File(Path);
        output::TPdfCanvas Streamed(Scene.Width, Scene.Height, File);
        Scene.Draw(Streamed);
        for (int k = 0; k < 40000; ++k) {
            Streamed.Pen.Color = kernel::TColor(k % 7);
            Streamed.MoveTo(k % Scene.Width, 0);
            Streamed.LineTo(Scene.Width - 1 - k % Scene.Width, Scene.Height - 1);
        }
        Streamed.Finish("Streamed", "TEST");
        File.Commit();
    }
    EXPECT_EQ(testsupport::ReadAll(Path), Held.Document("Streamed", "TEST"));
    const auto Check = RunProcess("/usr/bin/qpdf", {"qpdf", "--check", Path});
    EXPECT_EQ(Check.Code, 0) << Check.Out << Check.Err;
    EXPECT_NE(Check.Out.find("No syntax or stream encoding errors"), std::string::npos)
        << Check.Out;
}

// Readers refuse pages of more than 14,400 points a side unless the page counts in larger units.
TEST(Pdf, PagesOver14400PointsASideCountInUnitsOfTwoPoints) {
    testsupport::TTempDir Dir;
    struct TCase {
        int W, H;
        const char* Box;
        bool Unit;
    };
    const TCase Cases[] = {
        {19200, 100, "/MediaBox [0 0 14400 75]", false},
        {19201, 100, "/MediaBox [0 0 7200.375 37.5] /UserUnit 2", true},
        {100, 32767, "/MediaBox [0 0 37.5 12287.625] /UserUnit 2", true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Box);
        const std::string Path = WritePdf(Dir, outputtest::Scenes()[1], C.W, C.H);
        const std::string Bytes = testsupport::ReadAll(Path);
        EXPECT_NE(Bytes.find(C.Box), std::string::npos);
        EXPECT_EQ(Bytes.find("/UserUnit") != std::string::npos, C.Unit);
        EXPECT_EQ(Bytes.rfind(C.Unit ? "%PDF-1.6" : "%PDF-1.4", 0), 0u);
        const auto Check = RunProcess("/usr/bin/qpdf", {"qpdf", "--check", Path});
        EXPECT_EQ(Check.Code, 0) << Check.Out << Check.Err;
    }
}

TEST(Pdf, RenderedAt96DpiShowsEachColourWhereThePngHasIt) {
    testsupport::TTempDir Dir;
    for (const outputtest::TScene& Scene : outputtest::Scenes()) {
        SCOPED_TRACE(Scene.Name);
        output::TRasterCanvas Raster(Scene.Width, Scene.Height);
        Scene.Draw(Raster);
        const std::string Path = WritePdf(Dir, Scene, Scene.Width, Scene.Height);
        const outputtest::TRgbImage Page = outputtest::RenderPdf(Path, 96);
        ASSERT_EQ(Page.Width, Scene.Width);
        ASSERT_EQ(Page.Height, Scene.Height);
        // Per colour: of the PNG's pixels, how many have the colour on the page at that pixel
        // or a neighbour; and of the page's, how many lie on or next to one of the PNG's.
        // Where lines cross, the renderer's and the raster's rounding decide differently which
        // line's pixel is on top, so the first share is lower.
        std::map<kernel::TColor, std::pair<int, int>> Found, Shown;
        const auto Near = [](const outputtest::TRgbImage& Image, int x, int y, kernel::TColor C,
                             auto&& PixelAt) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int X = x + dx, Y = y + dy;
                    if (X >= 0 && Y >= 0 && X < Image.Width && Y < Image.Height &&
                        PixelAt(X, Y) == C)
                        return true;
                }
            return false;
        };
        const auto OnPage = [&](int X, int Y) { return Page.At(X, Y); };
        const auto InPng = [&](int X, int Y) { return Raster.Pixel(X, Y); };
        for (int y = 0; y < Page.Height; ++y)
            for (int x = 0; x < Page.Width; ++x) {
                if (const kernel::TColor C = Raster.Pixel(x, y); C != kernel::clWhite) {
                    ++Found[C].second;
                    Found[C].first += Near(Page, x, y, C, OnPage);
                }
                if (const kernel::TColor C = Page.At(x, y); C != kernel::clWhite) {
                    ++Shown[C].second;
                    Shown[C].first += Near(Page, x, y, C, InPng);
                }
            }
        EXPECT_GE(Found.size(), 3u);
        for (const auto& [Colour, Count] : Found) {
            SCOPED_TRACE(testing::Message() << "colour " << std::hex << Colour);
            EXPECT_GE(Count.first, Count.second * 80 / 100)
                << Count.first << " of " << Count.second;
        }
        EXPECT_EQ(Shown.size(), Found.size()) << "colours on the page that the PNG does not have";
        for (const auto& [Colour, Count] : Shown) {
            SCOPED_TRACE(testing::Message() << "colour on the page " << std::hex << Colour);
            EXPECT_GE(Count.first, Count.second * 97 / 100)
                << Count.first << " of " << Count.second;
        }
    }
}

// Every output lays text out alike: the PDF measures with the raster's face.
TEST(Pdf, TextMeasuresAsOnTheRaster) {
    output::TPdfCanvas Pdf(100, 100);
    output::TRasterCanvas Raster(100, 100);
    const std::pair<const char*, int> Cases[] = {{"AVA", 100},
                                                 {"iii", 10},
                                                 {"\xE2\x88\x92", 1000},
                                                 {"\xE2\x88\x9E", 1000},
                                                 {"\xCE\xB1\xD0\xB6", 37},
                                                 {"\xE4\xB8\x80", 20},
                                                 {"", 10},
                                                 {"A", 0}};
    for (const auto& [Text, Size] : Cases) {
        SCOPED_TRACE(testing::Message() << Text << " at " << Size);
        EXPECT_EQ(Pdf.TextExtent(Text, Size).Width, Raster.TextExtent(Text, Size).Width);
        EXPECT_EQ(Pdf.TextExtent(Text, Size).Height, Raster.TextExtent(Text, Size).Height);
    }
    EXPECT_GT(Pdf.TextExtent("AVA", 100).Width, 150);
}

// The face goes into the file with the glyphs used, and the text reads back as written, in
// any script the face holds.
TEST(Pdf, TheFaceIsEmbeddedAndTextReadsBack) {
    testsupport::TTempDir Dir;
    output::TPdfCanvas Pdf(400, 100);
    const std::string Texts[] = {"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA"
                                 "\xCE\xAC \xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8"
                                 "\xD0\xB9",
                                 "x = 1.5 \xE2\x88\x92 2"};
    int Y = 10;
    for (const std::string& Text : Texts) {
        Pdf.TextOut(10, Y, Text, {}, 20);
        Y += 40;
    }
    const std::string Path = Dir.File("text.pdf");
    output::WriteFile(Path, Pdf.Document("Text", "TEST"));
    const auto [Lines, Fonts] = EmbeddedFaces(Path);
    EXPECT_EQ(Lines, 1u) << Fonts;
    const auto Text = RunProcess("/usr/bin/pdftotext", {"pdftotext", Path, "-"});
    ASSERT_EQ(Text.Code, 0) << Text.Err;
    for (const std::string& T : Texts)
        EXPECT_NE(Text.Out.find(T), std::string::npos) << Text.Out;
    const auto Check = RunProcess("/usr/bin/qpdf", {"qpdf", "--check", Path});
    EXPECT_EQ(Check.Code, 0) << Check.Out << Check.Err;
}

// Texts on a page of their own, one a line, 30 pixels apart at 20 pixels to the em.
std::string WriteTexts(const testsupport::TTempDir& Dir, const std::vector<std::string>& Texts,
                       int Width = 400) {
    output::TPdfCanvas Pdf(Width, 30 * static_cast<int>(Texts.size()) + 20);
    int Y = 10;
    for (const std::string& Text : Texts) {
        Pdf.TextOut(10, Y, Text, {}, 20);
        Y += 30;
    }
    const std::string Path = Dir.File("texts.pdf");
    output::WriteFile(Path, Pdf.Document("Texts", "TEST"));
    return Path;
}

// Text without its spaces and the marks of embedded directions (U+202A to U+202E), which
// pdftotext puts by a layout of its own.
std::string Letters(std::string_view Text) {
    std::string Out;
    for (std::size_t At = 0; At < Text.size(); ++At) {
        if (Text[At] == ' ') continue;
        if (Text.substr(At, 2) == "\xE2\x80" && At + 2 < Text.size() &&
            static_cast<unsigned char>(Text[At + 2]) >= 0xAA &&
            static_cast<unsigned char>(Text[At + 2]) <= 0xAE) {
            At += 2;
            continue;
        }
        Out += Text[At];
    }
    return Out;
}

// The page's text as pdftotext reads it, a line each, empty lines dropped, as Letters.
std::vector<std::string> ReadLines(const std::string& Path) {
    const auto Text = RunProcess("/usr/bin/pdftotext", {"pdftotext", Path, "-"});
    EXPECT_EQ(Text.Code, 0) << Text.Err;
    std::vector<std::string> Lines;
    for (std::size_t At = 0; At < Text.Out.size();) {
        const std::size_t End = std::min(Text.Out.find_first_of("\n\f", At), Text.Out.size());
        if (End > At) Lines.push_back(Letters(Text.Out.substr(At, End - At)));
        At = End + 1;
    }
    return Lines;
}

// Each glyph reads back as its whole cluster, a base with its marks or the letters of a
// ligature, though the same glyph stands elsewhere for one character; what the main face
// lacks reads back as written, whether a fallback face draws it or not.
TEST(Pdf, TextReadsBackWholeWithItsMarksLigaturesAndOtherScripts) {
    testsupport::TTempDir Dir;
    const std::vector<std::string> Texts = {
        "cafe\xCC\x81",            // e, combining acute: one glyph, precomposed
        "caf\xC3\xA9",             // the same glyph for U+00E9
        "A\xCC\x8A ring",          // A, combining ring
        "\xC3\x85 ring",           // the same glyph for U+00C5
        "x\xCC\x8A\xCC\x81 marks", // marks the face sets on their base: three glyphs
        "\xD9\x84\xD8\xA7",        // lam, alef: one ligature
        "\xD8\xA8\xD9\x8E\xD8\xA8 \xD9\x84\xD8\xA7", // beh, fatha, beh; lam-alef
        "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",      // Latin, then Hebrew
        "\xE6\xBC\xA2\xE5\xAD\x97",                  // Han
        "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87", // Devanagari
        "x = \xE6\xBC\xA2 + 1",    // Latin around Han
        "\xF0\x9F\x9A\x80 rocket", // a symbol beyond the first plane
        "\xF4\x8F\xBF\xBD end",    // a code point no face has
    };
    const std::string Path = WriteTexts(Dir, Texts);
    const std::vector<std::string> Lines = ReadLines(Path);
    ASSERT_EQ(Lines.size(), Texts.size()) << testing::PrintToString(Lines);
    for (std::size_t k = 0; k < Texts.size(); ++k)
        EXPECT_EQ(Lines[k], Letters(Texts[k])) << k;
    const auto Check = RunProcess("/usr/bin/qpdf", {"qpdf", "--check", Path});
    EXPECT_EQ(Check.Code, 0) << Check.Out << Check.Err;
}

// The pixels inked (dark) in A that B inks too, at the same pixel or one beside it, and all
// of them, within Box.
std::pair<int, int> InkAgrees(const outputtest::TRgbImage& A, const output::TRasterCanvas& B,
                              const kernel::TRect& Box) {
    const auto Dark = [](kernel::TColor C) { return kernel::RgbOf(C).G < 128; };
    int Agree = 0, All = 0;
    for (int y = Box.Top; y < Box.Bottom; ++y)
        for (int x = Box.Left; x < Box.Right; ++x) {
            if (!Dark(A.At(x, y))) continue;
            ++All;
            bool Found = false;
            for (int dy = -1; dy <= 1 && !Found; ++dy)
                for (int dx = -1; dx <= 1 && !Found; ++dx)
                    Found = Dark(B.Pixel(x + dx, y + dy));
            Agree += Found;
        }
    return {Agree, All};
}

// What the main face lacks is drawn from faces fontconfig finds, each embedded as a subset of
// its own, each glyph the one the raster draws where the raster draws it; so is Latin text.
TEST(Pdf, EveryFaceIsEmbeddedAndItsGlyphsRenderAsOnTheRaster) {
    testsupport::TTempDir Dir;
    const std::string Texts[] = {
        "AVA Wg \xC3\xA9 (x)",
        "\xE6\xBC\xA2\xE5\xAD\x97 \xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4",
        "z \xD9\x84\xD8\xA7 \xD7\x90\xD7\x91"};
    output::TPdfCanvas Pdf(320, 150);
    output::TRasterCanvas Raster(320, 150);
    Pdf.Pen.Color = Raster.Pen.Color = kernel::clBlack;
    for (std::size_t k = 0; k < std::size(Texts); ++k) {
        Pdf.TextOut(10, 10 + 45 * static_cast<int>(k), Texts[k], {}, 32);
        Raster.TextOut(10, 10 + 45 * static_cast<int>(k), Texts[k], {}, 32);
    }
    const std::string Path = Dir.File("faces.pdf");
    output::WriteFile(Path, Pdf.Document("Faces", "TEST"));
    const auto Check = RunProcess("/usr/bin/qpdf", {"qpdf", "--check", Path});
    EXPECT_EQ(Check.Code, 0) << Check.Out << Check.Err;
    // DejaVu Sans, and one face each for Han and Devanagari (fonts-droid-fallback and
    // fonts-lohit-deva, or others that fontconfig prefers): each embedded, a subset, mapped.
    const auto [Lines, Fonts] = EmbeddedFaces(Path);
    EXPECT_EQ(Lines, 3u) << Fonts << "(are fonts-droid-fallback and fonts-lohit-deva there?)";
    const outputtest::TRgbImage Image = outputtest::RenderPdf(Path, 96);
    ASSERT_EQ(Image.Width, 320);
    for (std::size_t k = 0; k < std::size(Texts); ++k) {
        SCOPED_TRACE(Texts[k]);
        const kernel::TRect Box{1, 2 + 45 * static_cast<int>(k), 319,
                                50 + 45 * static_cast<int>(k)};
        const auto [Agree, All] = InkAgrees(Image, Raster, Box);
        EXPECT_GT(All, 300);
        EXPECT_GE(Agree, All * 95 / 100) << Agree << " of " << All;
    }
}

// The embedded face holds the glyphs the page shows and glyph 0, nothing more: a page of a
// few letters carries a few kilobytes of font, not the whole face.
TEST(Pdf, TheEmbeddedFaceHoldsOnlyTheGlyphsShown) {
    testsupport::TTempDir Dir;
    const std::string Path = WriteTexts(Dir, {"AVA", "VAV"});
    const auto Expand =
        RunProcess("/usr/bin/qpdf", {"qpdf", "--show-object=11", "--filtered-stream-data", Path});
    ASSERT_EQ(Expand.Code, 0) << Expand.Err;
    const std::string& Face = Expand.Out;
    ASSERT_GT(Face.size(), 12u);
    const auto U16 = [&](std::size_t At) {
        return At + 2 <= Face.size() ? static_cast<unsigned char>(Face[At]) << 8 |
                                           static_cast<unsigned char>(Face[At + 1])
                                     : -1;
    };
    // The table directory names maxp; its glyph count is A, V and glyph 0.
    int Glyphs = -1;
    for (int k = 0; k < U16(4); ++k) {
        const std::size_t Entry = 12 + 16 * std::size_t(k);
        if (Face.compare(Entry, 4, "maxp") != 0) continue;
        const std::size_t At = std::size_t(U16(Entry + 8)) << 16 | std::size_t(U16(Entry + 10));
        Glyphs = U16(At + 4);
    }
    EXPECT_EQ(Glyphs, 3);
    EXPECT_LT(Face.size(), 3000u);
}

TEST(Pdf, TextAndPolygonsAreOperatorsOfThePageAndRenderWhereTheRasterHasThem) {
    testsupport::TTempDir Dir;
    output::TPdfCanvas Pdf(120, 80);
    output::TRasterCanvas Raster(120, 80);
    const kernel::TPoint Square[] = {{10, 10}, {50, 10}, {50, 30}, {10, 30}};
    for (kernel::TFigureCanvas* Canvas : {static_cast<kernel::TFigureCanvas*>(&Pdf),
                                          static_cast<kernel::TFigureCanvas*>(&Raster)}) {
        Canvas->Brush.Color = kernel::clBlue;
        Canvas->Polygon(Square);
    }
    Pdf.Pen.Color = kernel::clBlack;
    const std::string Text = "(a)\\ \xC3\xA9\xE2\x82\xAC";
    const kernel::TAnchor Anchor{kernel::THorizontalAnchor::Left, kernel::TVerticalAnchor::Top};
    Pdf.TextOut(10, 50, Text, Anchor, 16);
    const kernel::TRect Box = kernel::TextBox(10, 50, Pdf.TextExtent(Text, 16), Anchor);
    const std::string Path = Dir.File("figure.pdf"), Plain = Dir.File("plain.pdf");
    output::WriteFile(Path, Pdf.Document("Figure", "TEST"));

    const auto Check = RunProcess("/usr/bin/qpdf", {"qpdf", "--check", Path});
    EXPECT_EQ(Check.Code, 0) << Check.Out << Check.Err;
    const auto Expand = RunProcess("/usr/bin/qpdf", {"qpdf", "--stream-data=uncompress",
                                                     "--object-streams=disable", Path, Plain});
    ASSERT_EQ(Expand.Code, 0) << Expand.Err;
    const std::string Page = testsupport::ReadAll(Plain);
    for (const char* Part : {"/Subtype /CIDFontType2", "/Encoding /Identity-H", "/FontFile2",
                             "/ToUnicode", "/F1 16 Tf\n1 0 0 -1 ", "] TJ\nET", "0 0 0 rg",
                             "0 0 1 rg\n9.5 9.5 m\n49.5 9.5 l\n"
                             "49.5 29.5 l\n9.5 29.5 l\nh f\n"})
        EXPECT_NE(Page.find(Part), std::string::npos) << Part << "\n" << Page;

    const outputtest::TRgbImage Image = outputtest::RenderPdf(Path, 96);
    ASSERT_EQ(Image.Width, 120);
    int Dark = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            const kernel::TColor Pixel = Image.At(x, y);
            if (y < 40) {
                ASSERT_EQ(Pixel, Raster.Pixel(x, y)) << x << ", " << y;
                continue;
            }
            const bool InBox = x >= Box.Left && x < Box.Right && y >= Box.Top && y < Box.Bottom;
            const bool IsDark = kernel::RgbOf(Pixel).G < 128;
            ASSERT_TRUE(InBox || !IsDark) << x << ", " << y;
            Dark += IsDark;
        }
    EXPECT_GT(Dark, 40);
}

} // namespace

namespace {

// A reader strokes each path whole: a long run of lines is cut into paths of a bounded size,
// each new one starting where the last ended.
TEST(Pdf, ALongRunOfLinesIsCutIntoPathsOfBoundedSize) {
    testsupport::TTempDir Dir;
    output::TPdfCanvas Pdf(200, 200);
    Pdf.MoveTo(0, 0);
    for (int k = 1; k <= 1000; ++k)
        Pdf.LineTo(k % 200, (k * 7) % 200);
    const std::string Path = Dir.File("run.pdf"), Plain = Dir.File("plain.pdf");
    output::WriteFile(Path, Pdf.Document("Run", "TEST"));
    ASSERT_EQ(RunProcess("/usr/bin/qpdf", {"qpdf", "--stream-data=uncompress", Path, Plain}).Code,
              0);
    const std::string Page = testsupport::ReadAll(Plain);
    int Paths = 0, Points = 0, Longest = 0, Lines = 0;
    for (std::size_t At = 0; (At = Page.find('\n', At)) != std::string::npos; ++At) {
        const std::size_t End = Page.find('\n', At + 1);
        const std::string Line = Page.substr(At + 1, End - At - 1);
        if (Line.ends_with(" m") || Line.ends_with(" l")) ++Points;
        if (Line.ends_with(" l")) ++Lines;
        if (Line == "S") {
            ++Paths;
            Longest = std::max(Longest, Points);
            Points = 0;
        }
    }
    EXPECT_EQ(Lines, 1000);
    EXPECT_GE(Paths, 4);
    EXPECT_LE(Longest, 256);
}

} // namespace

// A filled surface of a fine grid on a PDF page holds what the page can show, and rendered it
// has the PNG's colours.
TEST(Pdf, AFilledSurfaceOfAFineGridHoldsWhatIsSeenAndRendersAsThePng) {
    input::THeightGrid Grid = outputtest::SineGrid(600);
    const scenes::TSurfaceBox Box = scenes::FitIntoBuiltInBox(Grid);
    const scenes::TSurfaceStyle Style =
        scenes::ResolveSurfaceStyle({}, true, "z = sin(3*x)*cos(2*y)");
    output::TPdfCanvas Pdf(700, 700);
    output::TRasterCanvas Raster(700, 700);
    scenes::DrawSurfacePicture(Pdf, Grid, Box, Style);
    scenes::DrawSurfacePicture(Raster, Grid, Box, Style);
    const std::string Document = Pdf.Document("fill", "test");
    EXPECT_LE(Document.size(), 3u << 20);
    testsupport::TTempDir Dir;
    const std::string Path = Dir.File("fill.pdf"), Png = Dir.File("fill.png");
    output::WriteFile(Path, Document);
    output::WriteFile(Png, output::PngBytes(Raster));
    const outputtest::TRgbImage Page = outputtest::RenderPdf(Path, 96),
                                FromPng = outputtest::ReadPng(Png);
    ASSERT_EQ(Page.Width, 700);
    ASSERT_EQ(FromPng.Width, 700);
    for (const auto& [One, Other] : {std::pair{&Page, &FromPng}, std::pair{&FromPng, &Page}}) {
        const auto [Agree, All] = outputtest::ColoursAgree(*One, *Other, 16);
        ASSERT_GT(All, 60000);
        EXPECT_GE(Agree * 100, All * 95) << Agree << " of " << All;
    }
}
