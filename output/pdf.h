// A canvas that records its lines as a one-page PDF document of vector lines.
//
// The page is written directly rather than through a PDF library: a page of straight lines in
// a few colours needs five objects, one content stream and a cross-reference table, which is
// less code than adapting a general library, and it loads nothing beyond zlib.
#pragma once

#include "kernel/canvas.h"

#include <string>

namespace output {

class TPdfCanvas : public kernel::TCanvas {
public:
    /// A page of Width x Height pixels of 1/96 inch, white.
    TPdfCanvas(int Width, int Height);
    kernel::TRect ClipRect() const override { return {0, 0, Width_, Height_}; }
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;
    /// The whole document; Title and Creator go into its information dictionary.
    std::string Document(const std::string& Title, const std::string& Creator) const;

private:
    void EndPath();

    int Width_, Height_;
    int PenX_ = 0, PenY_ = 0;
    std::string Content_;
    // The path under construction: its colour and where it ends.
    bool InPath_ = false;
    int PathX_ = 0, PathY_ = 0;
    kernel::TColor StrokeColour_;
    bool StrokeSet_ = false;
};

} // namespace output
