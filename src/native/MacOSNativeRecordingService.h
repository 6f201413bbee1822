#pragma once

#include <optional>

#include "native/MacOSNativeClient.h"
#include "recording/RecordingService.h"
#include "toolkit/messaging/BinaryMessenger.h"
#include "toolkit/messaging/EventChannel.h"

namespace corvane {

// Screen recording by the host: the method calls through the shared client, the status reports
// on "corvane_board/macos_native/recording_events".
class MacOSNativeRecordingService final : public RecordingService {
  public:
    MacOSNativeRecordingService(const MacOSNativeClient& client,
                                toolkit::BinaryMessenger& messenger);

    // One stream, made on first use and kept: its first listener makes the host start sending,
    // and an error on the channel reaches the listeners as a stream error.
    toolkit::Stream<RecordingStatus> status() override;
    Answer<RecordingPermissionState> permissionState() override;
    Answer<RecordingCapabilities> getCapabilities() override;
    Answer<RecordingStatus> start(const RecordingConfig& config) override;
    Answer<RecordingResult> stop() override;
    Answer<std::int64_t> availableBytesForOutputPath(const std::string& outputPath) override;

  private:
    const MacOSNativeClient* client_;
    toolkit::EventChannel events_;
    std::optional<toolkit::Stream<RecordingStatus>> status_;
};

}  // namespace corvane
