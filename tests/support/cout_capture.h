// Collects what is written to std::cout while it lives, so tests can compare it exactly.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace wireplot::testsupport {

class TCoutCapture {
public:
    TCoutCapture() : Old_(std::cout.rdbuf(Buffer_.rdbuf())) {}
    ~TCoutCapture() { std::cout.rdbuf(Old_); }
    TCoutCapture(const TCoutCapture&) = delete;
    TCoutCapture& operator=(const TCoutCapture&) = delete;

    /// Everything written so far.
    std::string Text() const { return Buffer_.str(); }

private:
    std::ostringstream Buffer_;
    std::streambuf* Old_;
};

} // namespace wireplot::testsupport
