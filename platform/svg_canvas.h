// A canvas that records every line as an SVG <line> in canvas pixels, with its pen colour.
#pragma once

#include "kernel/canvas.h"

#include <QByteArray>

namespace platform {

class TSvgCanvas : public kernel::TCanvas {
public:
    TSvgCanvas(int Width, int Height);
    kernel::TRect ClipRect() const override { return {0, 0, Width_, Height_}; }
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;
    /// The whole document, closed.
    QByteArray Document() const;

private:
    int Width_, Height_;
    int PenX_ = 0, PenY_ = 0;
    QByteArray Body_;
};

} // namespace platform
