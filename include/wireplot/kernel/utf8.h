// Text from outside, as UTF-8 is read: how long each character is, and the text made one line
// that any terminal shows, whatever bytes it holds. Shared by the readers and the outputs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wireplot::kernel {

/// How many bytes the UTF-8 character at Text[At] takes; 0 when none begins there.
inline std::size_t Utf8Size(std::string_view Text, std::size_t At) {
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
inline std::string EscapedText(std::string_view Text, bool Backslash, std::size_t Limit) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string S;
    std::size_t Characters = 0, At = 0;
    for (; At < Text.size() && Characters < Limit; ++Characters) {
        const auto c = static_cast<unsigned char>(Text[At]);
        const std::size_t Size = Utf8Size(Text, At);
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

} // namespace wireplot::kernel
