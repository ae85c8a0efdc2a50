// The plotter: maps world points through a world window and a viewport onto a canvas.
//
// Device coordinates are signed 16-bit pixels with (0, 0) at the bottom-left pixel and y
// upwards; they become canvas pixels (y down) only when a line is drawn. World points that
// map outside the 16-bit range saturate to it, and so do canvas pixels. With clipping on,
// nothing reaches the canvas outside the viewport, whatever the numbers.
#pragma once

#include "wireplot/kernel/algebra.h"
#include "wireplot/kernel/canvas.h"
#include "wireplot/kernel/export.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace wireplot::kernel {

/// Projection kinds of SetProjection: where a space point falls on the window plane.
inline constexpr std::uint8_t kParallelXY = 0;  ///< parallel onto the xy plane: (x, y)
inline constexpr std::uint8_t kParallelXZ = 1;  ///< parallel onto the xz plane: (x, z)
inline constexpr std::uint8_t kParallelYZ = 2;  ///< parallel onto the yz plane: (y, z)
inline constexpr std::uint8_t kPerspective = 3; ///< x/z and y/z from -1 to 1 fill the window

/// Coordinate systems of SetCoordSystem and ToCartesian: how a point's components are read.
inline constexpr std::uint8_t kCartesian = 0; ///< x, y and z as given
inline constexpr std::uint8_t kSpherical = 1; ///< (r, theta, phi) in space, (r, theta) in the plane
inline constexpr std::uint8_t kPolar = 2;     ///< (r, theta) from the first two, the rest as given

/// Coordinate modes of SetCoordMode.
inline constexpr std::uint8_t kAbsolute = 0; ///< each point stands for itself
inline constexpr std::uint8_t kRelative = 1; ///< each point is added to the last relative one

/// Clipping settings of SetClipping.
inline constexpr std::uint8_t kClippingOff = 0; ///< every point is mapped as it is
inline constexpr std::uint8_t kClippingOn = 1;  ///< only what lies inside the region is drawn

/// Transformation selectors of ClearTransform.
inline constexpr std::uint8_t kTransform2D = 0; ///< the plane's transformation
inline constexpr std::uint8_t kTransform3D = 1; ///< the space transformation

/// The point P read in coordinate system System: 0 cartesian; 1 spherical (r, theta, phi)
/// for 3D and polar (r, theta) otherwise; any other value polar on the first two components.
WIREPLOT_KERNEL_EXPORT TVector ToCartesian(std::uint8_t System, TVector P);

/// One plotter draws on one canvas for one drawing pass; it never owns the canvas.
class WIREPLOT_KERNEL_EXPORT TPantoGraph {
public:
    /// Window 0..1, the whole canvas as viewport, perspective, clipping on, cartesian input.
    explicit TPantoGraph(TCanvas& Canvas);
    virtual ~TPantoGraph();
    TPantoGraph(const TPantoGraph&) = delete;
    TPantoGraph& operator=(const TPantoGraph&) = delete;

    /// Moves the plotter's pen without touching the canvas.
    void DevMoveTo(std::int16_t X, std::int16_t Y);
    /// Draws from the plotter's pen to (X, Y) on the canvas, flipping y (the flipped value
    /// saturated to 16 bits); (X, Y) becomes the pen. Device lines are never clipped.
    void DevLineTo(std::int16_t X, std::int16_t Y);

    void SetCoordMode(std::uint8_t M);   ///< kRelative: relative input; anything else: absolute
    void SetClipping(std::uint8_t C);    ///< kClippingOff: off; anything else: on
    void SetProjection(std::uint8_t P);  ///< kParallelXY .. kPerspective; others as kParallelXY
    void SetCoordSystem(std::uint8_t S); ///< kCartesian, kSpherical, kPolar: see ToCartesian
    /// kTransform2D switches the 2D transformation off, kTransform3D the 3D one; others nothing.
    void ClearTransform(std::uint8_t Which);
    /// An order-3 matrix becomes the 2D transformation, an order-4 one the 3D; others do nothing.
    void SetTransform(const TMatrix& M);

    /// World window; rejected with a two-line report unless XMax > XMin and YMax > YMin.
    void SetWindow(double XMin, double XMax, double YMin, double YMax);
    /// Viewport in fractions 0..1 of MaxX and MaxY; rejected with a report otherwise.
    void SetView(double XMin, double XMax, double YMin, double YMax);

    /// A 3D point projected onto the window plane (a 2D point); Dim 1 for anything else.
    TVector Project(TVector P) const;
    /// The device pixel of a 2D or 3D world point, rounded half to even, saturated to 16 bits.
    void WorldToDevice(TVector P, std::int16_t& X, std::int16_t& Y) const;
    /// Cuts A-B to its visible part: the window for 2D, the pyramid |x|,|y| <= z for 3D. A
    /// visible result has finite ends on or inside the region; an end that is not finite
    /// leaves the segment unseen.
    void ClipLine(TVector& A, TVector& B, bool& Visible) const;
    /// R := V under the current transformation of V's dimension.
    void ApplyTransform(TVector V, TVector& R) const;
    /// P's transformed image becomes the current point; the pen follows if it lands inside.
    void MoveTo(TVector P);
    /// Draws the clipped segment from the current point to P's transformed image.
    void DrawTo(TVector P);
    /// The device pixel (X, Y) of P as MoveTo and DrawTo would take P, when nothing of a path
    /// through such points is cut: its image lies inside the clip region (the pyramid, under
    /// the perspective) and its pixel inside the viewport, with clipping on and absolute input.
    /// Then MoveTo(P) is DevMoveTo(X, Y), and DrawTo(P) from another such point is
    /// DevLineTo(X, Y), up to the current point. False, and X, Y unspecified, otherwise. For
    /// callers that map each point once and draw many segments between them.
    bool MapInside(TVector P, std::int16_t& X, std::int16_t& Y) const;
    /// A device pixel, and whether MapInside gave it.
    struct TMappedPoint {
        /// The device pixel.
        ///@{
        std::int16_t X = 0, Y = 0;
        ///@}
        bool Inside = false; ///< whether MapInside gave it
    };
    /// MapInside of each of Points into Mapped, as far as the shorter of the two; a batch runs
    /// without a call per point.
    void MapInside(std::span<const TVector> Points, std::span<TMappedPoint> Mapped) const;

