// PNG files hold the raster's pixels exactly, in a palette of the raster's colours or, past
// 256 colours, as RGB.
#include "output_test_util.h"
#include "tests/support/temp_dir.h"
#include "wireplot/output/png.h"

#include <gtest/gtest.h>

using namespace wireplot;

namespace {

using outputtest::ReadPng;

// Sizes are checked first because the loops take their bounds from the image and use them to index
// the raster. A failed ASSERT leaves only this helper, so the calling test goes on.
void ExpectPixelsOf(const output::TRasterCanvas& Raster, const std::string& Path) {
    const outputtest::TRgbImage Image = ReadPng(Path);
    ASSERT_EQ(Image.Width, Raster.Width());
    ASSERT_EQ(Image.Height, Raster.Height());
    for (int y = 0; y < Image.Height; ++y)
        for (int x = 0; x < Image.Width; ++x)
            ASSERT_EQ(Image.At(x, y), Raster.Pixel(x, y)) << x << ", " << y;
}

TEST(Png, HoldsEveryPixelOfBothScenesAsAPalettePicture) {
    testsupport::TTempDir Dir;
    for (const outputtest::TScene& Scene : outputtest::Scenes()) {
        SCOPED_TRACE(Scene.Name);
        output::TRasterCanvas Raster(Scene.Width, Scene.Height);
        Scene.Draw(Raster);
        const std::string Path = Dir.File("scene.png");
        output::TSafeFile File(Path);
        output::WritePng(Raster, File);
        // Committed before the checks, which open the file again by its path.
        File.Commit();
        ExpectPixelsOf(Raster, Path);
        const std::string Bytes = testsupport::ReadAll(Path);
        // An 8-byte signature and the header chunk's 8-byte length and type put width at 16,
        // height at 20, bit depth at 24 and colour type at 25.
        ASSERT_GT(Bytes.size(), 26u);
        EXPECT_EQ(Bytes[25], 3) << "colour type: palette";
    }
}

TEST(Png, UsesTheFewestBitsAPixelThatHoldThePalette) {
    struct TCase {
        int Colours, Bits;
    };
    // The counts sit on both sides of each limit: 2, 4 and 16 colours.
    const TCase Cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {256, 8}};
    testsupport::TTempDir Dir;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Colours);
        output::TRasterCanvas Raster(37, 5); // rows that do not end on a whole byte
        // Starts at 1 because the white background already holds a palette entry: 255 pens make
        // 256 colours.
        for (int i = 1; i < C.Colours; ++i) {
            Raster.Pen.Color = 0x000101u * i;
            // From i = 185 the start lies below the picture, but the end on row 4 is inside, so
            // the colour still lands.
            Raster.MoveTo(i % 37, i / 37);
            Raster.LineTo(36 - i % 37, 4);
        }
        const std::string Path = Dir.File("palette.png");
        output::TSafeFile File(Path);
        output::WritePng(Raster, File);
        File.Commit();
        EXPECT_EQ(Raster.Palette().size(), std::size_t(C.Colours));
        EXPECT_EQ(testsupport::ReadAll(Path)[24], C.Bits);
        ExpectPixelsOf(Raster, Path);
    }
}

TEST(Png, APictureOfMoreThan256ColoursIsAnRgbPictureOfTheSamePixels) {
    testsupport::TTempDir Dir;
    output::TRasterCanvas Raster(40, 30);
    for (int i = 0; i < 400; ++i) {
        // The low 16 bits are 515 * i modulo 65536; 515 is odd, so all 400 colours differ. The
        // mask drops the carry past 24 bits.
        Raster.Pen.Color = (0x010203u * static_cast<unsigned>(i) + 0x100000u * (i % 7)) & 0xFFFFFF;
        Raster.MoveTo(i % 40, i / 40);
        Raster.LineTo(39 - i % 40, 29);
    }
    ASSERT_FALSE(Raster.Indexed());
    const std::string Path = Dir.File("colours.png");
    output::TSafeFile File(Path);
    output::WritePng(Raster, File);
    File.Commit();
    EXPECT_EQ(testsupport::ReadAll(Path)[25], 2) << "colour type: RGB";
    ExpectPixelsOf(Raster, Path);
}

} // namespace
