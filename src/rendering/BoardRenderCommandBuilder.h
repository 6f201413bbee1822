#pragma once

#include <memory>

#include "board/BoardItem.h"
#include "board/BoardSession.h"
#include "board/LaserTrail.h"
#include "rendering/BoardRenderCommand.h"
#include "rendering/FrameLifetimes.h"
#include "time/Instant.h"

namespace corvane {

// Builds the native-ink command list of one board frame: begin and clear, one command per drawn
// item of the session, the command of the item being drawn, at most one laser trail command,
// and the shared commit. Styles follow `BoardStyleRules`, like the render frame's. Stateless.
class BoardRenderCommandBuilder {
  public:
    static const BoardRenderCommandBuilder& instance();

    // Only the session's items are read. Stored fading-pen strokes past `fadingInkLifetime` are
    // left out; the current item is never. Items of the eraser and laser tools have no command.
    // A null `laserTrail` is the empty trail.
    BoardRenderCommandList build(
        const BoardSession& session, FadingInkLifetime fadingInkLifetime,
        LaserTrailLifetime laserTrailLifetime, Instant now,
        const BoardItemPtr& currentItem = nullptr,
        const std::shared_ptr<const LaserTrail>& laserTrail = nullptr) const;

    // The command of one item, or null when it has none.
    BoardRenderCommandPtr commandFor(const BoardItemPtr& item, RenderCommandLayer layer,
                                     bool isCurrent, Duration fadingInkLifetime, Instant now) const;

    // The resolved style of one item.
    static RenderStrokeStyle styleFor(const BoardItem& item, Duration fadingInkLifetime,
                                      Instant now, bool isCurrent);
};

}  // namespace corvane
