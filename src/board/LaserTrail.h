#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/BoardPoint.h"
#include "time/Instant.h"

namespace corvane {

// One point of the laser trail; the points of one laser drag share a stroke id.
class LaserTrailPoint {
  public:
    LaserTrailPoint(BoardPoint point, Instant timestamp, std::string strokeId)
        : point_(point), timestamp_(timestamp), strokeId_(std::move(strokeId)) {}

    BoardPoint point() const { return point_; }
    // When the point was added.
    Instant timestamp() const { return timestamp_; }
    const std::string& strokeId() const { return strokeId_; }

    // True when the point's age is greater than `lifetime`: a point exactly as old as its
    // lifetime is invisible but survives one more prune.
    bool isExpired(Duration lifetime, Instant now) const;
    // Falls linearly from 1.0 when added to 0.0 at an age equal to the lifetime; 0.0 for a
    // lifetime below one microsecond; 1.0 while `now` lies before the point.
    double opacityAt(Duration lifetime, Instant now) const;

  private:
    BoardPoint point_;
    Instant timestamp_;
    std::string strokeId_;
};

// The laser pointer's trail: points in the order they were added, never part of the board
// content. Immutable and compared by identity; every change returns a new trail.
class LaserTrail {
  public:
    explicit LaserTrail(std::vector<LaserTrailPoint> points) : points_(std::move(points)) {}

    // A new trail without points.
    static std::shared_ptr<const LaserTrail> empty();

    const std::vector<LaserTrailPoint>& points() const { return points_; }

    // A new trail with the point appended; there is no limit, pruning keeps the trail short.
    std::shared_ptr<const LaserTrail> addPoint(BoardPoint point, Instant timestamp,
                                               std::string strokeId) const;
    // A new trail holding, in order, the points that are not expired; new even when nothing
    // was removed.
    std::shared_ptr<const LaserTrail> pruneExpired(Duration lifetime, Instant now) const;

  private:
    std::vector<LaserTrailPoint> points_;
};

}  // namespace corvane
