#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "board/BoardItem.h"
#include "board/BoardSession.h"
#include "board/LaserTrail.h"
#include "diagnostics/DiagnosticEvent.h"
#include "time/Instant.h"

namespace corvane {

// One frame offered to the host's native ink layer.
struct NativeInkFrame {
    std::int64_t sequence = 0;
    BoardSessionPtr session;
    BoardItemPtr currentItem;  // the item being drawn, or null
    double width = 0;          // the board in logical pixels
    double height = 0;
    Instant timestamp{};  // when the frame was composed
    std::shared_ptr<const LaserTrail> laserTrail = LaserTrail::empty();
    Duration laserTrailLifetime{0};
    Duration fadingInkLifetime{0};
};

// What became of one offered frame.
struct NativeInkSubmitResult {
    bool submitted = false;       // the frame went to the host
    bool nativePainting = false;  // the host's layer now paints the board's ink
    std::int64_t commandCount = 0;
    std::optional<std::string> reasonCode;  // why the ink is not, or no longer, native
    std::optional<std::string> reasonMessage;
    DiagnosticProperties diagnostics;  // for the submit event
};

}  // namespace corvane
