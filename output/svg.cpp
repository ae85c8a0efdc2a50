#include "wireplot/output/svg.h"

#include "output/font.h"
#include "wireplot/output/file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace wireplot::output {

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

// Thousandths: Value / 1000 written with no more digits than it needs, as "85", "2.5".
void AppendThousandths(std::string& Out, long long Value) {
    if (Value < 0) Out += '-';
    const unsigned long long Magnitude =
        Value < 0 ? 0ULL - static_cast<unsigned long long>(Value) : Value;
    char Digits[24];
    Out.append(Digits, std::to_chars(Digits, Digits + sizeof Digits, Magnitude / 1000).ptr);
    unsigned long long Rest = Magnitude % 1000;
    if (Rest == 0) return;
    Out += '.';
    for (unsigned long long Unit = 100; Rest > 0; Unit /= 10) {
        Out += char('0' + Rest / Unit);
        Rest %= Unit;
    }
}

// Halves of a pixel: Twice / 2, as "-3.5", "4" or "0.5".
void AppendHalves(std::string& Out, long long Twice) {
    if (Twice < 0) Out += '-';
    const unsigned long long Magnitude =
        Twice < 0 ? 0ULL - static_cast<unsigned long long>(Twice) : Twice;
    char Digits[24];
    Out.append(Digits, std::to_chars(Digits, Digits + sizeof Digits, Magnitude / 2).ptr);
    if (Magnitude % 2) Out += ".5";
}

// Text as XML character data or attribute value: markup escaped, and what XML cannot hold
// (malformed UTF-8, control characters, U+FFFE and U+FFFF) replaced.
void AppendEscaped(std::string& Out, std::string_view Text) {
    for (std::size_t At = 0; At < Text.size();) {
        const std::size_t From = At;
        const char32_t Code = NextCodePoint(Text, At);
        switch (Code) {
        case '&':
            Out += "&amp;";
            break;
        case '<':
            Out += "&lt;";
            break;
        case '>':
            Out += "&gt;";
            break;
        case '"':
            Out += "&quot;";
            break;
        case '\'':
            Out += "&apos;";
            break;
        default:
            if (Code < 0x20 || Code == 0x7F || (Code >= 0xFFFD && Code <= 0xFFFF))
                Out += "\xEF\xBF\xBD";
            else
                Out.append(Text.substr(From, At - From));
        }
    }
}

} // namespace

TSvgCanvas::TSvgCanvas(int Width, int Height, TSvgPage Page)
    : Width_(Width), Height_(Height), Page_(Page) {}

TSvgCanvas::~TSvgCanvas() = default;

TSvgCanvas::TSvgCanvas(int Width, int Height, TSafeFile& File, TSvgPage Page)
    : Width_(Width), Height_(Height), Page_(Page), File_(&File) {
    Body_.reserve(SpillSize + 256);
    File.Write(Head());
}

void TSvgCanvas::SpillNow() {
    File_->Write(Body_);
    Body_.clear();
}

void TSvgCanvas::CloseKind() {
    EndRun();
    if (!Kind_.empty()) Body_ += "</g>\n";
    Kind_.clear();
    KindEnded_ = false;
}

void TSvgCanvas::BeginGroup(std::string_view Name) {
    if (KindEnded_ && Name == Kind_) {
        KindEnded_ = false;
        return;
    }
    CloseKind();
    if (Name.empty()) return;
    Body_ += "<g class=\"";
    AppendEscaped(Body_, Name);
    Body_ += "\">\n";
    Kind_ = Name;
}

void TSvgCanvas::EndGroup() {
    KindEnded_ = !Kind_.empty();
}

void TSvgCanvas::Finish() {
    CloseKind();
    Body_ += "</g>\n</svg>\n";
    SpillNow();
}

void TSvgCanvas::MoveTo(int X, int Y) {
    if (InPath_ && (X != PenX_ || Y != PenY_)) {
        Body_ += "\"/>\n";
        InPath_ = false;
    }
    PenX_ = X;
    PenY_ = Y;
}

void TSvgCanvas::EndRun() {
    if (InPath_) Body_ += "\"/>\n";
    if (InGroup_) Body_ += "</g>\n";
    InPath_ = InGroup_ = false;
}

void TSvgCanvas::LineTo(int X, int Y) {
    EndKind();
    char Line[160];
    char* At = Line;
    if (InGroup_ && GroupColor_ != Pen.Color) {
        EndRun();
    }
    if (!InGroup_) {
        At = Put(At, "<g stroke=\"");
        At = PutColour(At, Pen.Color);
        At = Put(At, "\">\n");
        InGroup_ = true;
        GroupColor_ = Pen.Color;
    }
    // A path of a whole mesh line can be long; a bound keeps each element a reasonable size
    // for readers.
    if (InPath_ && PathPoints_ >= MaxPathPoints) {
        At = Put(At, "\"/>\n");
        InPath_ = false;
    }
    // Each step relative to the last: a mesh's steps are a few pixels, a few bytes each. A
    // minus sign separates numbers by itself.
    const auto Number = [&At](long long V, bool First) {
        if (!First && V >= 0) *At++ = ' ';
        At = Put(At, V);
    };
    if (!InPath_) {
        At = Put(At, "<path d=\"M");
        Number(PenX_, true);
        Number(PenY_, false);
        *At++ = 'l';
        Number(static_cast<long long>(X) - PenX_, true);
        InPath_ = true;
        PathPoints_ = 1;
    } else {
        Number(static_cast<long long>(X) - PenX_, false);
    }
    Number(static_cast<long long>(Y) - PenY_, false);
    ++PathPoints_;
    Body_.append(Line, At);
    PenX_ = X;
    PenY_ = Y;
    Spill();
}

