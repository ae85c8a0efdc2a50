// Comparisons of kernel records that look only at the parts that carry a meaning.
#pragma once

#include "wireplot/kernel/algebra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <sstream>
#include <vector>

namespace wireplot::kerneltest {

// Turns vectors and matrices into text and compares them, giving gtest results whose failure
// message prints both sides. The three checks test Dim and sizes first, then hand pairs of
// elements to Close until one differs, and build the text just for a failure. Numbers are printed
// with 17 significant digits, enough to tell apart two doubles that differ by one ulp.
inline std::string Show(const kernel::TVector& P) {
    std::ostringstream Out;
    Out.precision(17);
    Out << "Dim " << int{P.Dim} << " (";
    // A Dim other than 3 or 4 shows four components, so an invalid record can still be read and
    // the index stays below 4.
    const int n = P.Dim == 3 || P.Dim == 4 ? P.Dim : 4;
    for (int i = 0; i < n; ++i)
        Out << (i ? ", " : "") << P.V[i];
    return Out.str() + ")";
}

inline std::string Show(const kernel::TMatrix& M) {
    std::ostringstream Out;
    Out.precision(17);
    Out << "Dim " << int{M.Dim};
    const int n = M.Dim == 3 || M.Dim == 4 ? M.Dim : 4;
    for (int i = 0; i < n; ++i) {
        Out << "\n  (";
        for (int j = 0; j < n; ++j)
            Out << (j ? ", " : "") << M.M[i][j];
        Out << ")";
    }
    return Out.str();
}

inline bool Close(double A, double B, double Tolerance) {
    // NaN equals nothing under ==, so it is settled first: two NaNs match, a NaN and a number do
    // not, whatever the tolerance.
    if (std::isnan(A) || std::isnan(B)) return std::isnan(A) && std::isnan(B);
    // Exact comparison cannot go through the subtraction: for equal infinities it gives NaN, and
    // NaN <= 0 is false.
    if (Tolerance == 0) return A == B;
    return std::fabs(A - B) <= Tolerance;
}

/// P has the given Dim and its first Dim components are Expected, within Tolerance (0: exact).
inline testing::AssertionResult IsVector(const kernel::TVector& P, int Dim,
                                         std::initializer_list<double> Expected,
                                         double Tolerance = 0) {
    const std::vector<double> E(Expected);
    // The lengths must agree before the loop, which indexes V by the size of E.
    bool Ok = P.Dim == Dim && E.size() == static_cast<std::size_t>(Dim);
    for (std::size_t i = 0; Ok && i < E.size(); ++i)
        Ok = Close(P.V[i], E[i], Tolerance);
    if (Ok) return testing::AssertionSuccess();
    std::ostringstream Want;
    Want.precision(17);
    Want << "Dim " << Dim << " (";
    for (std::size_t i = 0; i < E.size(); ++i)
        Want << (i ? ", " : "") << E[i];
    return testing::AssertionFailure() << "got " << Show(P) << ", want " << Want.str() << ")";
}

/// M has the given Dim and its rows are Rows (Dim rows of Dim reals), within Tolerance.
inline testing::AssertionResult IsMatrix(const kernel::TMatrix& M, int Dim,
                                         std::initializer_list<std::initializer_list<double>> Rows,
                                         double Tolerance = 0) {
    bool Ok = M.Dim == Dim && Rows.size() == static_cast<std::size_t>(Dim);
    int i = 0;
    for (auto Row = Rows.begin(); Ok && Row != Rows.end(); ++Row, ++i) {
        // Each row's length is checked before its values are read, so a short or long row fails
        // instead of shifting the comparison.
        Ok = Row->size() == static_cast<std::size_t>(Dim);
        int j = 0;
        for (auto Value = Row->begin(); Ok && Value != Row->end(); ++Value, ++j)
            Ok = Close(M.M[i][j], *Value, Tolerance);
    }
    if (Ok) return testing::AssertionSuccess();
    // Laid out as Show does it, so wanted and actual rows line up.
    std::ostringstream Want;
    Want.precision(17);
    Want << "Dim " << Dim;
    for (const auto& Row : Rows) {
        Want << "\n  (";
        int j = 0;
        for (double Value : Row)
            Want << (j++ ? ", " : "") << Value;
        Want << ")";
    }
    return testing::AssertionFailure() << "got " << Show(M) << "\nwant " << Want.str();
}

/// The same Dim and, within it, the same elements to within Tolerance.
inline testing::AssertionResult SameMatrix(const kernel::TMatrix& A, const kernel::TMatrix& B,
                                           double Tolerance = 0) {
    // Two matrices with the same invalid Dim count as different, which also bounds the indices
    // below.
    bool Ok = A.Dim == B.Dim && (A.Dim == 3 || A.Dim == 4);
    for (int i = 0; Ok && i < A.Dim; ++i)
        for (int j = 0; Ok && j < A.Dim; ++j)
            Ok = Close(A.M[i][j], B.M[i][j], Tolerance);
    if (Ok) return testing::AssertionSuccess();
    return testing::AssertionFailure() << Show(A) << "\ndiffers from " << Show(B);
}

} // namespace wireplot::kerneltest
