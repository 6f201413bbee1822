#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace corvane {

enum class RecordingHudPhase { idle, recording, paused, completed, failed };

// The recording status as the page shows it. The default value is the state before any status
// has arrived.
struct RecordingHudState {
    RecordingHudPhase phase = RecordingHudPhase::idle;
    std::chrono::microseconds elapsed{0};
    std::optional<std::string> message{};
    std::optional<std::string> outputPath{};

    friend bool operator==(const RecordingHudState&, const RecordingHudState&) = default;
};

}  // namespace corvane
