// The C library's locale set, while it lives, to one that writes a decimal comma (German), as a
// desktop program's locale is once its toolkit starts; the old one back at the end. Valid()
// tells whether the machine has that locale at all (tools/install-deps generates it).
#pragma once

#include <clocale>
#include <string>

namespace wireplot::testsupport {

/// The name the tests use for a decimal-comma locale, also for the programs they run.
inline constexpr const char* CommaLocaleName = "de_DE.UTF-8";

class TCommaLocale {
public:
    TCommaLocale() {
        const char* Old = std::setlocale(LC_ALL, nullptr);
        Old_ = Old ? Old : "C";
        Valid_ = std::setlocale(LC_ALL, CommaLocaleName) != nullptr &&
                 std::localeconv()->decimal_point[0] == ',';
    }
    ~TCommaLocale() { std::setlocale(LC_ALL, Old_.c_str()); }
    TCommaLocale(const TCommaLocale&) = delete;
    TCommaLocale& operator=(const TCommaLocale&) = delete;

    bool Valid() const { return Valid_; }

private:
    std::string Old_;
    bool Valid_ = false;
};

} // namespace wireplot::testsupport
