// A canvas that keeps its calls, compactly, to be played onto another canvas later: how a view
// drawn on a thread of its own reaches the real canvas in its place in the drawing order.
#pragma once

#include "wireplot/kernel/figure.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wireplot::scenes {

class TRecordedCanvas final : public kernel::TFigureCanvas {
public:
    /// A canvas of the clip rectangle Clip and the TextScale of the one it will be played onto,
    /// which what is drawn measures by.
    explicit TRecordedCanvas(kernel::TRect Clip, double TextScale = 1.0)
        : Clip_(Clip), TextScale_(TextScale) {}
    /// The same, recording into Buffer's memory (what Release gave back): a recording of a
    /// large view holds many megabytes, which fresh memory would first have to fault in.
    TRecordedCanvas(kernel::TRect Clip, double TextScale, std::vector<std::int8_t> Buffer)
        : Clip_(Clip), TextScale_(TextScale), Bytes_(std::move(Buffer)) {
        Bytes_.clear();
    }

    kernel::TRect ClipRect() const override { return Clip_; }
    double TextScale() const override { return TextScale_; }
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;
    void TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) override;
    /// Measures nothing: what a recording holds is laid out before, on the real canvas, whose
    /// font a thread of its own could not share.
    kernel::TTextSize TextExtent(std::string_view, int) const override { return {}; }
    void Polygon(std::span<const kernel::TPoint> Points) override;
    void BeginGroup(std::string_view Name) override;
    void EndGroup() override;
    /// A mark in the recording where the drawing's caller is to be told of a finished line.
    void MarkLineDone();
    /// Gives Canvas every call in order, with the pen and brush colours in force at each, and
    /// runs LineDone at each mark. Canvas's pen and brush are left as this canvas's were.
    template <class TLineDone> void PlayOnto(kernel::TFigureCanvas& Canvas, TLineDone&& LineDone);
    /// Bytes held.
    std::size_t Size() const { return Bytes_.size(); }
    /// The recording's memory, for another recording; this one is left empty.
    std::vector<std::int8_t> Release() {
        std::vector<std::int8_t> Buffer = std::move(Bytes_);
        Bytes_.clear();
        Texts_.clear();
        return Buffer;
    }

private:
    enum TCode : std::uint8_t {
        SetPen,
        MoveCall,
        LineCall,
        Step,
        FillCall,
        PenColour,
        BrushColour,
        Done,
        TextCall,
        PolygonCall,
        BeginGroupCall,
        EndGroupCall
    };
    void Escape(TCode Code);
    void Int(std::int64_t V);
    void Flush();
    std::int64_t ReadInt(std::size_t& At) const;
    /// Where a playing has got to.
    struct TPlace {
        std::size_t At = 0, Texts = 0; // the next byte and the next text
        std::int64_t PenX = 0, PenY = 0;
        std::vector<kernel::TPoint> Corners; // a polygon's, read back
    };
    /// Plays until a mark (true) or the end (false).
    bool PlayPart(kernel::TFigureCanvas& Canvas, TPlace& Place) const;

    kernel::TRect Clip_;
    double TextScale_ = 1.0;
    // Steps of up to 127 pixels from the pen, a byte each for x and y, are a MoveTo to the pen
    // and a LineTo; everything else follows an escape byte.
    std::vector<std::int8_t> Bytes_;
    bool Pending_ = false; // a MoveTo not yet written: it may be the start of a line
    int PendingX_ = 0, PendingY_ = 0;
    std::int64_t PenX_ = 0, PenY_ = 0; // the canvas pen as recorded so far
    kernel::TColor PenColor_ = kernel::clBlack, BrushColor_ = kernel::clWhite;
    bool PenSet_ = false, BrushSet_ = false; // whether the colours were written yet
    std::vector<std::string> Texts_;         // the texts and groups' names, in call order
    void PenColourNow();
    void BrushColourNow();
};

template <class TLineDone>
void TRecordedCanvas::PlayOnto(kernel::TFigureCanvas& Canvas, TLineDone&& LineDone) {
    Flush();
    TPlace Place;
    while (PlayPart(Canvas, Place))
        LineDone();
    Canvas.Pen = kernel::TCanvas::Pen;
    Canvas.Brush = kernel::TCanvas::Brush;
}

} // namespace wireplot::scenes
