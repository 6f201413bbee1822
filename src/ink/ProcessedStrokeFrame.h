#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ink/InkInputBatch.h"
#include "ink/ProcessedBrushCommand.h"
#include "ink/ProcessedStrokeBounds.h"

namespace corvane {

// Alpha convention of the colour that goes in, and of what the host produces.
enum class InkEngineAlphaFormat { straightSrgb, premultipliedNative };
// Which native frame cache a frame belongs to: that of the stored session or that of the stroke
// being drawn.
enum class ProcessedStrokeFrameOwnership {
    loomSessionNativeFrameCache,
    loomCurrentInputNativeFrameCache,
};

std::string_view processedStrokeFrameOwnershipName(ProcessedStrokeFrameOwnership ownership);

// One stroke as brush dabs for the host's native ink layer: the stroke's id, its submission
// sequence, the area it can touch and none or one brush command. The coordinate space and the two
// alpha formats are fixed. Immutable value; copies share the commands, and the frame map writers
// copy it field by field.
class ProcessedStrokeFrame {
  public:
    ProcessedStrokeFrame(std::string strokeId, std::int64_t sequence,
                         ProcessedStrokeBounds dirtyBounds,
                         std::vector<ProcessedBrushCommand> commands,
                         ProcessedStrokeFrameOwnership frameOwnership)
        : strokeId_(std::move(strokeId)),
          sequence_(sequence),
          dirtyBounds_(dirtyBounds),
          commands_(
              std::make_shared<const std::vector<ProcessedBrushCommand>>(std::move(commands))),
          frameOwnership_(frameOwnership) {}

    // The id of the board item.
    const std::string& strokeId() const { return strokeId_; }
    std::int64_t sequence() const { return sequence_; }
    InkSampleCoordinateSpace coordinateSpace() const {
        return InkSampleCoordinateSpace::boardLogical;
    }
    const ProcessedStrokeBounds& dirtyBounds() const { return dirtyBounds_; }
    // Empty for a stroke without dabs, else exactly one command.
    const std::vector<ProcessedBrushCommand>& commands() const { return *commands_; }
    InkEngineAlphaFormat inputAlphaFormat() const { return InkEngineAlphaFormat::straightSrgb; }
    InkEngineAlphaFormat outputAlphaFormat() const {
        return InkEngineAlphaFormat::premultipliedNative;
    }
    ProcessedStrokeFrameOwnership frameOwnership() const { return frameOwnership_; }

    // The same commands, shared, under another sequence.
    ProcessedStrokeFrame relabelled(std::int64_t sequence) const {
        ProcessedStrokeFrame copy = *this;
        copy.sequence_ = sequence;
        return copy;
    }

  private:
    std::string strokeId_;
    std::int64_t sequence_;
    ProcessedStrokeBounds dirtyBounds_;
    std::shared_ptr<const std::vector<ProcessedBrushCommand>> commands_;
    ProcessedStrokeFrameOwnership frameOwnership_;
};

}  // namespace corvane
