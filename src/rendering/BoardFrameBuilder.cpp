/*
 * Turns a board's state at one instant into plain drawing commands. Stored items come first in
 * session order, then the draft item in a list of its own, then the laser's paths and head. Every
 * opacity and expiry is worked out from the same `now`, so all parts of a frame agree on the time.
 * The builder keeps nothing between frames.
 */
#include "rendering/BoardFrameBuilder.h"

#include <cstddef>

#include "rendering/BoardStyleRules.h"

namespace corvane {

// The item must have a style, as it is read without a check. `isCurrent` tells the opacity rule
// whether this is the draft item or a stored one.
BoardPaintStyle BoardFrameBuilder::paintStyleFor(const BoardItem& item, Duration fadingInkLifetime,
                                                 Instant now, bool isCurrent) {
    const ToolStyle& style = *item.style();
    const bool isStroke = item.kind() == BoardItemKind::stroke;
    BoardPaintStyle out;
    out.color = ArgbColor::fromStyleValue(style.argbColor());
    out.thickness = BoardStyleRules::thickness(item);
    out.opacity = BoardStyleRules::effectiveOpacity(item, fadingInkLifetime, now, isCurrent);
    // Only strokes take the brush into account: a shape whose style names the marker brush still
    // gets round caps and the solid form.
    out.capPolicy = isStroke && style.brushKind() == BrushKind::marker ? StrokeCapPolicy::square
                                                                       : StrokeCapPolicy::round;
    out.brushForm = isStroke ? brushRenderFormFor(style.brushKind()) : BrushRenderForm::solid;
    out.startTaper = style.startTaper();
    out.endTaper = style.endTaper();
    out.velocityOpacity = style.velocityOpacity();
    out.footprintAspectRatio = style.footprintAspectRatio();
    out.rotation = BoardStyleRules::rotationRadians(style);
    out.grain = style.grain();
    return out;
}

ArgbColor BoardFrameBuilder::backgroundColorFor(BoardBackgroundMode mode) {
    switch (mode) {
        case BoardBackgroundMode::transparent:
            return ArgbColor(0x00000000u);
        case BoardBackgroundMode::whiteboard:
            return kWhiteboardColor;
        case BoardBackgroundMode::blackboard:
            // Leaves the switch for the return below, so a mode outside the listed ones would get
            // the blackboard colour too.
            break;
    }
    return kBlackboardColor;
}

std::vector<BoardEffectRenderCommand> BoardFrameBuilder::laserEffectsFor(
    const LaserTrail& prunedTrail, Duration laserTrailLifetime, Instant now) {
    std::vector<BoardEffectRenderCommand> effects;
    const auto& points = prunedTrail.points();
    if (points.empty()) {
        return effects;
    }
    std::size_t runStart = 0;
    // Emits the run [runStart, end), if it has two points or more. It reads `runStart` by
    // reference, so a caller must close a run before moving the start on.
    const auto closeRun = [&](std::size_t end) {
        if (end - runStart < 2) {
            return;
        }
        BoardEffectRenderCommand path;
        path.primitive = BoardEffectPrimitive::laserTrailPath;
        path.point = points[runStart].point();
        path.color = kLaserColor;
        path.width = kLaserWidth;
        double opacitySum = 0.0;
        path.points.reserve(end - runStart);
        for (std::size_t i = runStart; i < end; ++i) {
            opacitySum += points[i].opacityAt(laserTrailLifetime, now);
            path.points.push_back(points[i].point());
        }
        // A path is stroked with one opacity, so the run takes the mean of its points: 1.0, 0.5
        // and 0.0 give 0.5.
        path.opacity = opacitySum / static_cast<double>(end - runStart);
        effects.push_back(std::move(path));
    };
    for (std::size_t i = 1; i < points.size(); ++i) {
        // Only neighbours are compared. Stroke ids 1, 1, 2, 3, 3 give paths over the first two and
        // the last two points; the lone 2 gives none.
        if (points[i].strokeId() != points[i - 1].strokeId()) {
            closeRun(i);
            runStart = i;
        }
    }
    // The loop closes a run only when the next one begins, so the last is closed here.
    closeRun(points.size());

    // The head is added even when the last run is a single point and has no path, so a laser that
    // has just touched down still shows. It comes last, to lie over the paths, and uses its own
    // point's opacity rather than the mean.
    BoardEffectRenderCommand head;
    head.primitive = BoardEffectPrimitive::laserTrailHead;
    head.point = points.back().point();
    head.color = kLaserColor;
    head.width = kLaserWidth;
    head.opacity = points.back().opacityAt(laserTrailLifetime, now);
    effects.push_back(std::move(head));
    return effects;
}

BoardRenderFrame BoardFrameBuilder::buildFrame(const BoardSession& session, CanvasSize size,
                                               const BoardItemPtr& currentItem,
                                               FadingInkLifetime fadingInkLifetime,
                                               const std::shared_ptr<const LaserTrail>& laserTrail,
                                               LaserTrailLifetime laserTrailLifetime,
                                               Instant now) const {
    const Duration fading = fadingInkLifetime.duration();
    const Duration laser = laserTrailLifetime.duration();
    std::vector<BoardItemRenderCommand> itemCommands;
    itemCommands.reserve(session.items().size());
    for (const BoardItemPtr& item : session.items()) {
        // Expiry is tested for stored items only; the draft below is added whatever its age.
        if (BoardStyleRules::isExpiredFadingInk(*item, fading, now)) {
            continue;
        }
        itemCommands.push_back({item, paintStyleFor(*item, fading, now, false)});
    }
    std::vector<BoardItemRenderCommand> currentCommands;
    if (currentItem != nullptr) {
        currentCommands.push_back({currentItem, paintStyleFor(*currentItem, fading, now, true)});
    }
    std::vector<BoardEffectRenderCommand> effects;
    if (laserTrail != nullptr && !laserTrail->points().empty()) {
        // The pruned trail lives until the end of this statement, which is enough because the
        // effects copy its points. If pruning removes every point, no effects come back, not even
        // a head.
        effects = laserEffectsFor(*laserTrail->pruneExpired(laser, now), laser, now);
    }
    return BoardRenderFrame({backgroundColorFor(session.backgroundMode()), size},
                            std::move(itemCommands), std::move(currentCommands),
                            std::move(effects));
}

}  // namespace corvane
