#include "app/controllers/OverlayDisplayInfo.h"

#include <cmath>
#include <cstdio>

#include "toolkit/text/WhiteSpace.h"

namespace corvane {

namespace {

// Printed from the rounded double, so sizes beyond any integer (or not numbers at all) still
// give text instead of an undefined conversion.
std::string rounded(double value) {
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", std::round(value) + 0.0);  // + 0.0: no "-0"
    return text;
}

}  // namespace

bool OverlayDisplayBounds::isUsable() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height) &&
           std::isfinite(x + width) && std::isfinite(y + height) && width > 0 && height > 0;
}

bool OverlayDisplayInfo::isUsable() const {
    return !toolkit::trimWhiteSpace(id).empty() && bounds.isUsable() && visibleBounds.isUsable() &&
           std::isfinite(scaleFactor) && scaleFactor > 0;
}

std::string OverlayDisplayInfo::label() const {
    std::string text = rounded(bounds.width) + " x " + rounded(bounds.height);
    if (primary) {
        text += " primary";
    }
    return text;
}

}  // namespace corvane
