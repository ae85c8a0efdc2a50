// What the sphere pictures should look like, and how to look into PDF files.
#pragma once

#include "tests/support/pdf_support.h"

#include <QDir>
#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <QString>

#include <array>

namespace wireplot::orbtest {

inline constexpr QRgb White = 0xFFFFFFFF;
inline constexpr QRgb Red = 0xFFFF0000;
inline constexpr QRgb Fuchsia = 0xFFFF00FF;
inline constexpr QRgb Blue = 0xFF0000FF;

/// Where the nine views lie on a square picture, in device pixels (y up).
struct TGrid {
    int Max;                   ///< index of the last pixel row and column
    std::array<int, 4> Edges;  ///< the viewport edges 0, 0.33, 0.67 and 1 of Max, rounded
    std::array<int, 3> Centre; ///< the viewport centre of each column (and row)

    /// The view's viewport on the canvas (y down), edges included. Views 0-2 are the bottom
    /// row, 6-8 the top row, each from left to right.
    QRect Cell(int View) const {
        const int Col = View % 3, Row = View / 3;
        return QRect(QPoint(Edges[Col], Max - Edges[Row + 1]),
                     QPoint(Edges[Col + 1], Max - Edges[Row]));
    }
    /// The canvas pixel of the world origin in the view.
    QPoint Origin(int View) const { return {Centre[View % 3], Max - Centre[View / 3]}; }
};

inline constexpr TGrid BigGrid{359, {0, 118, 241, 359}, {59, 180, 300}};
inline constexpr TGrid SmallGrid{223, {0, 74, 149, 223}, {37, 112, 186}};

/// Number of pixels of Colour inside Area.
inline int CountColour(const QImage& Image, QRect Area, QRgb Colour) {
    int Count = 0;
    Area &= Image.rect();
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (Image.pixel(x, y) == Colour) ++Count;
    return Count;
}

/// Bounding box of the pixels inside Area that have one of the two colours.
inline QRect BoundsOf(const QImage& Image, QRect Area, QRgb A, QRgb B) {
    QRect Box;
    Area &= Image.rect();
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (const QRgb P = Image.pixel(x, y); P == A || P == B) Box |= QRect(x, y, 1, 1);
    return Box;
}

using wireplot::testsupport::PdfInfo;
using wireplot::testsupport::RenderPdf;
using wireplot::testsupport::TPdfInfo;

} // namespace wireplot::orbtest
