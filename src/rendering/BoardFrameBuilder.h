#pragma once

#include <memory>

#include "board/BoardItem.h"
#include "board/BoardSession.h"
#include "board/LaserTrail.h"
#include "rendering/BoardRenderFrame.h"
#include "rendering/FrameLifetimes.h"
#include "time/Instant.h"

namespace corvane {

// Builds the render frame of one paint from a session, the draft item and the laser trail.
// Styles follow `BoardStyleRules`, like the native-ink command list's. Has no settings.
class BoardFrameBuilder {
  public:
    static constexpr ArgbColor kWhiteboardColor{0xFFFFFFFFu};
    static constexpr ArgbColor kBlackboardColor{0xFF101411u};
    static constexpr ArgbColor kLaserColor{0xFFFF2D2Du};
    static constexpr double kLaserWidth = 8.0;

    // The session's items (except stored fading-pen strokes past their lifetime) and its
    // background mode are read; the laser trail is pruned of points older than its lifetime.
    // A null `laserTrail` is the empty trail; a null `currentItem` is none.
    BoardRenderFrame buildFrame(const BoardSession& session, CanvasSize size,
                                const BoardItemPtr& currentItem,
                                FadingInkLifetime fadingInkLifetime,
                                const std::shared_ptr<const LaserTrail>& laserTrail,
                                LaserTrailLifetime laserTrailLifetime, Instant now) const;

    static BoardPaintStyle paintStyleFor(const BoardItem& item, Duration fadingInkLifetime,
                                         Instant now, bool isCurrent);
    static ArgbColor backgroundColorFor(BoardBackgroundMode mode);
    // The laser effects of an already pruned trail: one path per run of two or more points of
    // one stroke id, in run order, then the head at the last point.
    static std::vector<BoardEffectRenderCommand> laserEffectsFor(const LaserTrail& prunedTrail,
                                                                 Duration laserTrailLifetime,
                                                                 Instant now);
};

}  // namespace corvane
