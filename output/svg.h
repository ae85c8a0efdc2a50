// A canvas that records every line as an SVG <line> in canvas pixels, with its pen colour.
#pragma once

#include "kernel/canvas.h"

#include <string>

namespace output {

class TSafeFile;

class TSvgCanvas : public kernel::TCanvas {
public:
    /// A document held in memory, for Document.
    TSvgCanvas(int Width, int Height);
    /// A document written to File as it is drawn, in pieces of bounded size; Finish closes it.
    TSvgCanvas(int Width, int Height, TSafeFile& File);
    kernel::TRect ClipRect() const override { return {0, 0, Width_, Height_}; }
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;
    /// The whole document, closed: a white page, then every line and fill in drawing order.
    std::string Document() const;
    /// Writes the rest of the document to the file given at construction.
    void Finish();

private:
    std::string Head() const;
    // With a file, the body goes out whenever it holds this much.
    void Spill() {
        if (File_ && Body_.size() >= SpillSize) SpillNow();
    }
    void SpillNow();
    static constexpr std::size_t SpillSize = 1 << 16;

    int Width_, Height_;
    int PenX_ = 0, PenY_ = 0;
    std::string Body_;
    TSafeFile* File_ = nullptr;
};

} // namespace output
