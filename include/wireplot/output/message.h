// Text from outside inside a message: one line on any terminal, whatever bytes it holds.
#pragma once

#include "wireplot/kernel/utf8.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace wireplot::output {

/// Text a user gave (a file's name, say) as a message shows it: one line of UTF-8 of at most
/// Limit characters, then "..."; characters as they are; control characters, backslashes and
/// bytes that begin no UTF-8 character as \xNN.
inline std::string ShownText(std::string_view Text, std::size_t Limit = 200) {
    return kernel::EscapedText(Text, true, Limit);
}

/// A whole message as one line of UTF-8, as a program prints it and Python raises it: control
/// characters and bytes that begin no UTF-8 character as \xNN; backslashes are kept, so that
/// text already shown by ShownText passes unchanged.
inline std::string OneLineMessage(std::string_view Message) {
    return kernel::EscapedText(Message, false, std::string_view::npos);
}

} // namespace wireplot::output
