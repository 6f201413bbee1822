#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "ink/ProcessedInkDab.h"

namespace corvane {

// How the host draws a command's dabs. No engine of this system produces `eraseMask`; the
// router's checks know it.
enum class ProcessedBrushCommandKind { ribbon, marker, calligraphyRibbon, dab, eraseMask };
// How a command blends with what is below.
enum class ProcessedBrushBlendMode { sourceOver, marker, eraseMask };
enum class ProcessedStrokeCap { round, square };
enum class ProcessedStrokeJoin { round, bevel };

// The names written on the channel and in the log.
std::string_view processedBrushCommandKindName(ProcessedBrushCommandKind kind);
std::string_view processedBrushBlendModeName(ProcessedBrushBlendMode mode);
std::string_view processedStrokeCapName(ProcessedStrokeCap cap);
std::string_view processedStrokeJoinName(ProcessedStrokeJoin join);

// The dabs of one stroke with how to draw them. Immutable value.
class ProcessedBrushCommand {
  public:
    ProcessedBrushCommand(std::vector<ProcessedInkDab> dabs, ProcessedBrushCommandKind kind,
                          ProcessedBrushBlendMode blendMode, std::int64_t argbColor, double opacity,
                          ProcessedStrokeCap strokeCap, ProcessedStrokeJoin strokeJoin)
        : dabs_(std::move(dabs)),
          kind_(kind),
          blendMode_(blendMode),
          argbColor_(argbColor),
          opacity_(opacity),
          strokeCap_(strokeCap),
          strokeJoin_(strokeJoin) {}

    const std::vector<ProcessedInkDab>& dabs() const { return dabs_; }
    ProcessedBrushCommandKind kind() const { return kind_; }
    ProcessedBrushBlendMode blendMode() const { return blendMode_; }
    // 32-bit ARGB with straight alpha, as the stroke's style holds it.
    std::int64_t argbColor() const { return argbColor_; }
    double opacity() const { return opacity_; }
    ProcessedStrokeCap strokeCap() const { return strokeCap_; }
    ProcessedStrokeJoin strokeJoin() const { return strokeJoin_; }

  private:
    std::vector<ProcessedInkDab> dabs_;
    ProcessedBrushCommandKind kind_;
    ProcessedBrushBlendMode blendMode_;
    std::int64_t argbColor_;
    double opacity_;
    ProcessedStrokeCap strokeCap_;
    ProcessedStrokeJoin strokeJoin_;
};

}  // namespace corvane
