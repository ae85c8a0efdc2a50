#include "output/pdf.h"

#include <zlib.h>

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace output {

namespace {

// Pages larger than this many points on a side are beyond what common readers accept unless
// the page says that its unit is larger than a point.
constexpr double LargestSide = 14400;

void Number(std::string& Out, double Value) {
    char Text[64];
    const auto End = std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::fixed).ptr;
    Out.append(Text, End);
}

void Number(std::string& Out, long long Value) {
    char Text[24];
    Out.append(Text, std::to_chars(Text, Text + sizeof Text, Value).ptr);
}

void Colour(std::string& Out, kernel::TColor Color, const char* Operator) {
    const kernel::TRgb Rgb = kernel::RgbOf(Color);
    for (const std::uint8_t Part : {Rgb.R, Rgb.G, Rgb.B}) {
        Number(Out, Part / 255.0);
        Out += ' ';
    }
    Out += Operator;
    Out += '\n';
}

void Point(std::string& Out, int X, int Y, const char* Operator) {
    Number(Out, static_cast<long long>(X));
    Out += ' ';
    Number(Out, static_cast<long long>(Y));
    Out += ' ';
    Out += Operator;
    Out += '\n';
}

// A literal string: backslash and parentheses escaped, other bytes as they are.
std::string Literal(const std::string& Text) {
    std::string Out = "(";
    for (const char C : Text) {
        if (C == '\\' || C == '(' || C == ')') Out += '\\';
        Out += C;
    }
    return Out + ")";
}

std::string Deflate(const std::string& Data) {
    uLongf Size = compressBound(static_cast<uLong>(Data.size()));
    std::string Out(Size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(Out.data()), &Size,
                  reinterpret_cast<const Bytef*>(Data.data()), static_cast<uLong>(Data.size()),
                  Z_BEST_SPEED) != Z_OK)
        throw std::runtime_error("cannot compress the PDF page");
    Out.resize(Size);
    return Out;
}

} // namespace

TPdfCanvas::TPdfCanvas(int Width, int Height)
    : Width_(Width), Height_(Height), StrokeColour_(Pen.Color) {}

void TPdfCanvas::MoveTo(int X, int Y) {
    PenX_ = X;
    PenY_ = Y;
}

void TPdfCanvas::EndPath() {
    if (InPath_) Content_ += "S\n";
    InPath_ = false;
}

void TPdfCanvas::LineTo(int X, int Y) {
    if (!StrokeSet_ || Pen.Color != StrokeColour_) {
        EndPath();
        StrokeColour_ = Pen.Color;
        StrokeSet_ = true;
        Colour(Content_, StrokeColour_, "RG");
    }
    // A line that starts where the last ended continues its path.
    if (!InPath_ || PathX_ != PenX_ || PathY_ != PenY_) Point(Content_, PenX_, PenY_, "m");
    Point(Content_, X, Y, "l");
    InPath_ = true;
    PathX_ = PenX_ = X;
    PathY_ = PenY_ = Y;
}

void TPdfCanvas::FillRect(const kernel::TRect& R) {
    EndPath();
    Colour(Content_, Brush.Color, "rg");
    // Pixel edges lie half a pixel off the pixel centres that the lines run through.
    Number(Content_, R.Left - 0.5);
    Content_ += ' ';
    Number(Content_, R.Top - 0.5);
    Content_ += ' ';
    Number(Content_, static_cast<long long>(R.Right) - R.Left);
    Content_ += ' ';
    Number(Content_, static_cast<long long>(R.Bottom) - R.Top);
    Content_ += " re f\n";
}

std::string TPdfCanvas::Document(const std::string& Title, const std::string& Creator) const {
    // A pixel is 3/4 of a point (1/96 inch); a page too large for a side of 14,400 points
    // counts in units of two points.
    const double Width = Width_ * 0.75, Height = Height_ * 0.75;
    const int Unit = Width > LargestSide || Height > LargestSide ? 2 : 1;
    const double Scale = 0.75 / Unit;

    std::string Page;
    // White paper, then the lines through pixel centres, y down as on the canvas.
    Page += "1 1 1 rg\n0 0 ";
    Number(Page, Width / Unit);
    Page += ' ';
    Number(Page, Height / Unit);
    Page += " re f\n";
    Number(Page, Scale);
    Page += " 0 0 ";
    Number(Page, -Scale);
    Page += ' ';
    Number(Page, 0.5 * Scale);
    Page += ' ';
    Number(Page, (Height_ - 0.5) * Scale);
    Page += " cm\n1 w 1 J 1 j\n";
    Page += Content_;
    if (InPath_) Page += "S\n";
    const std::string Stream = Deflate(Page);

    std::string Out = Unit > 1 ? "%PDF-1.6\n" : "%PDF-1.4\n";
    Out += "%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> Offsets;
    const auto Object = [&](const std::string& Body) {
        Offsets.push_back(Out.size());
        Number(Out, static_cast<long long>(Offsets.size()));
        Out += " 0 obj\n";
        Out += Body;
        Out += "\nendobj\n";
    };
    Object("<< /Type /Catalog /Pages 2 0 R >>");
    Object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    std::string PageObject = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    Number(PageObject, Width / Unit);
    PageObject += ' ';
    Number(PageObject, Height / Unit);
    PageObject += "]";
    if (Unit > 1) {
        PageObject += " /UserUnit ";
        Number(PageObject, static_cast<long long>(Unit));
    }
    PageObject += " /Resources << >> /Contents 4 0 R >>";
    Object(PageObject);
    std::string Contents = "<< /Length ";
    Number(Contents, static_cast<long long>(Stream.size()));
    Contents += " /Filter /FlateDecode >>\nstream\n";
    Contents += Stream;
    Contents += "\nendstream";
    Object(Contents);
    Object("<< /Title " + Literal(Title) + " /Creator " + Literal(Creator) + " >>");

    const std::size_t Table = Out.size();
    Out += "xref\n0 ";
    Number(Out, static_cast<long long>(Offsets.size() + 1));
    Out += "\n0000000000 65535 f \n";
    for (const std::size_t Offset : Offsets) {
        char Entry[21];
        std::snprintf(Entry, sizeof Entry, "%010zu 00000 n \n", Offset);
        Out += Entry;
    }
    Out += "trailer\n<< /Size ";
    Number(Out, static_cast<long long>(Offsets.size() + 1));
    Out += " /Root 1 0 R /Info 5 0 R >>\nstartxref\n";
    Number(Out, static_cast<long long>(Table));
    Out += "\n%%EOF\n";
    return Out;
}

} // namespace output
