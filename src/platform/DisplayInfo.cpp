/*
 * Judges one screen entry as a whole; an id made only of spaces counts as missing.
 */
#include "platform/DisplayInfo.h"

#include <cmath>

#include "toolkit/text/AsciiText.h"

namespace corvane {

bool DisplayInfo::isUsable() const {
    return !toolkit::trimAsciiSpace(displayId).empty() && bounds.isUsable() &&
           visibleBounds.isUsable() && std::isfinite(scaleFactor) && scaleFactor > 0.0;
}

}  // namespace corvane
