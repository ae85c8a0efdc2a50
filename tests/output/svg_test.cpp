// The SVG document: one <line> per canvas line, in the canvas's pixels and pen colours.
#include "output/svg.h"
#include "output_test_util.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The document as the format is defined, written with printf from a recording of the calls.
std::string Expected(const testsupport::TRecordingCanvas& Recording, int W, int H) {
    char Text[400];
    std::snprintf(Text, sizeof Text,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                  "viewBox=\"0 0 %d %d\">\n"
                  "<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\"/>\n"
                  "<g transform=\"translate(0.5 0.5)\" stroke-width=\"1\" "
                  "stroke-linecap=\"square\" fill=\"none\">\n",
                  W, H, W, H);
    std::string Out = Text;
    int PenX = 0, PenY = 0;
    for (const testsupport::TCanvasCall& C : Recording.Calls) {
        const kernel::TColor Colour = C.Color;
        using TKind = testsupport::TCanvasCall::TKind;
        if (C.Kind == TKind::LineTo) {
            std::snprintf(
                Text, sizeof Text,
                "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#%02x%02x%02x\"/>\n", PenX,
                PenY, C.X, C.Y, Colour & 0xFF, (Colour >> 8) & 0xFF, Colour >> 16);
            Out += Text;
        } else if (C.Kind == TKind::FillRect) {
            std::snprintf(Text, sizeof Text,
                          "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" "
                          "fill=\"#%02x%02x%02x\" stroke=\"none\"/>\n",
                          C.Rect.Left, C.Rect.Top, C.Rect.Right - C.Rect.Left,
                          C.Rect.Bottom - C.Rect.Top, Colour & 0xFF, (Colour >> 8) & 0xFF,
                          Colour >> 16);
            Out += Text;
        }
        if (C.Kind != TKind::FillRect) {
            PenX = C.X;
            PenY = C.Y;
        }
    }
    return Out + "</g>\n</svg>\n";
}

TEST(Svg, IsTheDocumentOfEveryLineOfBothScenesByteForByte) {
    for (const outputtest::TScene& Scene : outputtest::Scenes()) {
        SCOPED_TRACE(Scene.Name);
        testsupport::TRecordingCanvas Recording(Scene.Width, Scene.Height);
        output::TSvgCanvas Svg(Scene.Width, Scene.Height);
        Scene.Draw(Recording);
        Scene.Draw(Svg);
        EXPECT_EQ(Svg.Document(), Expected(Recording, Scene.Width, Scene.Height));
    }
}

TEST(Svg, WritesNegativeAndLargeCoordinatesAndFillsAsTheyCame) {
    testsupport::TRecordingCanvas Recording(7, 3);
    output::TSvgCanvas Svg(7, 3);
    for (kernel::TCanvas* Canvas :
         {static_cast<kernel::TCanvas*>(&Recording), static_cast<kernel::TCanvas*>(&Svg)}) {
        Canvas->Pen.Color = 0x0A0B0C;
        Canvas->MoveTo(-2147483647 - 1, 2147483647);
        Canvas->LineTo(-32768, 65535);
        Canvas->Brush.Color = kernel::clFuchsia;
        Canvas->FillRect({-1, -2, 8, 4});
        Canvas->LineTo(0, 0);
    }
    EXPECT_EQ(Svg.Document(), Expected(Recording, 7, 3));
}

} // namespace
