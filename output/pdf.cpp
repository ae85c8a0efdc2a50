#include "wireplot/output/pdf.h"

#include "output/font.h"
#include "wireplot/output/file.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <vector>

namespace wireplot::output {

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
        // Three decimals tell the 256 levels apart: a reader gets back the level it was.
        char Text[16];
        char* End =
            std::to_chars(Text, Text + sizeof Text, Part / 255.0, std::chars_format::fixed, 3).ptr;
        while (End[-1] == '0')
            --End;
        if (End[-1] == '.') --End;
        Out.append(Text, End);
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

// A code point as UTF-16BE in hexadecimal, without a byte-order mark.
void Utf16Hex(std::string& Out, char32_t C) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    const auto Unit = [&Out](unsigned Value) {
        for (int Shift = 12; Shift >= 0; Shift -= 4)
            Out += Hex[(Value >> Shift) & 15];
    };
    if (C < 0x10000) {
        Unit(static_cast<unsigned>(C));
    } else {
        Unit(0xD800 + ((static_cast<unsigned>(C) - 0x10000) >> 10));
        Unit(0xDC00 + ((static_cast<unsigned>(C) - 0x10000) & 0x3FF));
    }
}

// A text's code points as UTF-16BE in hexadecimal.
void Utf16Hex(std::string& Out, std::string_view Utf8) {
    for (std::size_t At = 0; At < Utf8.size();)
        Utf16Hex(Out, NextCodePoint(Utf8, At));
}

// A glyph index as the two bytes of Identity-H, in hexadecimal.
void GlyphHex(std::string& Out, unsigned Glyph) {
    char Text[8];
    std::snprintf(Text, sizeof Text, "%04X", Glyph & 0xFFFF);
    Out += Text;
}

// A glyph's advance in thousandths of an em, whole, as the page's /W gives it.
long long WidthUnits(const TFont& Font, unsigned Face, unsigned Glyph) {
    const long long Em = std::max(Font.Metrics(Face).UnitsPerEm, 1);
    return (static_cast<long long>(Font.AdvanceUnits(Glyph, Face)) * 1000 + Em / 2) / Em;
}

