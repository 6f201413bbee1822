#pragma once

// Stand-in until the runtime's value types land; replaced on merge.
#include <cstdint>
#include <optional>
#include <string>

#include "board/Instant.h"

namespace corvane {

enum class RecordingHudPhase : std::uint8_t { idle, recording, paused, completed, failed };

struct RecordingHudState {
    RecordingHudPhase phase = RecordingHudPhase::idle;
    Duration elapsed{0};
    std::optional<std::string> message{};
    std::optional<std::string> outputPath{};
};

}  // namespace corvane
