#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "recording/RecordingWords.h"
#include "time/Instant.h"

namespace corvane {

// Where a recording stands, as the host last reported it or the state machine decided.
struct RecordingStatus {
    RecordingPhase phase = RecordingPhase::idle;
    std::optional<std::string> outputPath;
    std::optional<Instant> startedAt;
    std::optional<Instant> updatedAt;
    Duration elapsed{0};
    std::int64_t bytesWritten = 0;
    std::optional<RecordingFailureReason> failureReason;
    std::optional<std::string> message;

    bool operator==(const RecordingStatus&) const = default;
};

// What a stop gives back.
struct RecordingResult {
    RecordingPhase phase = RecordingPhase::idle;
    std::optional<std::string> outputPath;
    Duration elapsed{0};
    std::int64_t bytesWritten = 0;
    std::optional<RecordingFailureReason> failureReason;
    std::optional<std::string> message;

    bool operator==(const RecordingResult&) const = default;
};

}  // namespace corvane
