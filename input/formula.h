// A formula z = f(x, y) in a small language of its own (muparser underneath).
#pragma once

#include "input/grid.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace wireplot::input {

/// A formula z = f(x, y), compiled once and evaluated at any number of points.
///
/// The language: numbers, the variables x and y, the constants pi, _pi and _e; + - * / and ^
/// (power, right-associative), unary minus, parentheses; comparisons (< <= > >= == !=), && ||
/// and the choice c ? a : b; the functions sin cos tan asin acos atan atan2(y, x) sinh cosh tanh
/// asinh acosh atanh exp log (natural) ln log2 log10 sqrt abs sign rint floor ceil pow(a, b)
/// hypot(a, b) mod(a, b) (remainder with the sign of a), min max sum avg (any number of
/// arguments). Assignments and more than one result are refused.
class TFormula {
public:
    /// Compiles Text; throws TInputError naming the fault and where it is (character 1 is the
    /// first of Text).
    explicit TFormula(std::string_view Text);
    ~TFormula();
    TFormula(TFormula&&) noexcept;
    TFormula& operator=(TFormula&&) noexcept;
    TFormula(const TFormula&) = delete;
    TFormula& operator=(const TFormula&) = delete;

    /// The formula as given.
    const std::string& Text() const;
    /// f(x, y); NaN where the result is undefined or not finite.
    double operator()(double X, double Y) const;
    /// f over a grid of Size points covering Range, one row (one y) at a time, AfterRow called
    /// after each, in order; the calls may come back in here (on any formula) from AfterRow.
    /// With Threads above 1 the rows are shared out to that many threads, each with a formula
    /// of its own; the heights are the same to the bit. Throws TInputError for a size or range
    /// out of bounds.
    THeightGrid Sample(TGridSize Size, TRange Range, const std::function<void()>& AfterRow = {},
                       int Threads = 1) const;

private:
    struct TCompiled;
    std::unique_ptr<TCompiled> Compiled;
};

} // namespace wireplot::input
