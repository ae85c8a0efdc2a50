// How many threads a drawing may use, and the views of a picture drawn on them. The views are
// drawn in order onto the canvas; a view whose turn has not come is drawn apart on a thread of
// its own: on a layer of the canvas's pixels where the canvas has them, else as a recording
// of its calls, and put onto the canvas in its turn. The canvas ends with the same pixels, or
// the same calls in the same order, with any number of threads.
#pragma once

#include "scenes/hooks.h"
#include "wireplot/kernel/figure.h"

#include <cstddef>
#include <functional>

namespace wireplot::scenes {

/// Threads from now on: 1 (the default) draws everything on the calling thread; 0 or less
/// means one a core.
void SetThreads(int Count);
/// The threads in force, at least 1.
int Threads();

/// Grid points up to which a view may be drawn apart as a recording, which holds of the order
/// of its lines. Above this only a canvas with layers, whose memory is of the order of its
/// pixels, has its views drawn on threads, so that a picture's memory stays of the order of
/// its heights.
inline constexpr std::size_t MaxRecordedPoints = std::size_t(1) << 18;

/// Pixels up to which a picture's views may be drawn apart on layers: a layer holds 5 bytes for
/// each pixel in the 64 x 64 tiles it draws in, and a view's hidden-line fills cover its whole
/// quarter of the picture.
inline constexpr long long MaxLayeredPixels = 1LL << 24;

/// Draws one view onto Canvas, a canvas of the real one's size, with a plotter of its own;
/// LineDone after each of its mesh lines. Only lines, rectangles and polygons: the view's text
/// goes in its TViewDone. It may run on any thread, so it must read only what no other view
/// writes.
using TViewDrawing =
    std::function<void(std::size_t View, kernel::TFigureCanvas& Canvas, const THook& LineDone)>;
/// What runs on the calling thread once a view is on the canvas (its labels, say).
using TViewDone = std::function<void(std::size_t View)>;

/// Draws views 0 to Count - 1 of a grid of Points points onto Canvas in order, Done after
/// each: with Threads() of 1 exactly as the loop Draw(k, Canvas, LineDone), Done(k) would.
/// With more, views whose turn has not come are drawn apart, by up to Threads() - 1 threads
/// and by the calling thread while it would otherwise wait:
/// - where LineDone watches lines grow, as recordings played line by line, LineDone running on
///   the calling thread where each line ended; above MaxRecordedPoints, on layers, each view
///   appearing whole and LineDone running once it is on;
/// - otherwise on layers where the canvas has them, else as recordings.
/// Layers are kept to pictures of up to MaxLayeredPixels pixels, recordings to grids of up to
/// MaxRecordedPoints points; beyond both the views are drawn on the calling thread alone.
/// Waiting runs every WaitingEveryMs or so while the calling thread waits for a view or draws
/// one apart (let pending work run). A failure of any view, or of a hook, is thrown here
/// after every thread has stopped.
void DrawViews(kernel::TFigureCanvas& Canvas, std::size_t Count, std::size_t Points,
               const TViewDrawing& Draw, const TViewDone& Done = {}, const THook& LineDone = {},
               const THook& Waiting = {});
/// How often Waiting runs while a view is awaited: well within the fifth of a second a
/// window may take to answer.
inline constexpr int WaitingEveryMs = 20;

} // namespace wireplot::scenes
