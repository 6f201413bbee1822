/*
 * Turns the user interface's recording requests into calls on the recording controllers and the
 * host's recording service. Starting and stopping discard the result they wait for, so the outcome
 * reaches the badge through the status stream, which is converted one status at a time.
 */
#include "app/runtime/RuntimeRecording.h"

#include <exception>
#include <system_error>

namespace corvane {

toolkit::Future<void> runtimeStartRecording(const RecordingStartCoordinator& coordinator,
                                            FileSystem& files,
                                            const std::string& recordingDirectory,
                                            const RecordingStartOptions& options) {
    // The folder has to exist before the request is sent. On an error nothing is started, and the
    // caller gets a failed future instead of an exception.
    if (const std::error_code error = files.createFolders(recordingDirectory)) {
        return toolkit::Future<void>::failed(
            std::make_exception_ptr(std::system_error(
                error, "cannot create the recordings folder " + recordingDirectory)),
            toolkit::Executor::requireCurrent());
    }
    RecordingStartRequest request;
    request.outputDirectory = recordingDirectory;
    request.displayId = options.displayId;
    request.includeMicrophone = options.includeMicrophone;
    request.includeSystemAudio = options.includeSystemAudio;
    // The status is ignored, so a start whose status reports a failure still completes this future
    // normally.
    return coordinator.start(std::move(request)).then([](const RecordingController::StatusResult&) {
    });
}

toolkit::Future<void> runtimeStopRecording(RecordingController& controller) {
    return controller.stop().then([](const RecordingController::StopResult&) {});
}

RecordingHudState recordingHudStateFor(const RecordingStatus& status) {
    // The switch has no default, so a compiler that warns about unhandled enumerators points at a
    // phase added later. A value outside the enum keeps this idle start value.
    RecordingHudPhase phase = RecordingHudPhase::idle;
    switch (status.phase) {
        case RecordingPhase::idle:
            phase = RecordingHudPhase::idle;
            break;
        case RecordingPhase::recording:
            phase = RecordingHudPhase::recording;
            break;
        case RecordingPhase::paused:
            phase = RecordingHudPhase::paused;
            break;
        case RecordingPhase::completed:
            phase = RecordingHudPhase::completed;
            break;
        case RecordingPhase::failed:
            phase = RecordingHudPhase::failed;
            break;
    }
    return RecordingHudState{phase, status.elapsed, status.message, status.outputPath};
}

toolkit::Stream<RecordingHudState> runtimeRecordingHudStates(
    const RecordingController& controller) {
    return controller.statusUpdates().map(&recordingHudStateFor);
}

RecordingStoragePreflight runtimeRecordingStoragePreflight(MacOSNativeServices& services) {
    return RecordingStoragePreflight::overHost(services.recording());
}

}  // namespace corvane
