#include "output/svg.h"

#include "output/file.h"

#include <charconv>

namespace output {

namespace {

void Append(std::string& Out, long long Value) {
    char Digits[24];
    const auto End = std::to_chars(Digits, Digits + sizeof Digits, Value).ptr;
    Out.append(Digits, End);
}

// "#rrggbb"
void AppendColour(std::string& Out, kernel::TColor Color) {
    static constexpr char Hex[] = "0123456789abcdef";
    const kernel::TRgb Rgb = kernel::RgbOf(Color);
    const char Text[7] = {'#',
                          Hex[Rgb.R >> 4],
                          Hex[Rgb.R & 15],
                          Hex[Rgb.G >> 4],
                          Hex[Rgb.G & 15],
                          Hex[Rgb.B >> 4],
                          Hex[Rgb.B & 15]};
    Out.append(Text, sizeof Text);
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
    Body_ += "<line x1=\"";
    Append(Body_, PenX_);
    Body_ += "\" y1=\"";
    Append(Body_, PenY_);
    Body_ += "\" x2=\"";
    Append(Body_, X);
    Body_ += "\" y2=\"";
    Append(Body_, Y);
    Body_ += "\" stroke=\"";
    AppendColour(Body_, Pen.Color);
    Body_ += "\"/>\n";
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
    AppendColour(Body_, Brush.Color);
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
