#include "wireplot/output/pdf.h"

#include "output/font.h"
#include "wireplot/output/file.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdio>
#include <new>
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

// Helvetica's advance widths in thousandths of an em, for WinAnsi codes 32 to 255, from the
// font's published metrics; 0 marks a code WinAnsi leaves unused.
constexpr std::array<short, 224> HelveticaWidths = {
    278,  278, 355, 556, 556, 889,  667,  191,  333, 333,  389, 584, 278,  333, 278, 278,  // 32
    556,  556, 556, 556, 556, 556,  556,  556,  556, 556,  278, 278, 584,  584, 584, 556,  // 48
    1015, 667, 667, 722, 722, 667,  611,  778,  722, 278,  500, 667, 556,  833, 722, 778,  // 64
    667,  778, 722, 667, 611, 722,  667,  944,  667, 667,  611, 278, 278,  278, 469, 556,  // 80
    333,  556, 556, 500, 556, 556,  278,  556,  556, 222,  222, 500, 222,  833, 556, 556,  // 96
    556,  556, 333, 500, 278, 556,  500,  722,  500, 500,  500, 334, 260,  334, 584, 0,    // 112
    556,  0,   222, 556, 333, 1000, 556,  556,  333, 1000, 667, 333, 1000, 0,   611, 0,    // 128
    0,    222, 222, 333, 333, 350,  556,  1000, 333, 1000, 500, 333, 944,  0,   500, 667,  // 144
    278,  333, 556, 556, 556, 556,  260,  556,  333, 737,  370, 556, 584,  333, 737, 333,  // 160
    400,  584, 333, 333, 333, 556,  537,  278,  333, 333,  365, 556, 834,  834, 834, 611,  // 176
    667,  667, 667, 667, 667, 667,  1000, 722,  667, 667,  667, 667, 278,  278, 278, 278,  // 192
    722,  722, 778, 778, 778, 778,  778,  584,  778, 722,  722, 722, 722,  667, 667, 611,  // 208
    556,  556, 556, 556, 556, 556,  889,  500,  556, 556,  556, 556, 278,  278, 278, 278,  // 224
    556,  556, 556, 556, 556, 556,  556,  584,  611, 556,  556, 556, 556,  500, 556, 500}; // 240

// The box's top and bottom around the baseline, in thousandths of an em (the font's box).
constexpr int HelveticaAscent = 931, HelveticaDescent = 225;

// The WinAnsi code of a character; '?' for what WinAnsi has no code for.
unsigned char WinAnsi(char32_t Code) {
    if ((Code >= 0x20 && Code < 0x7F) || (Code >= 0xA0 && Code <= 0xFF))
        return static_cast<unsigned char>(Code);
    struct TSpecial {
        char32_t Code;
        unsigned char Byte;
    };
    static constexpr TSpecial Specials[] = {
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
        {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A},
        {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92},
        {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
        {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C},
        {0x017E, 0x9E}, {0x0178, 0x9F}, {0x2212, '-'}};
    for (const TSpecial& S : Specials)
        if (S.Code == Code) return S.Byte;
    return '?';
}

// Text as WinAnsi bytes.
std::string Encode(std::string_view Text) {
    std::string Out;
    for (std::size_t At = 0; At < Text.size();)
        Out += static_cast<char>(WinAnsi(NextCodePoint(Text, At)));
    return Out;
}

// Thousandths of an em.
long long WidthOf(const std::string& Encoded) {
    long long Sum = 0;
    for (const char C : Encoded)
        Sum += HelveticaWidths[static_cast<unsigned char>(C) - 32];
    return Sum;
}

// Thousandths of an em at Size pixels, rounded up to whole pixels.
int Pixels(long long Thousandths, int Size) {
    return static_cast<int>(std::min<long long>((Thousandths * Size + 999) / 1000, INT_MAX));
}

} // namespace

std::string PdfTextString(std::string_view Utf8) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string Out = "<FEFF";
    const auto Unit = [&Out](unsigned Value) {
        for (int Shift = 12; Shift >= 0; Shift -= 4)
            Out += Hex[(Value >> Shift) & 15];
    };
    for (std::size_t At = 0; At < Utf8.size();) {
        const char32_t C = NextCodePoint(Utf8, At);
        if (C < 0x10000) {
            Unit(static_cast<unsigned>(C));
        } else {
            Unit(0xD800 + ((static_cast<unsigned>(C) - 0x10000) >> 10));
            Unit(0xDC00 + ((static_cast<unsigned>(C) - 0x10000) & 0x3FF));
        }
    }
    return Out + ">";
}

// The bytes of a document held in memory.
class TPdfCanvas::TMemory : public TByteSink {
public:
    void Write(std::string_view Bytes) override { Bytes_ += Bytes; }
    std::string Bytes_;
};

