#pragma once

#include <span>
#include <vector>

#include "ink/InkEngine.h"

namespace corvane {

// The in-app ink engine: one dab per raw sample from closed formulas, without smoothing or a
// pressure curve. It serves when the pen-dynamics library is switched off, missing or failing;
// its dabs differ from the library's and nothing relies on the two agreeing. Stateless apart from
// the availability its builder gives it.
class VellumInkEngineFallback final : public InkEngine {
  public:
    // Brush-pen frames are resampled to at most this many samples, so one frame stays bounded.
    static constexpr std::size_t kMaxFrameSamples = 1536;

    explicit VellumInkEngineFallback(InkEngineAvailability availability)
        : availability_(std::move(availability)) {}

    InkEngineAvailability availability() const override { return availability_; }
    std::vector<ProcessedInkDab> processPressurePen(
        std::span<const InkInputSample> samples,
        const PressurePenSettings& settings) const override;
    ProcessedStrokeFrame processPressurePenFrame(const InkInputBatch& batch, std::int64_t argbColor,
                                                 std::int64_t sequence,
                                                 const PressurePenSettings& settings,
                                                 const std::string& strokeId) const override;

    // The samples a frame is built from: for brush pens, points spaced evenly along the path
    // (at least the settings' spacing clamped to 0.6..4 px, wider for long strokes) with the
    // first and last sample kept; the samples unchanged for every other kind.
    static std::vector<InkInputSample> frameSamples(std::span<const InkInputSample> samples,
                                                    const PressurePenSettings& settings);

  private:
    InkEngineAvailability availability_;
};

}  // namespace corvane
