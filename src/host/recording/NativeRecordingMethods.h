#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "host/recording/RecordingSession.h"
#include "host/window/ScreenSource.h"
#include "toolkit/messaging/EventChannel.h"
#include "toolkit/messaging/MethodChannel.h"

namespace corvane::host {

class ChannelArguments;

// The window's side of screen recording: the eight recording methods, the one active session
// and the recording-events channel. UI thread only. Asynchronous answers hold this object
// weakly: once it is gone a call is not answered and nothing is sent.
class NativeRecordingMethods : public std::enable_shared_from_this<NativeRecordingMethods> {
  public:
    // `backend` may be null: nothing can be recorded then. Both must outlive this object.
    static std::shared_ptr<NativeRecordingMethods> create(RecordingBackend* backend,
                                                          const ScreenSource& screens);
    // Finishes a running movie (bounded) so that quitting never leaves an unplayable file.
    ~NativeRecordingMethods();
    NativeRecordingMethods(const NativeRecordingMethods&) = delete;
    NativeRecordingMethods& operator=(const NativeRecordingMethods&) = delete;

    // Answers one recording method; false when `method` is none of them.
    bool handle(std::string_view method, const ChannelArguments& arguments,
                const toolkit::PendingReply& reply);

    // The recording-events channel's two actions: a new listener hears the idle status at once.
    void listen(toolkit::EventSink sink);
    void cancel();

    // The fourteen-entry capability map.
    toolkit::Map capabilities() const;
    toolkit::Map currentStatus() const;

    // The status map without a session: {"phase", "elapsedMs": 0, "bytesWritten": 0} and the
    // optional entries given.
    static toolkit::Map plainStatus(std::string_view phase, const std::string* outputPath = nullptr,
                                    const MacOSRecordingFailure* failure = nullptr);

  private:
    NativeRecordingMethods(RecordingBackend* backend, const ScreenSource& screens)
        : backend_(backend), screens_(&screens) {}

    // Only what needs the sound devices asks the sound server (capabilities, start).
    RecordingSupport support() const;
    RecordingSupport screenSupport() const;
    bool canCaptureScreen() const;
    // "degraded" where recording works, else "unsupported".
    std::string_view serviceCapability() const;
    void answerFailure(const toolkit::PendingReply& reply, std::string_view operation,
                       const MacOSRecordingFailure& failure) const;
    void availableBytes(const ChannelArguments& arguments, const toolkit::PendingReply& reply);
    void start(const ChannelArguments& arguments, const toolkit::PendingReply& reply);
    void stop(const toolkit::PendingReply& reply);
    void send(const toolkit::Map& status) const;
    // The pixels of the display a "screen-N" id names; "screen-0" falls back to the first one.
    std::optional<PixelRect> recordingDisplay(const std::string& displayId) const;

    RecordingBackend* backend_;
    const ScreenSource* screens_;
    std::shared_ptr<RecordingSession> session_;
    std::optional<toolkit::EventSink> eventSink_;
};

}  // namespace corvane::host
