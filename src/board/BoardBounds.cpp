/*
 * Sorts each pair of coordinates, so two corners in any order give one box.
 */
#include "board/BoardBounds.h"

#include <cmath>
#include <limits>
#include <utility>

namespace corvane {
namespace {

std::pair<double, double> ordered(double a, double b) {
    // Without this check `ordered(NaN, 5)` would fail the comparison and give {5, NaN}, only half
    // invalid.
    if (std::isnan(a) || std::isnan(b)) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    return a <= b ? std::pair{a, b} : std::pair{b, a};
}

}  // namespace

BoardBounds BoardBounds::fromLTRB(double x1, double y1, double x2, double y2) {
    const auto [left, right] = ordered(x1, x2);
    const auto [top, bottom] = ordered(y1, y2);
    return {left, top, right, bottom};
}

}  // namespace corvane