std::string Deflated(const std::string& Bytes) {
    uLongf Size = compressBound(static_cast<uLong>(Bytes.size()));
    std::string Out(Size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(Out.data()), &Size,
                  reinterpret_cast<const Bytef*>(Bytes.data()), static_cast<uLong>(Bytes.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("cannot compress the PDF's font");
    Out.resize(Size);
    return Out;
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
      Sink_(Memory_.get()), Offsets_(7), StrokeColour_(Pen.Color) {
    Begin();
}

TPdfCanvas::TPdfCanvas(int Width, int Height, TByteSink& Sink, TPage Page)
    : Width_(Width), Height_(Height), Page_(Page), Sink_(&Sink), Offsets_(7),
      StrokeColour_(Pen.Color) {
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

    // The paper, unless the page is left bare, then the lines through pixel centres, y down as
    // on the canvas.
    if (Page_.Paper) {
        Colour(Content_, *Page_.Paper, "rg");
        Content_ += "0 0 ";
        Number(Content_, Width / Unit);
        Content_ += ' ';
        Number(Content_, Height / Unit);
        Content_ += " re f\n";
    }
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

TFont& TPdfCanvas::Font() const {
    if (!Font_) Font_ = std::make_unique<TFont>();
    return *Font_;
}

kernel::TTextSize TPdfCanvas::TextExtent(std::string_view Text, int Size) const {
    const TTextLayout Layout = Font().Measure(Text, Size);
    return {Layout.Width, Layout.Height};
}

void TPdfCanvas::TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) {
    const TTextLayout Layout = Font().Measure(Text, Size);
    if (Layout.Width == 0) return;
    Size = std::min(Size, MaxTextSize);
    const kernel::TRect Box = kernel::TextBox(X, Y, {Layout.Width, Layout.Height}, Anchor);
    EndPath();
    // Each glyph at the whole pixel the raster puts it: the face's advance, then a shift. A
    // glyph of another face ends the array and sets that face's font.
    long long Face = -1;   // of the glyphs in the array being written
    bool InString = false; // within its <...>
    double Expected = 0;   // where the reader's pen stands, in pixels from the start
    Font().Place(Text, Size, [&](TPlacedGlyph G) {
        const double Shift = G.PenX - Expected;
        if (G.Face != Face) {
            if (InString) Content_ += '>';
            Content_ += Face < 0 ? "BT\n" : "] TJ\n";
            Content_ += "/F";
            Number(Content_, static_cast<long long>(G.Face) + 1);
            Content_ += ' ';
            Number(Content_, static_cast<long long>(Size));
            Content_ += " Tf\n";
            if (Face < 0) {
                // The page's y runs down: the text matrix turns the glyphs upright again. Its
                // origin is the pen's start on the baseline, half a pixel off the pixel centres.
                Content_ += "1 0 0 -1 ";
                Number(Content_, static_cast<long long>(Box.Left) + Layout.Origin - 0.5);
                Content_ += ' ';
                Number(Content_, static_cast<double>(Box.Top) + Layout.Ascent - 0.5);
                Content_ += " Tm\n";
                // Text is filled: its colour outlasts ET as any fill colour does.
                FillColour(Pen.Color);
            }
            Content_ += '[';
            InString = false;
        }
        if (Face >= 0 && Shift != 0) {
            if (InString) Content_ += "> ";
            Number(Content_, std::round(-Shift * 1000.0 / Size * 1000.0) / 1000.0);
            Content_ += ' ';
            InString = false;
        }
        Face = G.Face;
        if (!InString) Content_ += '<';
        InString = true;
        // The code of this glyph reading as this text, a new one the first time.
        Key_.assign(1, static_cast<char>(G.Face));
        for (int Shift = 24; Shift >= 0; Shift -= 8)
            Key_ += static_cast<char>((G.Glyph >> Shift) & 0xFF);
        // A reader takes the glyphs of a right-to-left run in the order they are shown and
        // turns them round, and the characters of each glyph with them: those of a ligature
        // right to left are given backwards, so that they come back in the order written.
        if (G.RightToLeft) {
            const std::size_t From = Key_.size();
            for (std::size_t At = 0; At < G.Text.size();) {
                const std::size_t Start = At;
                NextCodePoint(G.Text, At);
                Key_.insert(From, G.Text.substr(Start, At - Start));
            }
        } else {
            Key_ += G.Text;
        }
        auto Known = CodeOf_.find(Key_);
        unsigned Code = 0; // the face's glyph 0, as in every font, once two bytes run out
        if (Known != CodeOf_.end()) {
            Code = Known->second;
        } else {
            if (Codes_.size() <= G.Face) Codes_.resize(G.Face + 1);
            auto& Codes = Codes_[G.Face];
            if (Codes.size() < 0xFFFF) {
                Code = static_cast<unsigned>(Codes.size() + 1);
                CodeOf_.emplace(Key_, Code);
                Codes.push_back({G.Glyph, Key_.substr(5)});
            }
        }
        GlyphHex(Content_, Code);
        Expected = G.PenX + WidthUnits(Font(), G.Face, G.Glyph) * Size / 1000.0;
    });
    if (Face < 0) return;
    if (InString) Content_ += '>';
    Content_ += "] TJ\nET\n";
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
    // Six objects for each face the page uses, from 8 on, in the order of the faces.
    std::vector<unsigned> Used;
    for (unsigned F = 0; F < Codes_.size(); ++F)
        if (!Codes_[F].empty()) Used.push_back(F);
    const auto First = [&](std::size_t k) { return 8 + 6 * static_cast<long long>(k); };
    std::string Resources = "<< ";
    if (!Used.empty()) {
        Resources += "/Font << ";
        for (std::size_t k = 0; k < Used.size(); ++k) {
            Resources += "/F";
            Number(Resources, static_cast<long long>(Used[k]) + 1);
            Resources += ' ';
            Number(Resources, First(k));
            Resources += " 0 R ";
        }
        Resources += ">> ";
    }
    Object(7, Resources + ">>");
    Offsets_.resize(7 + 6 * Used.size());
    for (std::size_t k = 0; k < Used.size(); ++k) {
        const unsigned Face = Used[k];
        const std::vector<TCode>& Codes = Codes_[Face];
        const auto Ref = [&](int Offset) {
            std::string R = " ";
            Number(R, First(k) + Offset);
            return R + " 0 R";
        };
        const TFaceMetrics M = Font().Metrics(Face);
        const auto Units = [&](long long V) { return V * 1000 / std::max(M.UnitsPerEm, 1); };
        std::vector<unsigned> Glyphs;
        Glyphs.reserve(Codes.size());
        for (const TCode& C : Codes)
            Glyphs.push_back(C.Glyph);
        const TFontSubset Subset = Font().Subset(Face, Glyphs);
        // A subset's name starts with six capitals of its own, here from the glyphs it holds.
        std::uint32_t Hash = 2166136261u;
        for (const unsigned Glyph : Glyphs)
            Hash = (Hash ^ Glyph) * 16777619u;
        std::string Name = "/";
        for (int j = 0; j < 6; ++j, Hash /= 26)
            Name += static_cast<char>('A' + Hash % 26);
        Name += '+';
        Name += M.Name;
        const auto At = [&](int Offset) { return static_cast<int>(First(k)) + Offset; };
        Object(At(0), "<< /Type /Font /Subtype /Type0 /BaseFont " + Name +
                          " /Encoding /Identity-H /DescendantFonts [" + Ref(1).substr(1) +
                          "] /ToUnicode" + Ref(4) + " >>");
        std::string Cid = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + Name +
                          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
                          ">> /FontDescriptor" +
                          Ref(2) + " /CIDToGIDMap" + Ref(5) + " /W [1 [";
        for (const TCode& C : Codes) {
            Number(Cid, WidthUnits(Font(), Face, C.Glyph));
            Cid += ' ';
        }
        Cid += "]] >>";
        Object(At(1), Cid);
        std::string Descriptor =
            "<< /Type /FontDescriptor /FontName " + Name + " /Flags 32 /FontBBox [";
        for (const int V : {M.XMin, M.YMin, M.XMax, M.YMax}) {
            Number(Descriptor, Units(V));
            Descriptor += ' ';
        }
        Descriptor += "] /ItalicAngle 0 /Ascent ";
        Number(Descriptor, Units(M.Ascender));
        Descriptor += " /Descent ";
        Number(Descriptor, Units(M.Descender));
        Descriptor += " /CapHeight ";
        Number(Descriptor, Units(M.Ascender));
        Descriptor += " /StemV 80";
        if (!Subset.Bytes.empty()) Descriptor += " /FontFile2" + Ref(3);
        Descriptor += " >>";
        Object(At(2), Descriptor);
        const std::string Packed = Deflated(Subset.Bytes);
        std::string File = "<< /Length ";
        Number(File, static_cast<long long>(Packed.size()));
        File += " /Length1 ";
        Number(File, static_cast<long long>(Subset.Bytes.size()));
        File += " /Filter /FlateDecode >>\nstream\n" + Packed + "\nendstream";
        Object(At(3), File);
        // What each code reads as, for searching and copying: a cluster's text on its first
        // glyph, nothing on the others.
        std::string Map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> "
                          "def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        for (std::size_t From = 0; From < Codes.size(); From += 100) {
            const std::size_t To = std::min(Codes.size(), From + 100);
            Number(Map, static_cast<long long>(To - From));
            Map += " beginbfchar\n";
            for (std::size_t j = From; j < To; ++j) {
                Map += '<';
                GlyphHex(Map, static_cast<unsigned>(j + 1));
                Map += "> <";
                Utf16Hex(Map, Codes[j].Text);
                Map += ">\n";
            }
            Map += "endbfchar\n";
        }
        Map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
        std::string Unicode = "<< /Length ";
        Number(Unicode, static_cast<long long>(Map.size()));
        Unicode += " >>\nstream\n" + Map + "\nendstream";
        Object(At(4), Unicode);
        // Each code's glyph in the subset, two bytes big-endian, code 0 glyph 0.
        std::string Gids(2, '\0');
        for (std::size_t j = 0; j < Codes.size(); ++j) {
            const unsigned G = Subset.Glyph.empty() ? Codes[j].Glyph : Subset.Glyph[j];
            Gids += static_cast<char>((G >> 8) & 0xFF);
            Gids += static_cast<char>(G & 0xFF);
        }
        std::string GidMap = "<< /Length ";
        Number(GidMap, static_cast<long long>(Gids.size()));
        GidMap += " >>\nstream\n" + Gids + "\nendstream";
        Object(At(5), GidMap);
    }

    const std::size_t Table = Written_ + Out.size();
    const auto Objects = static_cast<long long>(Offsets_.size());
    Out += "xref\n0 ";
    Number(Out, static_cast<long long>(Objects) + 1);
    Out += "\n0000000000 65535 f \n";
    for (long long k = 0; k < Objects; ++k) {
        char Entry[21];
        std::snprintf(Entry, sizeof Entry, "%010zu 00000 n \n", Offsets_[std::size_t(k)]);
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

} // namespace wireplot::output
