#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/InkInputSample.h"
#include "tools/BrushKind.h"

namespace corvane {

// Which part of a native-ink frame a command belongs to, in this index order.
enum class RenderCommandLayer : std::uint8_t { frame, storedItem, currentInput, effect };

// How a stroke is drawn; the index equals its brush kind's index, and items that are not
// strokes are `solid`.
enum class RenderBrushForm : std::uint8_t {
    solid = 0,
    tapered = 1,
    calligraphy = 2,
    marker = 3,
    textured = 4,
    inkBrush = 5,
    dryBrush = 6,
};

RenderBrushForm renderBrushFormFor(BrushKind kind);
// The brush kind of the same index: how the native ink router maps a form back.
BrushKind brushKindFor(RenderBrushForm form);

// The resolved style of one item for the native ink path.
struct RenderStrokeStyle {
    std::int64_t argbColor = 0;  // the tool style's colour as stored, alpha included
    double opacity = 1.0;        // effective: item (faded) × style × highlight factor
    double thickness = 0.0;      // logical pixels; strokes scaled by their pressure
    RenderBrushForm brushForm = RenderBrushForm::solid;
    double startTaper = 0.0;
    double endTaper = 0.0;
    double velocityOpacity = 0.0;
    double footprintAspectRatio = 1.0;
    double rotation = 0.0;  // radians
    double hardness = 1.0;
    double grain = 0.0;
};

enum class BoardRenderCommandKind : std::uint8_t {
    beginFrame,
    clear,
    drawStroke,
    drawLine,
    drawArrow,
    drawRectangle,
    drawEllipse,
    drawText,
    drawNumberedMarker,
    drawLaserTrail,
    commitFrame,
};

class DrawStrokeCommand;

// One entry of the flat command list that describes a board frame for the native ink path.
// Commands are immutable; only `DrawStrokeCommand` carries drawing data, the others are told
// apart by their kind alone.
class BoardRenderCommand {
  public:
    virtual ~BoardRenderCommand() = default;
    BoardRenderCommand(const BoardRenderCommand&) = delete;
    BoardRenderCommand& operator=(const BoardRenderCommand&) = delete;

    BoardRenderCommandKind kind() const { return kind_; }
    RenderCommandLayer layer() const { return layer_; }

    // The command as a stroke command, or null for every other kind.
    const DrawStrokeCommand* asDrawStroke() const;

  protected:
    BoardRenderCommand(BoardRenderCommandKind kind, RenderCommandLayer layer)
        : kind_(kind), layer_(layer) {}

  private:
    BoardRenderCommandKind kind_;
    RenderCommandLayer layer_;
};

using BoardRenderCommandPtr = std::shared_ptr<const BoardRenderCommand>;

// A command of a kind that carries nothing beyond its layer.
template <BoardRenderCommandKind Kind>
class PlainRenderCommand final : public BoardRenderCommand {
  public:
    explicit PlainRenderCommand(RenderCommandLayer layer) : BoardRenderCommand(Kind, layer) {}
};

using DrawLineCommand = PlainRenderCommand<BoardRenderCommandKind::drawLine>;
using DrawArrowCommand = PlainRenderCommand<BoardRenderCommandKind::drawArrow>;
using DrawRectangleCommand = PlainRenderCommand<BoardRenderCommandKind::drawRectangle>;
using DrawEllipseCommand = PlainRenderCommand<BoardRenderCommandKind::drawEllipse>;
using DrawTextCommand = PlainRenderCommand<BoardRenderCommandKind::drawText>;
using DrawNumberedMarkerCommand = PlainRenderCommand<BoardRenderCommandKind::drawNumberedMarker>;

class BeginFrameCommand final : public BoardRenderCommand {
  public:
    BeginFrameCommand()
        : BoardRenderCommand(BoardRenderCommandKind::beginFrame, RenderCommandLayer::frame) {}
};

class ClearCommand final : public BoardRenderCommand {
  public:
    ClearCommand() : BoardRenderCommand(BoardRenderCommandKind::clear, RenderCommandLayer::frame) {}
};

// The laser trail held at least one run of two or more points of one stroke id.
class DrawLaserTrailCommand final : public BoardRenderCommand {
  public:
    DrawLaserTrailCommand()
        : BoardRenderCommand(BoardRenderCommandKind::drawLaserTrail, RenderCommandLayer::effect) {}
};

// Ends a frame; one shared instance serves every list.
class CommitFrameCommand final : public BoardRenderCommand {
    struct Key {
        explicit Key() = default;
    };

  public:
    explicit CommitFrameCommand(Key)
        : BoardRenderCommand(BoardRenderCommandKind::commitFrame, RenderCommandLayer::frame) {}

    static const std::shared_ptr<const CommitFrameCommand>& instance();
};

// A stroke item to draw: its id, samples in input order and resolved style.
class DrawStrokeCommand final : public BoardRenderCommand {
  public:
    using SampleList = std::vector<InkInputSample>;

    // `samples` must not be null. A stored stroke's command owns a copy of the samples; the
    // stroke being drawn hands over its own list, which the command shares without copying.
    DrawStrokeCommand(RenderCommandLayer layer, std::string id,
                      std::shared_ptr<const SampleList> samples, RenderStrokeStyle style,
                      bool isCurrentInput)
        : BoardRenderCommand(BoardRenderCommandKind::drawStroke, layer),
          id_(std::move(id)),
          samples_(std::move(samples)),
          style_(style),
          isCurrentInput_(isCurrentInput) {}

    const std::string& id() const { return id_; }
    const SampleList& samples() const { return *samples_; }
    // The list object itself, for callers that check whether it was shared or copied.
    const std::shared_ptr<const SampleList>& sampleList() const { return samples_; }
    const RenderStrokeStyle& style() const { return style_; }
    // True exactly when the command was built for the item being drawn.
    bool isCurrentInput() const { return isCurrentInput_; }

  private:
    std::string id_;
    std::shared_ptr<const SampleList> samples_;
    RenderStrokeStyle style_;
    bool isCurrentInput_;
};

using BoardRenderCommandList = std::vector<BoardRenderCommandPtr>;

}  // namespace corvane
