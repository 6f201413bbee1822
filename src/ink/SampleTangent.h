#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>

#include "board/InkInputSample.h"

namespace corvane {

// The direction of a stroke at sample i, unnormalised: from the sample before to the sample
// after; where those coincide, the step into the sample, else the step out of it; (0, 0) when
// every one of them has no length.
inline std::pair<double, double> sampleTangent(std::span<const InkInputSample> samples,
                                               std::size_t i) {
    const std::size_t n = samples.size();
    const auto delta = [&](std::size_t to, std::size_t from) {
        return std::pair{samples[to].x() - samples[from].x(), samples[to].y() - samples[from].y()};
    };
    const auto isZero = [](std::pair<double, double> v) {
        return v.first == 0.0 && v.second == 0.0;
    };
    auto tangent = delta(std::min(i + 1, n - 1), i > 0 ? i - 1 : 0);
    if (isZero(tangent) && i > 0) {
        tangent = delta(i, i - 1);
    }
    if (isZero(tangent) && i + 1 < n) {
        tangent = delta(i + 1, i);
    }
    return tangent;
}

}  // namespace corvane