    /// The plotter's state, read back.
    std::int16_t PenX() const { return PenX_; }            ///< the pen's device pixel, x
    std::int16_t PenY() const { return PenY_; }            ///< the pen's device pixel, y
    double CentreX() const { return CentreX_; }            ///< the middle of the world window, x
    double CentreY() const { return CentreY_; }            ///< the middle of the world window, y
    double HalfWidth() const { return HalfWidth_; }        ///< half the world window's width
    double HalfHeight() const { return HalfHeight_; }      ///< half the world window's height
    TMatrix Transform2D() const { return Transform2D_; }   ///< the plane's transformation
    TMatrix Transform3D() const { return Transform3D_; }   ///< the space transformation
    TVector RelOrigin() const { return RelOrigin_; }       ///< what the next relative point adds to
    TVector CurrentPoint() const { return CurrentPoint_; } ///< the last point, transformed
    std::uint8_t Projection() const { return Projection_; }   ///< as SetProjection set it
    std::uint8_t Clipping() const { return Clipping_; }       ///< as SetClipping set it
    std::uint8_t CoordMode() const { return CoordMode_; }     ///< as SetCoordMode set it
    std::uint8_t CoordSystem() const { return CoordSystem_; } ///< as SetCoordSystem set it
    TCanvas& PlotCanvas() const { return PlotCanvas_; }       ///< the canvas drawn on
    std::int16_t MaxX() const { return MaxX_; }               ///< the canvas's last pixel column
    std::int16_t MaxY() const { return MaxY_; }               ///< the canvas's last pixel row
    /// The viewport's edges in device pixels, as SetView set them.
    ///@{
    std::int16_t ViewXMax() const { return ViewXMax_; }
    std::int16_t ViewXMin() const { return ViewXMin_; }
    std::int16_t ViewYMin() const { return ViewYMin_; }
    std::int16_t ViewYMax() const { return ViewYMax_; }
    ///@}
    /// The world window's edges, as SetWindow set them.
    ///@{
    double WinXMax() const { return WinXMax_; }
    double WinXMin() const { return WinXMin_; }
    double WinYMax() const { return WinYMax_; }
    double WinYMin() const { return WinYMin_; }
    ///@}
    double ScaleX() const { return ScaleX_; } ///< device pixels a world unit along x
    double ScaleY() const { return ScaleY_; } ///< device pixels a world unit along y

private:
    void UpdateScales();
    /// Whether a device pixel lies in the viewport, edges included.
    bool InView(std::int16_t X, std::int16_t Y) const;
    /// DevLineTo, leaving the judgement of where the pen ends up to the caller; InViewport
    /// when the pen and (X, Y) both lie in the viewport.
    void LinePen(std::int16_t X, std::int16_t Y, bool InViewport);
    /// The device pixel of a clipped end, held to the viewport.
    void DeviceInView(const TVector& P, std::int16_t& X, std::int16_t& Y) const;
    /// Moves the pen to P's device position, as MoveTo does.
    void PlacePen(const TVector& P);
    static void WriteLimits(std::string_view Title, double A, double B, double C, double D);

    std::int16_t PenX_ = 0;
    std::int16_t PenY_ = 0;
    double CentreX_ = 0.5;
    double CentreY_ = 0.5;
    double HalfWidth_ = 0.5;
    double HalfHeight_ = 0.5;
    TMatrix Transform2D_{};
    TMatrix Transform3D_{};
    TVector RelOrigin_{};
    TVector CurrentPoint_{};
    std::uint8_t Projection_ = 3;
    std::uint8_t Clipping_ = 1;
    std::uint8_t CoordMode_ = 0;
    std::uint8_t CoordSystem_ = 0;
    TCanvas& PlotCanvas_;
    std::int16_t MaxX_ = 0;
    std::int16_t MaxY_ = 0;
    std::int16_t ViewXMax_ = 0;
    std::int16_t ViewXMin_ = 0;
    std::int16_t ViewYMin_ = 0;
    std::int16_t ViewYMax_ = 0;
    double WinXMax_ = 1.0;
    double WinXMin_ = 0.0;
    double WinYMax_ = 1.0;
    double WinYMin_ = 0.0;
    double ScaleX_ = 0.0;
    double ScaleY_ = 0.0;
    /// The pen may lie outside the viewport: a device call or drawing with clipping off put
    /// it there, and a clipped segment must not start from it.
    bool PenAstray_ = false;
};

} // namespace wireplot::kernel
