/*
 * Chains the checks that come before a recording and hands the finished configuration to the
 * controller. Each step needs the one before: the target and path go into the configuration, and
 * the storage check reads its path and bit rates. All failures are answered by the controller's
 * failStart, so they share its rule about a running recording.
 */
#include "app/controllers/RecordingStartCoordinator.h"

#include "toolkit/async/Task.h"

namespace corvane {

namespace {

using StatusResult = RecordingStartCoordinator::StatusResult;
using Collaborators = RecordingStartCoordinator::Collaborators;

// The shared pointer keeps the collaborators, and with them the controller, alive across the waits
// even if the coordinator is destroyed meanwhile.
toolkit::Task<StatusResult> startSteps(std::shared_ptr<const Collaborators> collaborators,
                                       RecordingStartRequest request) {
    RecordingController& controller = *collaborators->controller;
    // Nothing is asked of the host for a start that cannot go ahead, and the running
    // recording's status stays as it is.
    if (controller.isRecording()) {
        co_return controller.failStart({RecordingFailureReason::alreadyRecording, std::nullopt});
    }
    const RecordingTargetSelector::TargetResult target =
        co_await collaborators->targetSelector.resolveTarget(request.displayId);
    if (!target.succeeded() || !target.value()) {
        // The fallback covers a target that succeeded without a value and so has no failure to
        // pass on.
        co_return controller.failStart(target.failure().value_or(RecordingFailure{
            RecordingFailureReason::invalidConfig, "Recording target could not be resolved."}));
    }
    const RecordingOutputPathPlanner::PathResult path =
        collaborators->pathPlanner.create(request.outputDirectory, request.nameStem);
    if (!path.succeeded() || !path.value()) {
        co_return controller.failStart(path.failure().value_or(
            RecordingFailure{RecordingFailureReason::invalidConfig,
                             "Recording output path could not be resolved."}));
    }
    RecordingConfig config =
        RecordingConfig::fromVideoProfile(request.videoProfile, *path.value(), *target.value(),
                                          request.includeMicrophone, request.includeSystemAudio);
    // fromVideoProfile is not given the overlay choice, so it is set afterwards.
    config.includeOverlay = request.includeOverlay;
    const RecordingStoragePreflight::ReportResult room =
        co_await collaborators->storagePreflight.check(config);
    if (!room.succeeded()) {
        co_return controller.failStart(*room.failure());
    }
    // Another start may have begun during the waits above; the controller's own local check
    // decides that case.
    co_return co_await controller.start(std::move(config));
}

}  // namespace

toolkit::Future<StatusResult> RecordingStartCoordinator::start(
    RecordingStartRequest request) const {
    return startSteps(state_, std::move(request)).future();
}

}  // namespace corvane
