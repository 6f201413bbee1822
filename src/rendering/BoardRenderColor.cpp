/*
 * Works out opacity values for the painters. One function scales a colour's own alpha, and the
 * other reduces the spacing and timing of a whole stroke's samples to a single factor.
 */
#include "rendering/BoardRenderColor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace corvane {

ArgbColor boardColorWithOpacity(ArgbColor color, double opacity) {
    const double clamped = opacity > 0.0 ? std::min(opacity, 1.0) : 0.0;
    const double alpha = std::round(static_cast<double>(color.alpha()) * clamped);
    return color.withAlpha(static_cast<std::uint8_t>(std::clamp(alpha, 0.0, 255.0)));
}

double ribbonVelocityOpacity(const std::vector<InkInputSample>& samples, double velocityOpacity) {
    if (samples.size() < 2 || !(velocityOpacity > 0.0)) {
        return 1.0;
    }
    const double k = std::min(velocityOpacity, 2.0);
    double total = 0.0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const InkInputSample& earlier = samples[i - 1];
        const InkInputSample& later = samples[i];
        const Duration dt = elapsedBetween(earlier.timestamp(), later.timestamp());
        if (dt.count() <= 0) {
            total += 1.0;
            continue;
        }
        const double distance = std::hypot(later.x() - earlier.x(), later.y() - earlier.y());
        // The tick count is divided by a million to give seconds, then the speed by a thousand to
        // give pixels per millisecond. 20 pixels in 10'000 ticks is speed 2, and with k at 1 that
        // pair counts 1/3.
        const double speed = distance / (static_cast<double>(dt.count()) / 1'000'000.0) / 1000.0;
        const double share = 1.0 / (speed * k + 1.0);
        // A speed that is not a number (far-off samples) counts as the fastest.
        total += std::isnan(share) ? 0.24 : std::clamp(share, 0.24, 1.0);
    }
    const double mean = total / static_cast<double>(samples.size() - 1);
    return std::clamp(mean, 0.24, 1.0);
}

}  // namespace corvane
