#pragma once

#include "rendering/surface/BoardSurfaceBounds.h"

namespace corvane {

// Lays texts out on a one-pixel image of the surface's pixel ratio, as the annotation painter
// lays them out when it paints onto the surface's images. Needs a QGuiApplication for fonts;
// without one, texts measure empty (and paint nothing either).
BoardSurfaceBounds::TextMeasure boardSurfaceTextMeasure(double devicePixelRatio);

}  // namespace corvane
