#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "board/InkInputSample.h"
#include "ink/InkTileStep.h"
#include "ink/PressurePenSettings.h"
#include "ink/ProcessedStrokeBounds.h"
#include "ink/TextureTileFrameRequest.h"

namespace corvane {

// Paints one textured stroke from its raw samples, step by step, in a fixed order:
// - pencil: a thin core line; with grain above 0.05, per segment two edge fibres and short grain
//   strokes placed by the grain;
// - ink brush: the tapered ribbon filled at the stroke's mean speed opacity; with grain, a hair
//   along every second segment;
// - dry brush: a core line, then per segment bristles placed by the grain (at least 0.65);
// - one sample: a dot; no samples: nothing.
// Widths come from maxRadius (D = 2 maxRadius), whatever the pressure.
class TextureBrushPainter {
  public:
    TextureBrushPainter(std::span<const InkInputSample> samples,
                        const PressurePenSettings& settings, TextureBrushTileKind kind,
                        std::int64_t grainSeed)
        : samples_(samples), settings_(settings), kind_(kind), grainSeed_(grainSeed) {}

    // The pixel area the steps can touch: the samples' box widened by the farthest any step
    // reaches from the polyline (its offset plus its half width and ramp) and half a pixel.
    // None without samples; NaN or infinite when a sample is.
    std::optional<ProcessedStrokeBounds> reachBounds() const;

    // The drawing steps in the order they are drawn.
    std::vector<InkTileStep> steps() const;

  private:
    // How far from the polyline a pixel centre can be drawn.
    double reach() const;
    // One merged segment per pair of consecutive samples.
    void paintCoreLine(std::vector<InkTileStep>& steps, double width, double opacity) const;
    void paintPencil(std::vector<InkTileStep>& steps) const;
    void paintInkBrush(std::vector<InkTileStep>& steps) const;
    void paintDryBrush(std::vector<InkTileStep>& steps) const;

    std::span<const InkInputSample> samples_;
    PressurePenSettings settings_;
    TextureBrushTileKind kind_;
    std::int64_t grainSeed_;
};

}  // namespace corvane
