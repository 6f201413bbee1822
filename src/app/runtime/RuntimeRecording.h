#pragma once

#include <memory>
#include <string>

#include "app/controllers/RecordingController.h"
#include "app/controllers/RecordingStartCoordinator.h"
#include "app/runtime/RecordingHudState.h"
#include "native/MacOSNativeServices.h"
#include "storage/FileSystem.h"
#include "toolkit/async/Future.h"
#include "toolkit/async/Stream.h"

namespace corvane {

// The recording operations the bootstrap hands to the user interface.

// Creates the recordings folder (with its parents), then starts a recording of the options'
// display into it. The start's answer stays with the status stream; a folder that cannot be
// created fails the future.
toolkit::Future<void> runtimeStartRecording(const RecordingStartCoordinator& coordinator,
                                            FileSystem& files,
                                            const std::string& recordingDirectory,
                                            const RecordingStartOptions& options);

// Stops the running recording; the answer stays with the status stream.
toolkit::Future<void> runtimeStopRecording(RecordingController& controller);

// The controller's statuses as the recording badge shows them.
toolkit::Stream<RecordingHudState> runtimeRecordingHudStates(const RecordingController& controller);
RecordingHudState recordingHudStateFor(const RecordingStatus& status);

RecordingStoragePreflight runtimeRecordingStoragePreflight(MacOSNativeServices& services);

}  // namespace corvane
