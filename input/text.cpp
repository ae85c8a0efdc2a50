#include "input/text.h"

#include <algorithm>
#include <charconv>

namespace scenes::detail {

// How many bytes the UTF-8 character at Text[At] takes; 0 when none begins there.
std::size_t CharacterSize(std::string_view Text, std::size_t At) {
    const auto Byte = [&Text](std::size_t i) { return static_cast<unsigned char>(Text[i]); };
    const unsigned char First = Byte(At);
    std::size_t Size = 0;
    unsigned Value = 0, Least = 0;
    if (First < 0x80) return 1;
    if (First >= 0xC2 && First <= 0xDF) {
        Size = 2;
        Value = First & 0x1Fu;
        Least = 0x80;
    } else if (First >= 0xE0 && First <= 0xEF) {
        Size = 3;
        Value = First & 0x0Fu;
        Least = 0x800;
    } else if (First >= 0xF0 && First <= 0xF4) {
        Size = 4;
        Value = First & 0x07u;
        Least = 0x10000;
    } else {
        return 0;
    }
    if (At + Size > Text.size()) return 0;
    for (std::size_t k = 1; k < Size; ++k) {
        if ((Byte(At + k) & 0xC0) != 0x80) return 0;
        Value = Value << 6 | (Byte(At + k) & 0x3Fu);
    }
    if (Value < Least || Value > 0x10FFFF || (Value >= 0xD800 && Value <= 0xDFFF)) return 0;
    return Size;
}

// The characters before byte Position of Text: what a user counts, whatever the encoding's
// bytes. A byte that begins no character counts as one.
std::size_t CharactersBefore(std::string_view Text, std::size_t Position) {
    std::size_t Count = 0;
    for (std::size_t At = 0; At < Position && At < Text.size(); ++Count)
        At += std::max<std::size_t>(CharacterSize(Text, At), 1);
    return Count;
}

// User text inside a message: one line, printable, not too long. Characters are shown as
// they are; control characters, backslashes and bytes that are no UTF-8 as \xNN.
std::string Shown(std::string_view Text, std::size_t Limit) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string S;
    std::size_t Characters = 0, At = 0;
    for (; At < Text.size() && Characters < Limit; ++Characters) {
        const auto c = static_cast<unsigned char>(Text[At]);
        const std::size_t Size = CharacterSize(Text, At);
        // C1 controls are two bytes that begin with 0xc2 and end below 0xa0.
        const bool Control =
            c < 0x20 || c == 0x7f || c == '\\' ||
            (Size == 2 && c == 0xc2 && static_cast<unsigned char>(Text[At + 1]) < 0xa0);
        if (Size > 0 && !Control) {
            S.append(Text.substr(At, Size));
            At += Size;
        } else {
            S += "\\x";
            S += Hex[c >> 4];
            S += Hex[c & 15];
            ++At;
        }
    }
    if (At < Text.size()) S += "...";
    return S;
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

} // namespace scenes::detail