TPdfCanvas::TPdfCanvas(int Width, int Height, TPage Page)
    : Width_(Width), Height_(Height), Page_(Page), Memory_(std::make_unique<TMemory>()),
      Sink_(Memory_.get()), StrokeColour_(Pen.Color) {
    Begin();
}

TPdfCanvas::TPdfCanvas(int Width, int Height, TByteSink& Sink, TPage Page)
    : Width_(Width), Height_(Height), Page_(Page), Sink_(&Sink), StrokeColour_(Pen.Color) {
    Begin();
}

TPdfCanvas::~TPdfCanvas() {
    if (Deflater_) deflateEnd(Deflater_.get());
}

void TPdfCanvas::Emit(const std::string& Bytes) {
    Sink_->Write(Bytes);
    Written_ += Bytes.size();
}

void TPdfCanvas::Begin() {
    Deflater_ = std::make_unique<z_stream_s>();
    if (deflateInit(Deflater_.get(), Z_BEST_SPEED) != Z_OK) {
        Deflater_.reset();
        throw std::bad_alloc();
    }
    const double Width = Page_.PaperWidth > 0 ? Page_.PaperWidth : Width_ * Page_.PointsPerPixel;
    const double Height =
        Page_.PaperHeight > 0 ? Page_.PaperHeight : Height_ * Page_.PointsPerPixel;
    // A page too large for a side of 14,400 points counts in units of two points.
    const int Unit = Width > LargestSide || Height > LargestSide ? 2 : 1;
    const double Scale = Page_.PointsPerPixel / Unit;

    std::string Out = Unit > 1 ? "%PDF-1.6\n" : "%PDF-1.4\n";
    Out += "%\xE2\xE3\xCF\xD3\n";
    int Count = 0;
    // The content stream's length is known only at its end: it is an object of its own, after.
    const auto Object = [&](const std::string& Body) {
        Offsets_[Count++] = Written_ + Out.size();
        Number(Out, static_cast<long long>(Count));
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
    // Whether the page uses a font is known only at its end: its resources come after it.
    PageObject += " /Resources 7 0 R /Contents 4 0 R >>";
    Object(PageObject);
    Offsets_[Count++] = Written_ + Out.size();
    Out += "4 0 obj\n<< /Length 6 0 R /Filter /FlateDecode >>\nstream\n";
    Emit(Out);
    StreamStart_ = Written_;

    // White paper, then the lines through pixel centres, y down as on the canvas.
    Content_ += "1 1 1 rg\n0 0 ";
    Number(Content_, Width / Unit);
    Content_ += ' ';
    Number(Content_, Height / Unit);
    Content_ += " re f\n";
    Number(Content_, Scale);
    Content_ += " 0 0 ";
    Number(Content_, -Scale);
    Content_ += ' ';
    Number(Content_, Page_.Left / Unit + 0.5 * Scale);
    Content_ += ' ';
    Number(Content_, (Height - Page_.Top) / Unit - 0.5 * Scale);
    Content_ += " cm\n";
    Number(Content_, Page_.LineWidth);
    Content_ += " w 1 J 1 j\n";
}

void TPdfCanvas::Compress(bool Last) {
    z_stream_s& Z = *Deflater_;
    Z.next_in = reinterpret_cast<Bytef*>(Content_.data());
    Z.avail_in = static_cast<uInt>(Content_.size());
    std::string Out(SpillSize, '\0');
    for (;;) {
        Z.next_out = reinterpret_cast<Bytef*>(Out.data());
        Z.avail_out = static_cast<uInt>(Out.size());
        const int Status = deflate(&Z, Last ? Z_FINISH : Z_NO_FLUSH);
        if (Status == Z_STREAM_ERROR) throw std::runtime_error("cannot compress the PDF page");
        const std::size_t Made = Out.size() - Z.avail_out;
        if (Made > 0) {
            Sink_->Write(Out.data(), Made);
            Written_ += Made;
        }
        if (Last ? Status == Z_STREAM_END : Z.avail_in == 0 && Z.avail_out != 0) break;
    }
    Content_.clear();
}

void TPdfCanvas::MoveTo(int X, int Y) {
    PenX_ = X;
    PenY_ = Y;
}

void TPdfCanvas::EndPath() {
    if (InPath_) Content_ += "S\n";
    InPath_ = false;
    PathPoints_ = 0;
}

void TPdfCanvas::LineTo(int X, int Y) {
    if (!StrokeSet_ || Pen.Color != StrokeColour_) {
        EndPath();
        StrokeColour_ = Pen.Color;
        StrokeSet_ = true;
        Colour(Content_, StrokeColour_, "RG");
    }
    // A line that starts where the last ended continues its path.
    if (InPath_ && PathPoints_ >= MaxPathPoints) EndPath();
    if (!InPath_ || PathX_ != PenX_ || PathY_ != PenY_) {
        Point(Content_, PenX_, PenY_, "m");
        ++PathPoints_;
    }
    Point(Content_, X, Y, "l");
    ++PathPoints_;
    InPath_ = true;
    PathX_ = PenX_ = X;
    PathY_ = PenY_ = Y;
    Spill();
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
    FillColour_ = Brush.Color;
    FillSet_ = true;
    Spill();
}

void TPdfCanvas::FillColour(kernel::TColor Color) {
    if (FillSet_ && FillColour_ == Color) return;
    FillColour_ = Color;
    FillSet_ = true;
    Colour(Content_, Color, "rg");
}

kernel::TTextSize TPdfCanvas::TextExtent(std::string_view Text, int Size) const {
    if (Size < 1 || Text.empty()) return {};
    Size = std::min(Size, MaxTextSize);
    return {Pixels(WidthOf(Encode(Text)), Size),
            Pixels(HelveticaAscent, Size) + Pixels(HelveticaDescent, Size)};
}

void TPdfCanvas::TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) {
    const kernel::TTextSize Extent = TextExtent(Text, Size);
    if (Extent.Width == 0) return;
    Size = std::min(Size, MaxTextSize);
    const kernel::TRect Box = kernel::TextBox(X, Y, Extent, Anchor);
    EndPath();
    Content_ += "BT\n/F1 ";
    Number(Content_, static_cast<long long>(Size));
    // The page's y runs down: the text matrix turns the glyphs upright again. Its origin is
    // the box's left edge on the baseline, half a pixel off the pixel centres.
    Content_ += " Tf\n1 0 0 -1 ";
    Number(Content_, Box.Left - 0.5);
    Content_ += ' ';
    Number(Content_, static_cast<double>(Box.Top) + Pixels(HelveticaAscent, Size) - 0.5);
    Content_ += " Tm\n";
    // Text is filled: its colour outlasts ET as any fill colour does.
    FillColour(Pen.Color);
    Content_ += '(';
    for (const char C : Encode(Text)) {
        const unsigned char Byte = static_cast<unsigned char>(C);
        if (C == '\\' || C == '(' || C == ')') {
            Content_ += '\\';
            Content_ += C;
        } else if (Byte < 0x20 || Byte >= 0x7F) {
            char Octal[5];
            std::snprintf(Octal, sizeof Octal, "\\%03o", Byte);
            Content_ += Octal;
        } else {
            Content_ += C;
        }
    }
    Content_ += ") Tj\nET\n";
    UsesFont_ = true;
    Spill();
}

