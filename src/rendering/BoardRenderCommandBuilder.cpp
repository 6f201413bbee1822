/*
 * Turns a session's items into the flat command list of one frame. `build` fixes the order, which
 * is begin, clear, stored items, current item, laser trail, commit, and asks `commandFor` for each
 * item's command. `commandFor` picks the command type and calls `styleFor` for strokes alone,
 * since the other commands carry no style. No state is kept between calls, so lifetimes and the
 * current instant are passed down through each step.
 */
#include "rendering/BoardRenderCommandBuilder.h"

#include <cstddef>

#include "rendering/BoardStyleRules.h"

namespace corvane {

const BoardRenderCommandBuilder& BoardRenderCommandBuilder::instance() {
    static const BoardRenderCommandBuilder builder;
    return builder;
}

RenderStrokeStyle BoardRenderCommandBuilder::styleFor(const BoardItem& item,
                                                      Duration fadingInkLifetime, Instant now,
                                                      bool isCurrent) {
    // Dereferenced without a check, so the item must carry a style.
    const ToolStyle& style = *item.style();
    RenderStrokeStyle out;
    out.argbColor = style.argbColor();
    out.opacity = BoardStyleRules::effectiveOpacity(item, fadingInkLifetime, now, isCurrent);
    out.thickness = BoardStyleRules::thickness(item);
    // The brush kind counts for strokes alone; a shape whose tool style names a marker still comes
    // out as `solid`.
    out.brushForm = item.kind() == BoardItemKind::stroke ? renderBrushFormFor(style.brushKind())
                                                         : RenderBrushForm::solid;
    out.startTaper = style.startTaper();
    out.endTaper = style.endTaper();
    out.velocityOpacity = style.velocityOpacity();
    out.footprintAspectRatio = style.footprintAspectRatio();
    out.rotation = BoardStyleRules::rotationRadians(style);
    out.hardness = style.hardness();
    out.grain = style.grain();
    return out;
}

BoardRenderCommandPtr BoardRenderCommandBuilder::commandFor(const BoardItemPtr& item,
                                                            RenderCommandLayer layer,
                                                            bool isCurrent,
                                                            Duration fadingInkLifetime,
                                                            Instant now) const {
    // A null answer means there is nothing to draw, and `build` then adds no entry. This test
    // comes first because the code below goes by the item's type and no longer looks at its tool.
    if (item == nullptr || item->tool() == ToolKind::eraser || item->tool() == ToolKind::laser) {
        return nullptr;
    }
    if (const StrokeItem* stroke = item->asStroke()) {
        // The stroke being drawn grows with every pointer move: share its list (keeping the item
        // alive with it) instead of copying it on every submission.
        std::shared_ptr<const DrawStrokeCommand::SampleList> samples =
            isCurrent
                ? std::shared_ptr<const DrawStrokeCommand::SampleList>(item, &stroke->samples())
                : std::make_shared<const DrawStrokeCommand::SampleList>(stroke->samples());
        return std::make_shared<const DrawStrokeCommand>(
            layer, stroke->id(), std::move(samples),
            styleFor(*item, fadingInkLifetime, now, isCurrent), isCurrent);
    }
    if (const ShapeItem* shape = item->asShape()) {
        switch (shape->shapeKind()) {
            case ShapeKind::line:
                return std::make_shared<const DrawLineCommand>(layer);
            case ShapeKind::arrow:
                return std::make_shared<const DrawArrowCommand>(layer);
            case ShapeKind::rectangle:
                return std::make_shared<const DrawRectangleCommand>(layer);
            case ShapeKind::ellipse:
                return std::make_shared<const DrawEllipseCommand>(layer);
        }
        // Reached only when the shape kind is outside the listed enumerators.
        return nullptr;
    }
    if (item->asTextAnnotation() != nullptr) {
        return std::make_shared<const DrawTextCommand>(layer);
    }
    if (item->asNumberedMarker() != nullptr) {
        return std::make_shared<const DrawNumberedMarkerCommand>(layer);
    }
    return nullptr;
}

BoardRenderCommandList BoardRenderCommandBuilder::build(
    const BoardSession& session, FadingInkLifetime fadingInkLifetime,
    LaserTrailLifetime laserTrailLifetime, Instant now, const BoardItemPtr& currentItem,
    const std::shared_ptr<const LaserTrail>& laserTrail) const {
    const Duration fading = fadingInkLifetime.duration();
    BoardRenderCommandList commands;
    // The five extra places are for begin, clear, the current item, the laser trail and commit, so
    // the list does not reallocate while it is filled.
    commands.reserve(session.items().size() + 5);
    commands.push_back(std::make_shared<const BeginFrameCommand>());
    commands.push_back(std::make_shared<const ClearCommand>());
    for (const BoardItemPtr& item : session.items()) {
        // Expiry is tested here and not in `commandFor`, which is why the current item, sent
        // straight to `commandFor` below, stays in the list whatever its age.
        if (BoardStyleRules::isExpiredFadingInk(*item, fading, now)) {
            continue;
        }
        if (auto command = commandFor(item, RenderCommandLayer::storedItem, false, fading, now)) {
            commands.push_back(std::move(command));
        }
    }
    if (currentItem != nullptr) {
        if (auto command =
                commandFor(currentItem, RenderCommandLayer::currentInput, true, fading, now)) {
            commands.push_back(std::move(command));
        }
    }
    if (laserTrail != nullptr) {
        // Only whether a run of two or more points of one stroke id survives matters here.
        const auto pruned = laserTrail->pruneExpired(laserTrailLifetime.duration(), now);
        const auto& points = pruned->points();
        bool anyRun = false;
        std::size_t runLength = 0;
        for (std::size_t i = 0; i < points.size() && !anyRun; ++i) {
            // The length restarts at 1 whenever the stroke id changes. Ids a, b, b give 1, 1, 2
            // and so a run, while a, b, a never gets past 1. The loop stops at the first run
            // found.
            runLength =
                i > 0 && points[i].strokeId() == points[i - 1].strokeId() ? runLength + 1 : 1;
            anyRun = runLength >= 2;
        }
        if (anyRun) {
            commands.push_back(std::make_shared<const DrawLaserTrailCommand>());
        }
    }
    // Added whatever came before, so an empty session still gives begin, clear and commit.
    commands.push_back(CommitFrameCommand::instance());
    return commands;
}

}  // namespace corvane
