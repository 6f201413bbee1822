/*
 * Runs a screen recording against the host and keeps its one status in a state machine. Start and
 * stop are coroutines that wait for the host's answers; they end in publish, which stores the
 * host's status, or in failStart or failStatus, which turn a failure into an answer with a text.
 * Reports the host sends on its own reach publish too, through the subscription made in create.
 * The machine is changed first and its status is sent to the subscribers after that.
 */
#include "app/controllers/RecordingController.h"

#include <utility>

#include "toolkit/async/Task.h"

namespace corvane {

namespace {

template <class T>
using HostAnswer = PlatformCallResult<T>;

}  // namespace

// The steps of start and stop as coroutines that hold the controller until they end.
struct RecordingController::Flow {
    // Failures go through failStart until the machine has accepted the recording, and through
    // failStatus from then on. The switch matters: failStart would see the accepted recording as a
    // running one and leave the status alone.
    static toolkit::Task<StatusResult> start(std::shared_ptr<RecordingController> self,
                                             RecordingConfig config) {
        const HostAnswer<RecordingCapabilities> capabilities =
            co_await self->recording_->getCapabilities();
        // A call can succeed and still carry no value. Then failure() is empty, failureFromHost
        // makes it nativeFailure without a message, and the answer reads "Recording failed."
        if (!capabilities.isSuccess() || !capabilities.value()) {
            co_return self->failStart(
                failureFromHost(capabilities.failure(), RecordingFailureReader::controller));
        }
        const HostAnswer<RecordingPermissionState> permission =
            co_await self->recording_->permissionState();
        if (!permission.isSuccess() || !permission.value()) {
            co_return self->failStart(
                failureFromHost(permission.failure(), RecordingFailureReader::controller));
        }
        // Another start may have got through while this one waited.
        const StatusResult local = self->machine_.start(config, *capabilities.value(),
                                                        self->clock_(), *permission.value());
        if (!local.succeeded()) {
            co_return self->failStart(*local.failure());
        }
        const HostAnswer<RecordingStatus> started = co_await self->recording_->start(config);
        if (!started.isSuccess() || !started.value()) {
            // The recording that fails here is this one, which the machine now holds as running.
            co_return self->failStatus(
                failureFromHost(started.failure(), RecordingFailureReader::controller));
        }
        // The host's status replaces the one the machine made in its local start, and the answer
        // is read back from the machine.
        self->publish(*started.value());
        co_return StatusResult::success(self->machine_.status());
    }

