#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board/InkInputSample.h"
#include "ink/InkEngineAvailability.h"
#include "ink/InkInputBatch.h"
#include "ink/PressurePenSettings.h"
#include "ink/ProcessedInkDab.h"
#include "ink/ProcessedStrokeFrame.h"

namespace corvane {

// What every ink engine offers: the pen-dynamics library engine, the in-app fallback and the
// pipeline that chooses between them. Engines are immutable and run on the UI thread.
class InkEngine {
  public:
    virtual ~InkEngine() = default;

    // Whether the library engine serves, with the reason when it does not.
    virtual InkEngineAvailability availability() const = 0;
    // The dabs of one stroke, in stroke order; may throw.
    virtual std::vector<ProcessedInkDab> processPressurePen(
        std::span<const InkInputSample> samples, const PressurePenSettings& settings) const = 0;
    // The stroke as one processed frame of its dabs (session ownership); may throw.
    virtual ProcessedStrokeFrame processPressurePenFrame(const InkInputBatch& batch,
                                                         std::int64_t argbColor,
                                                         std::int64_t sequence,
                                                         const PressurePenSettings& settings,
                                                         const std::string& strokeId) const = 0;

  protected:
    InkEngine() = default;
    InkEngine(const InkEngine&) = default;
    InkEngine& operator=(const InkEngine&) = default;
};

}  // namespace corvane
