/*
 * Connects recording to the host in two ways: method calls through a shared client, each paired
 * with the reader that decodes its reply, and a kept stream of status reports from an event
 * channel. The two paths share no state here, so a start or stop reply is not fed into the status
 * stream.
 */
#include "native/MacOSNativeRecordingService.h"

#include <string>

#include "native/MacOSNativeChannels.h"
#include "native/MacOSNativeRecordingReaders.h"
#include "native/MacOSNativeValueMappers.h"

namespace corvane {
namespace {

// Gives the calls below one service kind.
constexpr PlatformServiceKind kRecording = PlatformServiceKind::recording;

}  // namespace

// The client is borrowed and must outlive this service, while the event channel is a member of its
// own.
MacOSNativeRecordingService::MacOSNativeRecordingService(const MacOSNativeClient& client,
                                                         toolkit::BinaryMessenger& messenger)
    : client_(&client), events_(messenger, std::string(kMacOSNativeRecordingEventsChannel)) {}

toolkit::Stream<RecordingStatus> MacOSNativeRecordingService::status() {
    if (!status_) {
        // The reader keeps no state, so running it once per listener is harmless.
        status_ = events_.receiveBroadcastStream().map(readMacOSRecordingStatus);
    }
    return *status_;
}

RecordingService::Answer<RecordingPermissionState> MacOSNativeRecordingService::permissionState() {
    return client_->invoke<RecordingPermissionState>("getRecordingPermissionState",
                                                     readMacOSRecordingPermissionState, kRecording);
}

RecordingService::Answer<RecordingCapabilities> MacOSNativeRecordingService::getCapabilities() {
    return client_->invoke<RecordingCapabilities>("getRecordingCapabilities",
                                                  readMacOSRecordingCapabilities, kRecording);
}

// The reply and the events on the status stream go through the same reader, so both follow the
// same fallbacks.
RecordingService::Answer<RecordingStatus> MacOSNativeRecordingService::start(
    const RecordingConfig& config) {
    return client_->invoke<RecordingStatus>("startRecording", readMacOSRecordingStatus, kRecording,
                                            config.toJsonMap());
}

// The reply is read as a result, which has no start or update time.
RecordingService::Answer<RecordingResult> MacOSNativeRecordingService::stop() {
    return client_->invoke<RecordingResult>("stopRecording", readMacOSRecordingResult, kRecording);
}

// The path goes to the host unchanged; nothing is checked on this side.
RecordingService::Answer<std::int64_t> MacOSNativeRecordingService::availableBytesForOutputPath(
    const std::string& outputPath) {
    return client_->invoke<std::int64_t>(
        "getRecordingAvailableBytes",
        [](const toolkit::Value& value) { return macOSIntValue(value); }, kRecording,
        toolkit::Map{{"outputPath", outputPath}});
}

}  // namespace corvane
