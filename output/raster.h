// A white picture of W x H pixels in a palette of up to 256 colours, drawn like the window's
// bitmap: 1-pixel lines with both ends drawn, FillRect without its right and bottom edges.
#pragma once

#include "kernel/canvas.h"

#include <cstdint>
#include <vector>

namespace output {

class TRasterCanvas : public kernel::TCanvas {
public:
    /// Throws std::bad_alloc when the picture does not fit in memory.
    TRasterCanvas(int Width, int Height);

    kernel::TRect ClipRect() const override { return {0, 0, Width_, Height_}; }
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;

    int Width() const { return Width_; }
    int Height() const { return Height_; }
    /// Palette indices, row by row from the top, Width() a row.
    const std::vector<std::uint8_t>& Pixels() const { return Pixels_; }
    /// The colours the indices name; entry 0 is white.
    const std::vector<kernel::TColor>& Palette() const { return Palette_; }
    /// The colour of a pixel inside the picture.
    kernel::TColor Pixel(int X, int Y) const {
        return Palette_[Pixels_[static_cast<std::size_t>(Y) * Width_ + X]];
    }

private:
    /// The palette index of Color, added when new; throws std::length_error past 256.
    std::uint8_t Index(kernel::TColor Color);

    int Width_, Height_;
    std::vector<std::uint8_t> Pixels_;
    std::vector<kernel::TColor> Palette_{kernel::clWhite};
    std::uint8_t LastIndex_ = 0; // of the colour last asked for
    int PenX_ = 0, PenY_ = 0;
};

} // namespace output
