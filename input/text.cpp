#include "input/text.h"

#include "wireplot/kernel/utf8.h"

#include <algorithm>
#include <charconv>

namespace wireplot::input::detail {

// The characters before byte Position of Text: what a user counts, whatever the encoding's
// bytes. A byte that begins no character counts as one.
std::size_t CharactersBefore(std::string_view Text, std::size_t Position) {
    std::size_t Count = 0;
    for (std::size_t At = 0; At < Position && At < Text.size(); ++Count)
        At += std::max<std::size_t>(kernel::Utf8Size(Text, At), 1);
    return Count;
}

// User text inside a message: one line, printable, not too long. Characters are shown as
// they are; control characters, backslashes and bytes that are no UTF-8 as \xNN.
std::string Shown(std::string_view Text, std::size_t Limit) {
    return kernel::EscapedText(Text, true, Limit);
}

std::string Quoted(std::string_view Text, std::size_t Limit) {
    return '"' + Shown(Text, Limit) + '"';
}

// A whole token as a double, locale independent; a leading '+' is allowed.
std::from_chars_result ParseDouble(std::string_view Token, double& Value) {
    const char* First = Token.data();
    const char* Last = First + Token.size();
    if (First != Last && *First == '+') ++First;
    return std::from_chars(First, Last, Value);
}

bool ParseWholeDouble(std::string_view Token, double& Value) {
    const auto [End, Error] = ParseDouble(Token, Value);
    return Error == std::errc() && End == Token.data() + Token.size();
}

bool ParseWholeInt(std::string_view Token, int& Value) {
    if (Token.empty() || Token[0] < '0' || Token[0] > '9') return false;
    const char* Last = Token.data() + Token.size();
    const auto [End, Error] = std::from_chars(Token.data(), Last, Value);
    return Error == std::errc() && End == Last;
}

std::string ShortestNumber(double Value) {
    char Digits[32];
    const auto [End, Error] = std::to_chars(Digits, Digits + sizeof Digits, Value);
    return Error == std::errc() ? std::string(Digits, End) : std::string("?");
}

} // namespace wireplot::input::detail
