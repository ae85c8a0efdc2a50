// How a scene lays out its views: where each sits on the canvas and where its eye is.
#pragma once

#include <cstdint>
#include <span>

namespace wireplot::scenes {

/// An eye looking at the world origin with +z up: azimuth and elevation in degrees, the
/// distance in world units.
struct TCamera {
    double Azimuth, Elevation, Distance;
    friend bool operator==(const TCamera&, const TCamera&) = default;
};

/// A part of the canvas in fractions of its size, y counted upwards.
struct TViewport {
    double XMin, XMax, YMin, YMax;
};

/// The first of Viewports that holds the point (X, Y), in fractions with y upwards; -1 if
/// none does.
inline int ViewAt(std::span<const TViewport> Viewports, double X, double Y) {
    for (std::size_t i = 0; i < Viewports.size(); ++i) {
        const TViewport& V = Viewports[i];
        if (X >= V.XMin && X <= V.XMax && Y >= V.YMin && Y <= V.YMax) return int(i);
    }
    return -1;
}

} // namespace wireplot::scenes
