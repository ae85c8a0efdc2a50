#include "output/svg.h"

#include "output/file.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace output {

namespace {

// Lines are the bulk of a picture: each is formatted into a buffer of its own and appended
// once, not piece by piece.
char* Put(char* At, std::string_view Text) {
    return std::copy(Text.begin(), Text.end(), At);
}

char* Put(char* At, long long Value) {
    return std::to_chars(At, At + 20, Value).ptr;
}

// "#rrggbb"
char* PutColour(char* At, kernel::TColor Color) {
    static constexpr char Hex[] = "0123456789abcdef";
    const kernel::TRgb Rgb = kernel::RgbOf(Color);
    *At++ = '#';
    for (const unsigned Channel : {Rgb.R, Rgb.G, Rgb.B}) {
        *At++ = Hex[Channel >> 4];
        *At++ = Hex[Channel & 15];
    }
    return At;
}

void Append(std::string& Out, long long Value) {
    char Digits[24];
    Out.append(Digits, Put(Digits, Value));
}

} // namespace

TSvgCanvas::TSvgCanvas(int Width, int Height) : Width_(Width), Height_(Height) {}

TSvgCanvas::TSvgCanvas(int Width, int Height, TSafeFile& File)
    : Width_(Width), Height_(Height), File_(&File) {
    Body_.reserve(SpillSize + 256);
    File.Write(Head());
}

void TSvgCanvas::SpillNow() {
    File_->Write(Body_);
    Body_.clear();
}

void TSvgCanvas::Finish() {
    Body_ += "</g>\n</svg>\n";
    SpillNow();
}

void TSvgCanvas::MoveTo(int X, int Y) {
    PenX_ = X;
    PenY_ = Y;
}

void TSvgCanvas::LineTo(int X, int Y) {
    char Line[160];
    char* At = Put(Line, "<line x1=\"");
    At = Put(At, PenX_);
    At = Put(At, "\" y1=\"");
    At = Put(At, PenY_);
    At = Put(At, "\" x2=\"");
    At = Put(At, X);
    At = Put(At, "\" y2=\"");
    At = Put(At, Y);
    At = Put(At, "\" stroke=\"");
    At = PutColour(At, Pen.Color);
    At = Put(At, "\"/>\n");
    Body_.append(Line, At);
    PenX_ = X;
    PenY_ = Y;
    Spill();
}

void TSvgCanvas::FillRect(const kernel::TRect& R) {
    Body_ += "<rect x=\"";
    Append(Body_, R.Left);
    Body_ += "\" y=\"";
    Append(Body_, R.Top);
    Body_ += "\" width=\"";
    Append(Body_, static_cast<long long>(R.Right) - R.Left);
    Body_ += "\" height=\"";
    Append(Body_, static_cast<long long>(R.Bottom) - R.Top);
    Body_ += "\" fill=\"";
    char Colour[8];
    Body_.append(Colour, PutColour(Colour, Brush.Color));
    Body_ += "\" stroke=\"none\"/>\n";
    Spill();
}

std::string TSvgCanvas::Head() const {
    std::string Out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    Append(Out, Width_);
    Out += "\" height=\"";
    Append(Out, Height_);
    Out += "\" viewBox=\"0 0 ";
    Append(Out, Width_);
    Out += ' ';
    Append(Out, Height_);
    Out += "\">\n"
           "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
           "<g transform=\"translate(0.5 0.5)\" stroke-width=\"1\" "
           "stroke-linecap=\"square\" fill=\"none\">\n";
    return Out;
}

std::string TSvgCanvas::Document() const {
    std::string Out = Head();
    Out.reserve(Out.size() + Body_.size() + 20);
    Out += Body_;
    Out += "</g>\n</svg>\n";
    return Out;
}

} // namespace output
