#pragma once

#include <optional>
#include <string>
#include <utility>

#include "recording/RecordingConfig.h"
#include "recording/RecordingStatus.h"
#include "time/Instant.h"

namespace corvane {

// Guards a recording start: the runtime checks every start here before asking the host, and
// moves it to failed when a start or stop fails. It enters only idle, recording and failed; the
// host reports paused and completed.
class RecordingStateMachine {
  public:
    static RecordingStateMachine initial() { return RecordingStateMachine(); }

    const RecordingStatus& status() const { return status_; }
    // The host's reports (paused and completed among them) replace the status as they arrive.
    void replaceStatus(RecordingStatus status) { status_ = std::move(status); }

    // Refuses a second recording, a permission other than granted and an invalid configuration,
    // in that order, leaving the status as it was; otherwise recording from `now`.
    RecordingTransitionResult<RecordingStatus> start(const RecordingConfig& config,
                                                     const RecordingCapabilities& capabilities,
                                                     Instant now,
                                                     RecordingPermissionState permission);
    // Failed from any phase, keeping the path, start time and bytes. Always answers the
    // failure itself, without a status.
    RecordingTransitionResult<RecordingStatus> fail(std::optional<std::string> message, Instant now,
                                                    RecordingFailureReason reason);

  private:
    RecordingStateMachine() = default;

    RecordingStatus status_;
};

}  // namespace corvane
