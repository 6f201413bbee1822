#pragma once

#include <chrono>
#include <memory>

#include "board/BoardItem.h"
#include "board/BoardSession.h"
#include "board/LaserTrail.h"
#include "rendering/BoardRenderFrame.h"
#include "rendering/FrameLifetimes.h"
#include "rendering/canvas/BoardCanvas.h"
#include "time/Instant.h"

namespace corvane {

// The optional parts of a paint, with their defaults: no item being drawn, 3-second fading-ink
// and laser lifetimes, no laser trail (null is the empty trail).
struct BoardRenderOptions {
    BoardItemPtr currentItem{};
    Duration fadingInkLifetime = std::chrono::seconds(3);
    std::shared_ptr<const LaserTrail> laserTrail{};
    Duration laserTrailLifetime = std::chrono::seconds(3);
};

// Paints a board session onto a canvas: background, stored items, the item being drawn and the
// laser trail, in that order.
class BoardRenderer {
  public:
    virtual ~BoardRenderer() = default;

    virtual void paint(BoardCanvas& canvas, CanvasSize size, const BoardSession& session,
                       Instant now, const BoardRenderOptions& options) const = 0;

    virtual BoardRenderFrame buildFrame(const BoardSession& session, CanvasSize size,
                                        const BoardItemPtr& currentItem,
                                        FadingInkLifetime fadingInkLifetime,
                                        const std::shared_ptr<const LaserTrail>& laserTrail,
                                        LaserTrailLifetime laserTrailLifetime,
                                        Instant now) const = 0;

  protected:
    BoardRenderer() = default;
    BoardRenderer(const BoardRenderer&) = default;
    BoardRenderer& operator=(const BoardRenderer&) = default;
};

}  // namespace corvane
