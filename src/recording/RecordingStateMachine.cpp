/*
 * Moves a recording status between phases. A start replaces the whole status, so nothing of an
 * earlier run remains, whereas a failure edits it in place and keeps the run's output path, start
 * time and byte count. A refused start leaves the status untouched.
 */
#include "recording/RecordingStateMachine.h"

#include <algorithm>
#include <utility>

namespace corvane {

RecordingTransitionResult<RecordingStatus> RecordingStateMachine::start(
    const RecordingConfig& config, const RecordingCapabilities& capabilities, Instant now,
    RecordingPermissionState permission) {
    using Result = RecordingTransitionResult<RecordingStatus>;
    // Only a running or paused recording blocks a start; a failed one does not.
    if (status_.phase == RecordingPhase::recording || status_.phase == RecordingPhase::paused) {
        return Result::failed({RecordingFailureReason::alreadyRecording, std::nullopt});
    }
    if (permission != RecordingPermissionState::granted) {
        return Result::failed({RecordingFailureReason::permissionDenied, std::nullopt});
    }
    if (auto refusal = config.validate(capabilities)) {
        return Result::failed(std::move(*refusal));
    }
    status_ = RecordingStatus{.phase = RecordingPhase::recording,
                              .outputPath = config.outputPath,
                              .startedAt = now,
                              .updatedAt = now,
                              .elapsed = Duration{0},
                              .bytesWritten = 0,
                              .failureReason = std::nullopt,
                              .message = std::nullopt};
    return Result::success(status_);
}

// No phase is checked, so a failure is recorded from any of them. A start at 10 s and a failure at
// 14 s give 4 s; a clock set back to 8 s gives 0.
RecordingTransitionResult<RecordingStatus> RecordingStateMachine::fail(
    std::optional<std::string> message, Instant now, RecordingFailureReason reason) {
    // A clock stepped back since the start must not give a negative duration.
    const Duration elapsed = status_.startedAt
                                 ? std::max(Duration{0}, elapsedBetween(*status_.startedAt, now))
                                 : status_.elapsed;
    status_.phase = RecordingPhase::failed;
    status_.updatedAt = now;
    status_.elapsed = elapsed;
    status_.failureReason = reason;
    // Copied, because the return below moves the original into the result.
    status_.message = message;
    return RecordingTransitionResult<RecordingStatus>::failed({reason, std::move(message)});
}

}  // namespace corvane
