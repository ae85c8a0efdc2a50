// How a view's eye is named on the screen.
#pragma once

#include "scenes/views.h"

#include <QRegularExpression>
#include <QString>

namespace wireplot::platform {

/// "azimuth 30°, elevation 45°, distance 12": degrees and world units, as few decimals as
/// the values need.
inline QString CameraText(scenes::TCamera Camera) {
    const auto Number = [](double Value, int Decimals) {
        return QString::number(Value, 'f', Decimals)
            .remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    };
    return QStringLiteral("azimuth %1°, elevation %2°, distance %3")
        .arg(Number(Camera.Azimuth, 1), Number(Camera.Elevation, 1), Number(Camera.Distance, 2));
}

} // namespace wireplot::platform