    static toolkit::Task<StopResult> stop(std::shared_ptr<RecordingController> self) {
        const HostAnswer<RecordingResult> stopped = co_await self->recording_->stop();
        if (!stopped.isSuccess() || !stopped.value()) {
            // failStatus has published the failure and filled in a missing message; only the
            // failure is carried over, since stop answers with another result type.
            const StatusResult failed = self->failStatus(
                failureFromHost(stopped.failure(), RecordingFailureReader::controller));
            co_return StopResult::failed(*failed.failure());
        }
        const RecordingResult& result = *stopped.value();
        // The phase and failure reason are taken from the host's result as they are. The start
        // time is dropped and the length remains in elapsed; updatedAt is our own clock, read
        // after the host answered.
        self->publish(RecordingStatus{.phase = result.phase,
                                      .outputPath = result.outputPath,
                                      .startedAt = std::nullopt,
                                      .updatedAt = self->clock_(),
                                      .elapsed = result.elapsed,
                                      .bytesWritten = result.bytesWritten,
                                      .failureReason = result.failureReason,
                                      .message = result.message});
        co_return StopResult::success(result);
    }
};

// Listening starts here and not in the constructor, because a weak pointer to the controller
// exists only once a shared pointer owns it.
std::shared_ptr<RecordingController> RecordingController::create(RecordingService& recording,
                                                                 Clock clock,
                                                                 toolkit::Executor& executor) {
    auto controller =
        std::make_shared<RecordingController>(Token{}, recording, std::move(clock), executor);
    // The controller owns the subscription, so a callback holding a shared pointer would keep the
    // controller alive forever. Locking the weak pointer keeps it alive just for one report.
    std::weak_ptr<RecordingController> weak = controller;
    controller->hostStatus_ = recording.status().listen([weak](const RecordingStatus& status) {
        if (const auto self = weak.lock()) {
            self->publish(status);
        }
    });
    return controller;
}

// Public only because make_shared has to reach it; the private Token keeps outside code from
// calling it, so each controller has the shared owner that shared_from_this needs.
RecordingController::RecordingController(Token, RecordingService& recording, Clock clock,
                                         toolkit::Executor& executor)
    : recording_(&recording), clock_(std::move(clock)), executor_(&executor), updates_(executor) {}

toolkit::Future<RecordingController::StatusResult> RecordingController::start(
    RecordingConfig config) {
    return Flow::start(shared_from_this(), std::move(config)).future();
}

toolkit::Future<RecordingController::StopResult> RecordingController::stop() {
    // Answered without asking the host. This failure carries no message, unlike those that pass
    // through failStart or failStatus; defaultMessage has the text.
    if (!isRecording()) {
        return toolkit::Future<StopResult>::ready(
            StopResult::failed({RecordingFailureReason::notRecording, std::nullopt}), *executor_);
    }
    return Flow::stop(shared_from_this()).future();
}

bool RecordingController::isRecording() const {
    const RecordingPhase phase = machine_.status().phase;
    return phase == RecordingPhase::recording || phase == RecordingPhase::paused;
}

RecordingController::StatusResult RecordingController::failStart(RecordingFailure failure) {
    // The reason is tested as well as the phase, so an alreadyRecording refusal never overwrites
    // the status, even if the phase is neither recording nor paused.
    if (isRecording() || failure.reason == RecordingFailureReason::alreadyRecording) {
        std::string message = failure.message.value_or(defaultMessage(failure.reason));
        return StatusResult::failed({failure.reason, std::move(message)});
    }
    return failStatus(std::move(failure));
}

RecordingController::StatusResult RecordingController::failStatus(RecordingFailure failure) {
    std::string message = failure.message.value_or(defaultMessage(failure.reason));
    // The machine gets the same text that subscribers will see, so a failure without a message is
    // stored with its default one.
    StatusResult answer = machine_.fail(std::move(message), clock_(), failure.reason);
    updates_.add(machine_.status());
    return answer;
}

void RecordingController::publish(RecordingStatus status) {
    // Statuses are not compared, so a host report and the answer to start may hand the same status
    // to the stream twice.
    machine_.replaceStatus(std::move(status));
    updates_.add(machine_.status());
}

std::string RecordingController::defaultMessage(RecordingFailureReason reason) {
    switch (reason) {
        case RecordingFailureReason::unsupported:
            return "Recording is not supported.";
        case RecordingFailureReason::permissionDenied:
            return "Screen recording permission is required before recording can start.";
        case RecordingFailureReason::invalidConfig:
            return "Recording config is invalid.";
        case RecordingFailureReason::invalidTransition:
            return "Recording state transition is invalid.";
        case RecordingFailureReason::alreadyRecording:
            return "A recording session is already active.";
        case RecordingFailureReason::notRecording:
            return "No recording session is active.";
        case RecordingFailureReason::saveFailed:
            return "Recording file could not be saved.";
        case RecordingFailureReason::diskFull:
            return "Not enough storage for recording.";
        // No default label, so the compiler can warn when a new reason has no text; these two
        // share the general sentence below.
        case RecordingFailureReason::nativeFailure:
        case RecordingFailureReason::unknown:
            break;
    }
    return "Recording failed.";
}

RecordingFailure RecordingController::failureFromHost(
    const std::optional<NativeServiceFailure>& failure, RecordingFailureReader reader) {
    if (!failure) {
        return {RecordingFailureReason::nativeFailure, std::nullopt};
    }
    const bool controller = reader == RecordingFailureReader::controller;
    // Codes that have no recording reason of their own keep this value.
    RecordingFailureReason reason = RecordingFailureReason::nativeFailure;
    switch (failure->code) {
        case NativeFailureCode::permissionDenied:
            reason = RecordingFailureReason::permissionDenied;
            break;
        case NativeFailureCode::unsupported:
            reason = RecordingFailureReason::unsupported;
            break;
        case NativeFailureCode::invalidConfig:
            reason = RecordingFailureReason::invalidConfig;
            break;
        case NativeFailureCode::diskFull:
            // For the same diskFull code the controller gets diskFull and the target selector gets
            // nativeFailure; the host's message is passed on in both cases.
            reason = controller ? RecordingFailureReason::diskFull
                                : RecordingFailureReason::nativeFailure;
            break;
        case NativeFailureCode::saveFailed:
            reason = controller ? RecordingFailureReason::saveFailed
                                : RecordingFailureReason::nativeFailure;
            break;
        case NativeFailureCode::unavailable:
        case NativeFailureCode::timeout:
        case NativeFailureCode::temporarilyUnavailable:
        case NativeFailureCode::unexpected:
            break;
    }
    return {reason, failure->message};
}

}  // namespace corvane
