// A canvas that records every line as an SVG <line> in canvas pixels, with its pen colour.
#pragma once

#include "kernel/canvas.h"

#include <string>

namespace output {

class TSvgCanvas : public kernel::TCanvas {
public:
    TSvgCanvas(int Width, int Height);
    kernel::TRect ClipRect() const override { return {0, 0, Width_, Height_}; }
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;
    /// The whole document, closed: a white page, then every line and fill in drawing order.
    std::string Document() const;

private:
    int Width_, Height_;
    int PenX_ = 0, PenY_ = 0;
    std::string Body_;
};

} // namespace output
