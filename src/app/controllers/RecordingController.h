#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/NativeServiceFailure.h"
#include "recording/RecordingConfig.h"
#include "recording/RecordingFailure.h"
#include "recording/RecordingService.h"
#include "recording/RecordingStateMachine.h"
#include "recording/RecordingStatus.h"
#include "time/Clock.h"
#include "toolkit/async/Executor.h"
#include "toolkit/async/Future.h"
#include "toolkit/async/Stream.h"

namespace corvane {

// Who reads a host failure: the target selector keeps fewer reasons apart than the controller.
enum class RecordingFailureReader { controller, targetSelector };

// The application's side of a screen recording: asks the host to start and stop, keeps the
// recording status (the host's reports and its own transitions) and publishes every change.
// Every failure ends in a published failed status with a message, except two refusals that leave
// the status alone: a stop while nothing records, and a start while a recording runs (the running
// recording is not the one that failed). UI thread only; lives as long as its users hold it.
class RecordingController : public std::enable_shared_from_this<RecordingController> {
  private:
    struct Token {
        explicit Token() = default;
    };

  public:
    using StatusResult = RecordingTransitionResult<RecordingStatus>;
    using StopResult = RecordingTransitionResult<RecordingResult>;

    // Listens to the service's status reports at once. `recording` must outlive the controller.
    static std::shared_ptr<RecordingController> create(RecordingService& recording, Clock clock,
                                                       toolkit::Executor& executor);
    RecordingController(Token, RecordingService& recording, Clock clock,
                        toolkit::Executor& executor);
    RecordingController(const RecordingController&) = delete;
    RecordingController& operator=(const RecordingController&) = delete;

    // Capabilities, permission, the local check, then the host.
    toolkit::Future<StatusResult> start(RecordingConfig config);
    toolkit::Future<StopResult> stop();

    // Each change, delivered later, never inside the call that made it; no replay.
    toolkit::Stream<RecordingStatus> statusUpdates() const { return updates_.stream(); }
    const RecordingStatus& status() const { return machine_.status(); }
    // Recording or paused.
    bool isRecording() const;

    // The answer to a start that failed before reaching the host: the status turns failed and is
    // published, unless a recording runs, which the failed start must not end.
    StatusResult failStart(RecordingFailure failure);

    // The text of a failure that carries none.
    static std::string defaultMessage(RecordingFailureReason reason);
    // The recording failure of a failed host call (none: the call answered without a value).
    static RecordingFailure failureFromHost(const std::optional<NativeServiceFailure>& failure,
                                            RecordingFailureReader reader);

  private:
    struct Flow;

    StatusResult failStatus(RecordingFailure failure);
    void publish(RecordingStatus status);

    RecordingService* recording_;
    Clock clock_;
    toolkit::Executor* executor_;
    RecordingStateMachine machine_ = RecordingStateMachine::initial();
    toolkit::StreamController<RecordingStatus> updates_;
    // Last, so that it goes first: no report arrives into a half-destroyed controller.
    toolkit::Subscription hostStatus_;
};

}  // namespace corvane
