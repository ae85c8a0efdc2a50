// Numbers and user text as the readers of input/ take them in and quote them in messages.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace wireplot::input::detail {

inline double GapIfNotFinite(double Z) {
    return std::isfinite(Z) ? Z : std::numeric_limits<double>::quiet_NaN();
}

/// The characters before byte Position of Text: what a user counts, whatever the encoding's
/// bytes. A byte that begins no character counts as one.
std::size_t CharactersBefore(std::string_view Text, std::size_t Position);
/// User text inside a message: one line, printable, at most Limit characters; control
/// characters, backslashes and bytes that are no UTF-8 as \xNN.
std::string Shown(std::string_view Text, std::size_t Limit = 40);
/// Shown in double quotes.
std::string Quoted(std::string_view Text, std::size_t Limit = 40);
/// A whole token as a double, locale independent; a leading '+' is allowed.
std::from_chars_result ParseDouble(std::string_view Token, double& Value);
bool ParseWholeDouble(std::string_view Token, double& Value);
bool ParseWholeInt(std::string_view Token, int& Value);
/// A number as the user would write it, whatever the locale: the shortest form that reads back
/// the same.
std::string ShortestNumber(double Value);

} // namespace wireplot::input::detail
