#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/controllers/BoardAnnotationActions.h"
#include "app/controllers/BoardEffectsController.h"
#include "app/controllers/DrawingDraftController.h"
#include "board/BoardItem.h"
#include "board/BoardPoint.h"
#include "board/InkInputSample.h"
#include "time/Instant.h"
#include "tools/ToolKind.h"
#include "tools/ToolStyle.h"

namespace corvane {

// Pen, highlighter and fading pen draw strokes from samples.
bool isStrokeTool(ToolKind tool);
// Line, arrow, rectangle and ellipse draw the shape of the same name; none for other tools.
std::optional<ShapeKind> shapeKindOfTool(ToolKind tool);

// Turns a pointer down or move on the board into the current tool's action: a draft stroke or
// shape, a finished text annotation or marker, an erase, or a laser trail point.
class BoardToolInputController {
  public:
    // Builds the pointer event's sample; called only for stroke tools.
    using SampleFactory = std::function<InkInputSample()>;
    // Opens the inline editor on a text annotation the text tool has just added.
    using BeginTextEdit = std::function<void(const std::shared_ptr<const TextAnnotationItem>&)>;

    BoardToolInputController(DrawingDraftController& draft, BoardAnnotationActions& actions,
                             BoardEffectsController& effects);

    // Pointer down.
    void begin(Instant now, const BeginTextEdit& beginTextEdit, BoardPoint point,
               const SampleFactory& sampleFactory, std::shared_ptr<const ToolStyle> style,
               ToolKind tool);
    // Pointer move.
    void move(Instant now, BoardPoint point, const InkInputSample& sample,
              const std::shared_ptr<const ToolStyle>& style, ToolKind tool);

    // The trail id of the laser gesture in progress; the page forgets it whenever it clears its
    // transient input, so the next gesture starts a separate trail.
    const std::optional<std::string>& laserTrailId() const { return laserTrailId_; }
    void clearLaserTrailId() { laserTrailId_.reset(); }

  private:
    DrawingDraftController* draft_;
    BoardAnnotationActions* actions_;
    BoardEffectsController* effects_;
    std::optional<std::string> laserTrailId_;
};

}  // namespace corvane
