#pragma once

#include <cstdint>
#include <string>

#include "ink/InkInputBatch.h"
#include "ink/PressurePenSettings.h"

namespace corvane {

// One solid or calligraphy stroke to turn into a processed frame, as the native ink router asks
// the ink engine for it. Plain value.
struct ProcessedStrokeFrameRequest {
    std::string strokeId;
    std::int64_t sequence = 0;
    InkInputBatch batch;
    std::int64_t argbColor = 0;  // 32-bit ARGB, straight alpha
    PressurePenSettings settings;
};

}  // namespace corvane
