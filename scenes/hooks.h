// What a scene hands back to its caller while it draws.
#pragma once

#include <functional>

namespace wireplot::scenes {

/// A call to the caller in the middle of a drawing; an empty hook does nothing.
using THook = std::function<void()>;

inline void Call(const THook& Hook) {
    if (Hook) Hook();
}

} // namespace wireplot::scenes
