#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "board/BoardItem.h"
#include "board/BoardPoint.h"
#include "rendering/BoardRenderCommand.h"
#include "rendering/canvas/ArgbColor.h"
#include "rendering/canvas/CanvasGeometry.h"

namespace corvane {

enum class StrokeCapPolicy : std::uint8_t { round, square };

// How an item is painted: the same forms as the render commands use, so frames and commands
// can never disagree; every item that is not a stroke is `solid`.
using BrushRenderForm = RenderBrushForm;

inline BrushRenderForm brushRenderFormFor(BrushKind kind) {
    return renderBrushFormFor(kind);
}

// What kind of drawing an item stands for.
enum class BoardRenderPrimitive : std::uint8_t {
    stroke,
    line,
    arrow,
    rectangle,
    ellipse,
    textAnnotation,
    numberedMarker,
};

BoardRenderPrimitive renderPrimitiveOf(const BoardItem& item);

// The resolved paint of one item.
struct BoardPaintStyle {
    ArgbColor color;         // the tool style's colour, its own alpha included
    double thickness = 0.0;  // logical pixels; strokes scaled by their pressure
    double opacity = 1.0;    // item (faded) × style × highlight factor
    StrokeCapPolicy capPolicy = StrokeCapPolicy::round;
    BrushRenderForm brushForm = BrushRenderForm::solid;
    double startTaper = 0.0;
    double endTaper = 0.0;
    double velocityOpacity = 0.0;
    double footprintAspectRatio = 1.0;
    double rotation = 0.0;  // radians
    double grain = 0.0;
};

struct BoardBackgroundRenderCommand {
    ArgbColor color;
    CanvasSize size;  // the canvas, logical pixels
};

// One item to paint, held as is, with its resolved paint.
struct BoardItemRenderCommand {
    BoardItemPtr item;
    BoardPaintStyle style;
};

enum class BoardEffectPrimitive : std::uint8_t { laserTrailPath, laserTrailHead };

// One laser effect: a path along a run of trail points of one stroke, or the head at the
// trail's newest point (then `points` is empty).
struct BoardEffectRenderCommand {
    BoardEffectPrimitive primitive = BoardEffectPrimitive::laserTrailHead;
    BoardPoint point{0.0, 0.0};
    ArgbColor color;
    double width = 0.0;
    double opacity = 0.0;
    std::vector<BoardPoint> points;
};

// What the in-app painter draws for one frame: the background, the stored items' commands in
// session order, the item being drawn (zero or one command) and the laser effects. Immutable.
class BoardRenderFrame {
  public:
    BoardRenderFrame(BoardBackgroundRenderCommand background,
                     std::vector<BoardItemRenderCommand> itemCommands,
                     std::vector<BoardItemRenderCommand> currentItemCommands,
                     std::vector<BoardEffectRenderCommand> effectCommands)
        : background_(background),
          itemCommands_(std::move(itemCommands)),
          currentItemCommands_(std::move(currentItemCommands)),
          effectCommands_(std::move(effectCommands)) {}

    const BoardBackgroundRenderCommand& background() const { return background_; }
    const std::vector<BoardItemRenderCommand>& itemCommands() const { return itemCommands_; }
    const std::vector<BoardItemRenderCommand>& currentItemCommands() const {
        return currentItemCommands_;
    }
    const std::vector<BoardEffectRenderCommand>& effectCommands() const { return effectCommands_; }

  private:
    BoardBackgroundRenderCommand background_;
    std::vector<BoardItemRenderCommand> itemCommands_;
    std::vector<BoardItemRenderCommand> currentItemCommands_;
    std::vector<BoardEffectRenderCommand> effectCommands_;
};

}  // namespace corvane
