/*
 * Routes pointer downs and moves by tool to one of three collaborators: strokes and shapes grow in
 * the draft, text, markers and erasing go to the annotation actions, and laser points go to the
 * effects. A down starts the gesture and the moves after it continue it, so both must be given the
 * same tool. The only state kept here between events is the laser trail id. Committing a finished
 * draft is left to the caller.
 */
#include "app/controllers/BoardToolInputController.h"

#include <utility>

namespace corvane {
namespace {

// The reference borrows from `style` when that is set, so it must not outlive the pointer passed
// in.
const ToolStyle& styleOrDefault(const std::shared_ptr<const ToolStyle>& style) {
    return style ? *style : *ToolStyle::defaultStyle();
}

}  // namespace

bool isStrokeTool(ToolKind tool) {
    return tool == ToolKind::pen || tool == ToolKind::highlighter || tool == ToolKind::fadingPen;
}

std::optional<ShapeKind> shapeKindOfTool(ToolKind tool) {
    switch (tool) {
        case ToolKind::line:
            return ShapeKind::line;
        case ToolKind::arrow:
            return ShapeKind::arrow;
        case ToolKind::rectangle:
            return ShapeKind::rectangle;
        case ToolKind::ellipse:
            return ShapeKind::ellipse;
        default:
            return std::nullopt;
    }
}

BoardToolInputController::BoardToolInputController(DrawingDraftController& draft,
                                                   BoardAnnotationActions& actions,
                                                   BoardEffectsController& effects)
    : draft_(&draft), actions_(&actions), effects_(&effects) {}

void BoardToolInputController::begin(Instant now, const BeginTextEdit& beginTextEdit,
                                     BoardPoint point, const SampleFactory& sampleFactory,
                                     std::shared_ptr<const ToolStyle> style, ToolKind tool) {
    if (isStrokeTool(tool)) {
        // The factory runs only in this branch, so other tools never pay for building a sample.
        draft_->startStroke(now, actions_->nextItemId("stroke"), sampleFactory(), std::move(style),
                            tool);
        return;
    }
    if (const std::optional<ShapeKind> shape = shapeKindOfTool(tool)) {
        // A down at (10, 20) gives a shape from (10, 20) to (10, 20); moves then shift only its
        // end.
        draft_->startShape(now, actions_->nextItemId("shape"), point, *shape, std::move(style),
                           tool);
        return;
    }
    // The remaining tools are complete at pointer down and leave no draft.
    draft_->clear();
    // `style` is still intact here, because the branches that move it away have returned.
    switch (tool) {
        case ToolKind::text: {
            auto text = actions_->addText(point, now, std::move(style));
            // The editor callback is optional; without it the text is added all the same.
            if (beginTextEdit) {
                beginTextEdit(text);
            }
            break;
        }
        case ToolKind::numberedMarker:
            actions_->addMarker(point, now, std::move(style));
            break;
        case ToolKind::eraser:
            actions_->eraseAt(point, styleOrDefault(style));
            break;
        case ToolKind::laser:
            // A new id on every down keeps two gestures in separate trails even if the old id was
            // never cleared.
            laserTrailId_ = actions_->nextItemId("laser");
            effects_->addLaserPoint(point, now, *laserTrailId_);
            break;
        default:
            break;
    }
}

void BoardToolInputController::move(Instant now, BoardPoint point, const InkInputSample& sample,
                                    const std::shared_ptr<const ToolStyle>& style, ToolKind tool) {
    if (isStrokeTool(tool)) {
        draft_->append(sample);
    } else if (shapeKindOfTool(tool)) {
        draft_->updateShapeEnd(point);
    } else if (tool == ToolKind::eraser) {
        actions_->eraseAt(point, styleOrDefault(style));
    } else if (tool == ToolKind::laser) {
        // The id can be missing when it was cleared in mid-gesture or no laser down came first;
        // the trail then starts at this move, and the dereference below always has a value.
        if (!laserTrailId_) {
            laserTrailId_ = actions_->nextItemId("laser");
        }
        effects_->addLaserPoint(point, now, *laserTrailId_);
    }
}

}  // namespace corvane