void TPdfCanvas::Polygon(std::span<const kernel::TPoint> Points) {
    if (Points.size() < 3) return;
    EndPath();
    FillColour(Brush.Color);
    for (std::size_t i = 0; i < Points.size(); ++i) {
        Number(Content_, Points[i].X - 0.5);
        Content_ += ' ';
        Number(Content_, Points[i].Y - 0.5);
        Content_ += i == 0 ? " m\n" : " l\n";
    }
    Content_ += "h f\n";
    Spill();
}

void TPdfCanvas::Finish(const std::string& Title, const std::string& Creator) {
    if (Finished_) throw std::logic_error("the PDF page is finished already");
    EndPath();
    Compress(true);
    Finished_ = true;
    const std::size_t Length = Written_ - StreamStart_;

    std::string Out = "\nendstream\nendobj\n";
    const auto Object = [&](int Number_, const std::string& Body) {
        Offsets_[Number_ - 1] = Written_ + Out.size();
        Number(Out, static_cast<long long>(Number_));
        Out += " 0 obj\n";
        Out += Body;
        Out += "\nendobj\n";
    };
    Object(5, "<< /Title " + PdfTextString(Title) + " /Creator " + PdfTextString(Creator) + " >>");
    std::string LengthText;
    Number(LengthText, static_cast<long long>(Length));
    Object(6, LengthText);
    Object(7, UsesFont_ ? "<< /Font << /F1 8 0 R >> >>" : "<< >>");
    if (UsesFont_)
        Object(8, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
                  ">>");

    const std::size_t Table = Written_ + Out.size();
    const int Objects = UsesFont_ ? 8 : 7;
    Out += "xref\n0 ";
    Number(Out, static_cast<long long>(Objects) + 1);
    Out += "\n0000000000 65535 f \n";
    for (int k = 0; k < Objects; ++k) {
        char Entry[21];
        std::snprintf(Entry, sizeof Entry, "%010zu 00000 n \n", Offsets_[k]);
        Out += Entry;
    }
    Out += "trailer\n<< /Size ";
    Number(Out, static_cast<long long>(Objects) + 1);
    Out += " /Root 1 0 R /Info 5 0 R >>\nstartxref\n";
    Number(Out, static_cast<long long>(Table));
    Out += "\n%%EOF\n";
    Emit(Out);
}

std::string TPdfCanvas::Document(const std::string& Title, const std::string& Creator) {
    if (!Memory_) throw std::logic_error("the PDF page went to a file");
    if (!Finished_) Finish(Title, Creator);
    return Memory_->Bytes_;
}

} // namespace output
