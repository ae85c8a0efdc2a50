/*
 * Turns drawing calls into a stream of bytes and reads the stream back as calls on another canvas.
 * A MoveTo is held back until the next call shows whether it starts a line, in which case the two
 * can shrink to a short step; other calls write it out first. Colours are compared when something
 * is drawn and written only on a change. The writers and PlayPart must agree on the order and
 * number of values after each code, since the stream holds no lengths to skip by. Strings lie
 * apart in Texts_ and are matched by order alone.
 */
#include "scenes/recording.h"

namespace wireplot::scenes {

namespace {

// Small stops at -127, so a step's x byte can't have this value, and the first byte of an entry
// tells a step from a code.
constexpr std::int8_t EscapeByte = -128;

bool Small(std::int64_t D) {
    return D >= -127 && D <= 127;
}

} // namespace

void TRecordedCanvas::Escape(TCode Code) {
    Bytes_.push_back(EscapeByte);
    Bytes_.push_back(static_cast<std::int8_t>(Code));
}

// Zigzag, then seven bits a byte, low first.
void TRecordedCanvas::Int(std::int64_t V) {
    // The sign goes to the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3. So 300 becomes 600, written as the bytes 0xD8 0x04; zero still takes one
    // byte.
    std::uint64_t U = (static_cast<std::uint64_t>(V) << 1) ^ static_cast<std::uint64_t>(V >> 63);
    do {
        const std::uint8_t Byte = (U & 0x7F) | (U > 0x7F ? 0x80 : 0);
        Bytes_.push_back(static_cast<std::int8_t>(Byte));
        U >>= 7;
    } while (U);
}

// Undoes Int and leaves At on the byte after the number. It stops only at a byte without the high
// bit, so At must stand where Int began a number. The lowest bit restores the sign: U = 3 gives 1
// ^ -1 = -2.
std::int64_t TRecordedCanvas::ReadInt(std::size_t& At) const {
    std::uint64_t U = 0;
    for (int Shift = 0;; Shift += 7) {
        const auto Byte = static_cast<std::uint8_t>(Bytes_[At++]);
        U |= std::uint64_t(Byte & 0x7F) << Shift;
        if (!(Byte & 0x80)) break;
    }
    return static_cast<std::int64_t>(U >> 1) ^ -static_cast<std::int64_t>(U & 1);
}

void TRecordedCanvas::Flush() {
    if (!Pending_) return;
    Escape(MoveCall);
    Int(PendingX_);
    Int(PendingY_);
    PenX_ = PendingX_, PenY_ = PendingY_;
    Pending_ = false;
}

void TRecordedCanvas::MoveTo(int X, int Y) {
    // Two moves in a row are both kept: the earlier is written before the new one takes its place.
    Flush();
    Pending_ = true;
    PendingX_ = X, PendingY_ = Y;
}

void TRecordedCanvas::LineTo(int X, int Y) {
    PenColourNow();
    if (!Pending_) {
        // With no move held, the playing must give a LineTo alone. A step would add a MoveTo, so
        // the end point is stored whole.
        Escape(LineCall);
        Int(X);
        Int(Y);
    } else {
        // A MoveTo and a LineTo: the pen is silently set first unless it is there already.
        if (PendingX_ != PenX_ || PendingY_ != PenY_) {
            Escape(SetPen);
            Int(PendingX_);
            Int(PendingY_);
            PenX_ = PendingX_, PenY_ = PendingY_;
        }
        Pending_ = false;
        const std::int64_t Dx = X - PenX_, Dy = Y - PenY_;
        if (Small(Dx) && Small(Dy)) {
            Bytes_.push_back(static_cast<std::int8_t>(Dx));
            Bytes_.push_back(static_cast<std::int8_t>(Dy));
        } else {
            Escape(Step);
            Int(X);
            Int(Y);
        }
    }
    PenX_ = X, PenY_ = Y;
}

void TRecordedCanvas::PenColourNow() {
    // PenSet_ forces the first colour out even if it equals PenColor_'s starting value, because
    // the canvas played onto may hold another.
    if (PenSet_ && Pen.Color == PenColor_) return;
    Escape(PenColour);
    Int(Pen.Color);
    PenColor_ = Pen.Color;
    PenSet_ = true;
}

void TRecordedCanvas::BrushColourNow() {
    if (BrushSet_ && Brush.Color == BrushColor_) return;
    Escape(BrushColour);
    Int(Brush.Color);
    BrushColor_ = Brush.Color;
    BrushSet_ = true;
}

void TRecordedCanvas::FillRect(const kernel::TRect& R) {
    Flush();
    BrushColourNow();
    Escape(FillCall);
    for (const int V : {R.Left, R.Top, R.Right, R.Bottom})
        Int(V);
}

void TRecordedCanvas::TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor,
                              int Size) {
    Flush();
    PenColourNow();
    Escape(TextCall);
    Int(X);
    Int(Y);
    Int(static_cast<int>(Anchor.Horizontal));
    Int(static_cast<int>(Anchor.Vertical));
    Int(Size);
    Texts_.emplace_back(Text);
}

