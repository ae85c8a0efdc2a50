// The message pump: lets the window handle what is pending from inside a handler.
#pragma once

namespace wireplot::platform {

/// Handles every pending event of the program, then returns.
void ProcessMessages();

} // namespace wireplot::platform