void TSvgCanvas::FillRect(const kernel::TRect& R) {
    EndKind();
    EndRun();
    // Pixel edges lie half a pixel off the pixel centres the group's lines run through: a
    // rectangle on them covers whole pixels, and bands side by side meet without a seam.
    Body_ += "<rect x=\"";
    AppendHalves(Body_, 2LL * R.Left - 1);
    Body_ += "\" y=\"";
    AppendHalves(Body_, 2LL * R.Top - 1);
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

TFont& TSvgCanvas::Font() const {
    if (!Font_) Font_ = std::make_unique<TFont>();
    return *Font_;
}

kernel::TTextSize TSvgCanvas::TextExtent(std::string_view Text, int Size) const {
    const TTextLayout Layout = Font().Measure(Text, Size);
    return {Layout.Width, Layout.Height};
}

void TSvgCanvas::TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) {
    const TTextLayout Layout = Font().Measure(Text, Size);
    if (Layout.Width == 0) return;
    EndKind();
    EndRun();
    const kernel::TRect Box = kernel::TextBox(X, Y, {Layout.Width, Layout.Height}, Anchor);
    // The anchor point on the baseline, in the group's coordinates (pixel centres at whole
    // numbers): a reader with another face still starts, centres or ends the text there.
    long long TwiceX = 2 * (static_cast<long long>(Box.Left) + Layout.Origin);
    const char* TextAnchor = "start";
    if (Anchor.Horizontal == kernel::THorizontalAnchor::Centre) {
        TwiceX += Layout.Advance;
        TextAnchor = "middle";
    } else if (Anchor.Horizontal == kernel::THorizontalAnchor::Right) {
        TwiceX += 2LL * Layout.Advance;
        TextAnchor = "end";
    }
    Body_ += "<text x=\"";
    AppendHalves(Body_, TwiceX - 1);
    Body_ += "\" y=\"";
    AppendHalves(Body_, 2 * (static_cast<long long>(Box.Top) + Layout.Ascent) - 1);
    Body_ += "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"";
    Append(Body_, std::min(Size, MaxTextSize));
    Body_ += "\" text-anchor=\"";
    Body_ += TextAnchor;
    Body_ += "\" fill=\"";
    char Colour[8];
    Body_.append(Colour, PutColour(Colour, Pen.Color));
    Body_ += "\" stroke=\"none\" xml:space=\"preserve\">";
    AppendEscaped(Body_, Text);
    Body_ += "</text>\n";
    Spill();
}

void TSvgCanvas::Polygon(std::span<const kernel::TPoint> Points) {
    if (Points.size() < 3) return;
    EndKind();
    EndRun();
    Body_ += "<polygon points=\"";
    for (std::size_t i = 0; i < Points.size(); ++i) {
        if (i > 0) Body_ += ' ';
        AppendHalves(Body_, 2LL * Points[i].X - 1);
        Body_ += ',';
        AppendHalves(Body_, 2LL * Points[i].Y - 1);
    }
    Body_ += "\" fill=\"";
    char Colour[8];
    Body_.append(Colour, PutColour(Colour, Brush.Color));
    Body_ += "\" fill-rule=\"nonzero\" stroke=\"none\"/>\n";
    Spill();
}

std::string TSvgCanvas::Head() const {
    std::string Out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    // Millimetres to a thousandth: a micrometre is far below any printer's dot.
    const auto Length = [&](double Mm, int Pixels) {
        if (Mm > 0.0)
            AppendThousandths(Out, std::llround(Mm * 1000.0)), Out += "mm";
        else
            Append(Out, Pixels);
    };
    Length(Page_.WidthMm, Page_.WidthPixels > 0 ? Page_.WidthPixels : Width_);
    Out += "\" height=\"";
    Length(Page_.HeightMm, Page_.HeightPixels > 0 ? Page_.HeightPixels : Height_);
    Out += "\" viewBox=\"0 0 ";
    Append(Out, Width_);
    Out += ' ';
    Append(Out, Height_);
    Out += "\">\n";
    if (Page_.Paper) {
        char Colour[8];
        Out += "<rect width=\"100%\" height=\"100%\" fill=\"";
        Out.append(Colour, PutColour(Colour, *Page_.Paper));
        Out += "\"/>\n";
    }
    Out += "<g transform=\"translate(0.5 0.5)\" stroke-width=\"";
    AppendThousandths(Out, std::llround(Page_.LineWidth * 1000.0));
    Out += "\" stroke-linecap=\"square\" fill=\"none\">\n";
    return Out;
}

std::string TSvgCanvas::Document() const {
    std::string Out = Head();
    Out.reserve(Out.size() + Body_.size() + 20);
    Out += Body_;
    if (InPath_) Out += "\"/>\n";
    if (InGroup_) Out += "</g>\n";
    if (!Kind_.empty()) Out += "</g>\n";
    Out += "</g>\n</svg>\n";
    return Out;
}

} // namespace wireplot::output
