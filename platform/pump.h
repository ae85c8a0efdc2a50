// The message pump: lets the window handle what is pending from inside a handler.
#pragma once

namespace platform {

/// Handles every pending event of the program, then returns.
void ProcessMessages();

} // namespace platform
