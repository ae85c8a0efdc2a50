// What the surface viewer's tests share: the expected picture, the views' colours and a look
// into PDF files through poppler's tools.
#pragma once

#include "crestoma/surfform.h"
#include "platform/bitmap.h"
#include "tests/support/pdf_support.h"
#include "wireplot/kernel/canvas.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>

namespace wireplot::crestomatest {

/// The picture as one DrawSurface leaves it on a fresh 400 x 400 bitmap.
inline const QImage& ExpectedPicture() {
    static const QImage Picture = [] {
        platform::TBitmap Bitmap(400, 400);
        crestoma::DrawSurface(Bitmap.Canvas());
        return Bitmap.Image().copy();
    }();
    return Picture;
}

/// A view: its colour, its quarter in canvas pixels (edges shared with the neighbours
/// included) and where the surface's centre lands.
struct TQuarter {
    kernel::TColor Color;
    int Left, Top, Right, Bottom;
    int CentreX, CentreY;
};

inline constexpr std::array<TQuarter, 4> Quarters = {{
    {kernel::clRed, 200, 0, 399, 199, 300, 99},
    {kernel::clGreen, 0, 0, 200, 199, 100, 99},
    {kernel::clBlue, 0, 199, 200, 399, 100, 299},
    {kernel::clPurple, 200, 199, 399, 399, 300, 299},
}};

/// Qt's RGB for a kernel colour, alpha dropped.
inline QRgb Rgb(kernel::TColor Color) {
    return platform::ToRgb(Color) & 0xFFFFFF;
}

using wireplot::testsupport::PdfInfo;
using wireplot::testsupport::RenderPdf;
using wireplot::testsupport::RunTool;
using wireplot::testsupport::TPdfInfo;

/// Where one colour shows on an image: how many pixels, their bounding box and mean.
struct TColourSpread {
    int Count = 0;
    int Left = 0, Top = 0, Right = -1, Bottom = -1;
    double MeanX = 0, MeanY = 0;
};

inline TColourSpread Spread(const QImage& Image, kernel::TColor Color, QRect Area = {}) {
    if (Area.isNull()) Area = Image.rect();
    TColourSpread S;
    S.Left = Area.right() + 1;
    S.Top = Area.bottom() + 1;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x) {
            if ((Image.pixel(x, y) & 0xFFFFFF) != Rgb(Color)) continue;
            ++S.Count;
            S.Left = std::min(S.Left, x);
            S.Right = std::max(S.Right, x);
            S.Top = std::min(S.Top, y);
            S.Bottom = std::max(S.Bottom, y);
            S.MeanX += x;
            S.MeanY += y;
        }
    if (S.Count > 0) {
        S.MeanX /= S.Count;
        S.MeanY /= S.Count;
    }
    return S;
}

/// Checks a rendered landscape page: each view's colour centred in its quarter of the page,
/// and the top view stretched as wide as the page is.
inline void ExpectFourViewsOnPage(const QImage& Page) {
    ASSERT_FALSE(Page.isNull());
    ASSERT_GT(Page.width(), Page.height()) << "landscape";
    const double W = Page.width(), H = Page.height();
    for (const TQuarter& Q : Quarters) {
        SCOPED_TRACE(testing::Message() << "colour " << std::hex << Q.Color);
        const TColourSpread S = Spread(Page, Q.Color);
        ASSERT_GT(S.Count, 1000);
        // The quarter of the page that the view's quarter of the picture names.
        EXPECT_EQ(S.MeanX > W / 2, Q.CentreX > 200);
        EXPECT_EQ(S.MeanY > H / 2, Q.CentreY > 200);
    }
    const TColourSpread Top = Spread(Page, kernel::clPurple);
    const double Aspect = double(Top.Right - Top.Left) / (Top.Bottom - Top.Top);
    // Square on the square picture; on the page as wide against high as the page itself.
    EXPECT_NEAR(Aspect, W / H, 0.15);
}

} // namespace wireplot::crestomatest