void TRecordedCanvas::BeginGroup(std::string_view Name) {
    Flush();
    Escape(BeginGroupCall);
    Texts_.emplace_back(Name);
}

void TRecordedCanvas::EndGroup() {
    Flush();
    Escape(EndGroupCall);
}

void TRecordedCanvas::Polygon(std::span<const kernel::TPoint> Points) {
    Flush();
    BrushColourNow();
    Escape(PolygonCall);
    Int(static_cast<std::int64_t>(Points.size()));
    // Each corner from the last: a cell's corners are a few pixels apart.
    std::int64_t X = 0, Y = 0;
    // The first corner counts from (0, 0): corners (500, 300) and (503, 301) are stored as 500,
    // 300, 3, 1.
    for (const kernel::TPoint& P : Points) {
        Int(P.X - X);
        Int(P.Y - Y);
        X = P.X, Y = P.Y;
    }
}

void TRecordedCanvas::MarkLineDone() {
    Flush();
    Escape(Done);
}

// Place carries the byte position, pen and text index between calls, so after a mark the next call
// goes on right behind it.
bool TRecordedCanvas::PlayPart(kernel::TFigureCanvas& Canvas, TPlace& Place) const {
    std::size_t& At = Place.At;
    std::int64_t &PenX = Place.PenX, &PenY = Place.PenY;
    const std::size_t End = Bytes_.size();
    while (At < End) {
        const std::int8_t First = Bytes_[At++];
        if (First != EscapeByte) {
            Canvas.MoveTo(int(PenX), int(PenY));
            PenX += First;
            PenY += Bytes_[At++];
            Canvas.LineTo(int(PenX), int(PenY));
            continue;
        }
        switch (static_cast<TCode>(Bytes_[At++])) {
        case SetPen:
            // Changes only the pen kept in Place; the step that follows gives the canvas its
            // MoveTo.
            PenX = ReadInt(At);
            PenY = ReadInt(At);
            break;
        case MoveCall:
            PenX = ReadInt(At);
            PenY = ReadInt(At);
            Canvas.MoveTo(int(PenX), int(PenY));
            break;
        case LineCall:
            PenX = ReadInt(At);
            PenY = ReadInt(At);
            Canvas.LineTo(int(PenX), int(PenY));
            break;
        case Step:
            Canvas.MoveTo(int(PenX), int(PenY));
            PenX = ReadInt(At);
            PenY = ReadInt(At);
            Canvas.LineTo(int(PenX), int(PenY));
            break;
        case FillCall: {
            kernel::TRect R{};
            R.Left = int(ReadInt(At));
            R.Top = int(ReadInt(At));
            R.Right = int(ReadInt(At));
            R.Bottom = int(ReadInt(At));
            Canvas.FillRect(R);
            break;
        }
        case PenColour:
            Canvas.Pen.Color = kernel::TColor(ReadInt(At));
            break;
        case BrushColour:
            Canvas.Brush.Color = kernel::TColor(ReadInt(At));
            break;
        case Done:
            return true;
        case TextCall: {
            const int X = int(ReadInt(At)), Y = int(ReadInt(At));
            kernel::TAnchor Anchor;
            Anchor.Horizontal = static_cast<kernel::THorizontalAnchor>(ReadInt(At));
            Anchor.Vertical = static_cast<kernel::TVerticalAnchor>(ReadInt(At));
            const int Size = int(ReadInt(At));
            // Texts and group names share this one index, so both must advance it in the order
            // they were recorded.
            Canvas.TextOut(X, Y, Texts_[Place.Texts++], Anchor, Size);
            break;
        }
        case PolygonCall: {
            Place.Corners.resize(std::size_t(ReadInt(At)));
            std::int64_t X = 0, Y = 0;
            for (kernel::TPoint& P : Place.Corners) {
                X += ReadInt(At);
                Y += ReadInt(At);
                P = {int(X), int(Y)};
            }
            Canvas.Polygon(Place.Corners);
            break;
        }
        case BeginGroupCall:
            Canvas.BeginGroup(Texts_[Place.Texts++]);
            break;
        case EndGroupCall:
            Canvas.EndGroup();
            break;
        }
    }
    return false;
}

} // namespace wireplot::scenes
