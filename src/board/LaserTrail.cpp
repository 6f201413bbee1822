/*
 * Ages the points of a trail against a given time and derives new trails from old ones. Adding and
 * pruning both copy the points into a fresh vector, so a trail someone already holds stays as it
 * was.
 */
#include "board/LaserTrail.h"

#include "board/FadingInkLifecycle.h"

namespace corvane {

bool LaserTrailPoint::isExpired(Duration lifetime, Instant now) const {
    return elapsedBetween(timestamp_, now) > lifetime;
}

double LaserTrailPoint::opacityAt(Duration lifetime, Instant now) const {
    return FadingInkLifecycle::fadeFactor(elapsedBetween(timestamp_, now), lifetime);
}

std::shared_ptr<const LaserTrail> LaserTrail::empty() {
    return std::make_shared<const LaserTrail>(std::vector<LaserTrailPoint>{});
}

std::shared_ptr<const LaserTrail> LaserTrail::addPoint(BoardPoint point, Instant timestamp,
                                                       std::string strokeId) const {
    // Copying makes each added point cost time in proportion to the trail's length.
    std::vector<LaserTrailPoint> points;
    points.reserve(points_.size() + 1);
    points.insert(points.end(), points_.begin(), points_.end());
    points.emplace_back(point, timestamp, std::move(strokeId));
    return std::make_shared<const LaserTrail>(std::move(points));
}

std::shared_ptr<const LaserTrail> LaserTrail::pruneExpired(Duration lifetime, Instant now) const {
    std::vector<LaserTrailPoint> kept;
    kept.reserve(points_.size());
    // Tests every point instead of stopping at the first live one, so the result does not depend
    // on timestamps being in order.
    for (const LaserTrailPoint& point : points_) {
        if (!point.isExpired(lifetime, now)) {
            kept.push_back(point);
        }
    }
    return std::make_shared<const LaserTrail>(std::move(kept));
}

}  // namespace corvane
