// How many threads a drawing may use, and the views of a picture drawn on them: each view after
// the first is recorded on a thread of its own while the calling thread draws, then played onto
// the canvas in its turn. The canvas gets the same calls, in the same order, with any number.
#pragma once

#include "scenes/hooks.h"
#include "wireplot/kernel/figure.h"

#include <cstddef>
#include <functional>

namespace scenes {

/// Threads from now on: 1 (the default) draws everything on the calling thread; 0 or less
/// means one a core.
void SetThreads(int Count);
/// The threads in force, at least 1.
int Threads();

/// Grid points up to which the views of a picture are drawn on threads. A view on a thread is
/// held as a recording, of the order of its lines; above this the views are drawn on the
/// calling thread alone, so that a picture's memory stays of the order of its heights.
inline constexpr std::size_t MaxRecordedPoints = std::size_t(1) << 18;
/// Whether the views of a grid of Points points are drawn on threads.
inline bool ViewsOnThreads(std::size_t Points) {
    return Threads() > 1 && Points <= MaxRecordedPoints;
}

/// Draws one view onto Canvas, a canvas of the real one's clip rectangle, with a plotter of its
/// own; LineDone after each of its mesh lines. It may run on any thread: it must read only what
/// no other view writes.
using TViewDrawing =
    std::function<void(std::size_t View, kernel::TFigureCanvas& Canvas, const THook& LineDone)>;
/// What runs on the calling thread once a view is on the canvas (its labels, say).
using TViewDone = std::function<void(std::size_t View)>;

/// Draws views 0 to Count - 1 onto Canvas in order, Done after each: with Threads() of 1
/// exactly as the loop Draw(k, Canvas, LineDone), Done(k) would; with more, the views after
/// the first are recorded on up to Threads() - 1 threads while the calling thread draws, and
/// played in order, LineDone running on the calling thread where each line ended. While the
/// calling thread waits for a recording, Waiting runs every WaitingEveryMs (let pending work
/// run). A failure of any view, or of a hook, is thrown here after every thread has stopped.
void DrawViews(kernel::TFigureCanvas& Canvas, std::size_t Count, const TViewDrawing& Draw,
               const TViewDone& Done = {}, const THook& LineDone = {}, const THook& Waiting = {});
/// How often Waiting runs while a view is awaited: well within the fifth of a second a
/// window may take to answer.
inline constexpr int WaitingEveryMs = 20;

} // namespace scenes
