// The error of a printer, a print service or its library: the lowest of the printing headers,
// so that the CUPS client and the printer job each include it and neither includes the other.
#pragma once

#include <stdexcept>

namespace wireplot::platform {

/// A printer error; its text is meant for the user.
class EPrinter : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace wireplot::platform
