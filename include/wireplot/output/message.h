// Text from outside inside a message: one line on any terminal, whatever bytes it holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace output {

namespace detail {

/// How many bytes the UTF-8 character at Text[At] takes; 0 when none begins there.
inline std::size_t CharacterSize(std::string_view Text, std::size_t At) {
    const auto Byte = [&Text](std::size_t i) { return static_cast<unsigned char>(Text[i]); };
    const unsigned char First = Byte(At);
    std::size_t Size = 0;
    unsigned Value = 0, Least = 0;
    if (First < 0x80) return 1;
    if (First >= 0xC2 && First <= 0xDF) {
        Size = 2, Value = First & 0x1Fu, Least = 0x80;
    } else if (First >= 0xE0 && First <= 0xEF) {
        Size = 3, Value = First & 0x0Fu, Least = 0x800;
    } else if (First >= 0xF0 && First <= 0xF4) {
        Size = 4, Value = First & 0x07u, Least = 0x10000;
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

/// Text with control characters (C0, DEL and C1), bytes that begin no UTF-8 character and,
/// when Backslash, backslashes as \xNN; at most Limit characters, then "...".
inline std::string Escaped(std::string_view Text, bool Backslash, std::size_t Limit) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string S;
    std::size_t Characters = 0, At = 0;
    for (; At < Text.size() && Characters < Limit; ++Characters) {
        const auto c = static_cast<unsigned char>(Text[At]);
        const std::size_t Size = CharacterSize(Text, At);
        // C1 controls are two bytes that begin with 0xc2 and end below 0xa0.
        const bool Control =
            c < 0x20 || c == 0x7f || (Backslash && c == '\\') ||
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

} // namespace detail

/// Text a user gave (a file's name, say) as a message shows it: one line of UTF-8 of at most
/// Limit characters, then "..."; characters as they are; control characters, backslashes and
/// bytes that begin no UTF-8 character as \xNN.
inline std::string ShownText(std::string_view Text, std::size_t Limit = 200) {
    return detail::Escaped(Text, true, Limit);
}

/// A whole message as one line of UTF-8, as a program prints it and Python raises it: control
/// characters and bytes that begin no UTF-8 character as \xNN; backslashes are kept, so that
/// text already shown by ShownText passes unchanged.
inline std::string OneLineMessage(std::string_view Message) {
    return detail::Escaped(Message, false, std::string_view::npos);
}

} // namespace output
