/*
 * Checks a frame's numbers and also their sums, since two finite doubles can add up to infinity.
 */
#include "platform/DisplayBounds.h"

#include <cmath>

namespace corvane {

bool DisplayBounds::isUsable() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height) &&
           std::isfinite(x + width) && std::isfinite(y + height) && width > 0.0 && height > 0.0;
}

}  // namespace corvane
