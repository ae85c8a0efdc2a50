/*
 * Turns pen movements into SVG text: each line or rectangle is appended to one body, so later
 * shapes lie over earlier ones. A line starts where MoveTo or the previous LineTo left the pen.
 * Document wraps the body without changing it.
 */
#include "platform/svg_canvas.h"

#include <cstdio>

namespace platform {

namespace {

// Red is the low byte: 0x0000FF gives "#ff0000". Eight bytes hold the seven characters and the
// closing zero.
void Colour(char (&Out)[8], kernel::TColor C) {
    std::snprintf(Out, sizeof Out, "#%02x%02x%02x", C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}

} // namespace

TSvgCanvas::TSvgCanvas(int Width, int Height) : Width_(Width), Height_(Height) {}

void TSvgCanvas::MoveTo(int X, int Y) {
    PenX_ = X;
    PenY_ = Y;
}

void TSvgCanvas::LineTo(int X, int Y) {
    char Stroke[8], Line[160];
    Colour(Stroke, Pen.Color);
    std::snprintf(Line, sizeof Line,
                  "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"%s\"/>\n", PenX_, PenY_,
                  X, Y, Stroke);
    Body_ += Line;
    PenX_ = X;
    PenY_ = Y;
}

void TSvgCanvas::FillRect(const kernel::TRect& R) {
    char Fill[8], Rect[160];
    Colour(Fill, Brush.Color);
    std::snprintf(
        Rect, sizeof Rect,
        "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\" stroke=\"none\"/>\n",
        R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, Fill);
    Body_ += Rect;
}

QByteArray TSvgCanvas::Document() const {
    char Head[320];
    // The shift by half a pixel centres a stroke of width 1 on one row of pixels, where it would
    // otherwise straddle two.
    std::snprintf(Head, sizeof Head,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                  "viewBox=\"0 0 %d %d\">\n"
                  "<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\"/>\n"
                  "<g transform=\"translate(0.5 0.5)\" stroke-width=\"1\" "
                  "stroke-linecap=\"square\" fill=\"none\">\n",
                  Width_, Height_, Width_, Height_);
    return QByteArray(Head) + Body_ + "</g>\n</svg>\n";
}

} // namespace platform
