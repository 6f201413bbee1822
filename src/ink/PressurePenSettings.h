#pragma once

#include "tools/BrushKind.h"

namespace corvane {

// The brush parameters of one stroke, as the native ink router builds them from a render stroke
// style. Its C form is the options record of the pen-dynamics library; every field crosses that
// boundary as a single-precision float except the brush kind. Plain immutable value.
struct PressurePenSettings {
    BrushKind brushKind = BrushKind::pressurePen;
    double minRadius = 0.0;  // px, radius at zero pressure
    double maxRadius = 0.0;  // px, radius at full pressure
    double opacity = 1.0;
    double smoothing = 0.25;       // weight of the library's sample smoothing
    double resampleSpacing = 1.0;  // px
    double pressureMin = 0.0;      // the pressure curve
    double pressureMax = 1.0;
    double pressureGamma = 1.0;
    double startTaper = 0.0;       // fraction of the stroke that thins at its start; <= 0: none
    double endTaper = 0.0;         // the same at its end
    double velocityOpacity = 0.0;  // how strongly speed lightens the ink; 0: not at all
    double footprintAspectRatio = 1.0;  // length to width of the brush footprint
    double rotationDegrees = 0.0;       // fixed footprint angle, degrees
    double hardness = 1.0;              // 0..1
    double grain = 0.0;                 // paper-grain strength, 0..1

    friend bool operator==(const PressurePenSettings&, const PressurePenSettings&) = default;
};

}  // namespace corvane
