#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "host/window/HostGeometry.h"
#include "toolkit/messaging/Value.h"

namespace corvane::host {

struct MacOSRecordingStartConfig;

// Texts of what this host cannot record.
inline constexpr std::string_view kRecordingUnavailable =
    "Screen recording needs an X11 session and FFmpeg with x11grab, libx264 and the MP4 muxer.";
inline constexpr std::string_view kSystemAudioUnavailable =
    "System audio capture needs a PulseAudio server with a monitor of the default output.";
inline constexpr std::string_view kMicrophoneUnavailable =
    "Microphone capture needs a PulseAudio server with a default input.";
inline constexpr std::string_view kOverlayExclusionUnsupported =
    "Recording without the overlay is not supported on X11: the overlay is always recorded.";

// A failure of a recording method or session, rendered into the channel's failure reply.
struct MacOSRecordingFailure {
    std::string code;        // a failure code word of the channel contract
    std::string capability;  // a capability word
    bool recoverable = true;
    std::string message;

    // The status map's "failureReason" word.
    std::string_view failureReason() const {
        return code == "saveFailed" ? "saveFailed" : "nativeFailure";
    }
    bool operator==(const MacOSRecordingFailure&) const = default;
};

// What a session's start or stop ends with: its status map or a failure.
using RecordingOutcome = std::variant<toolkit::Map, MacOSRecordingFailure>;

// What this machine can record, found at run time.
struct RecordingSupport {
    bool screenCapture = false;  // the screen grabber, the H.264 encoder and the muxers exist
    bool systemAudio = false;
    bool microphone = false;
    // "granted", or "denied" where the session hides other clients' windows (Wayland).
    std::string screenPermission = "granted";
    std::string microphonePermission = "granted";
    // Why nothing can be recorded, where kRecordingUnavailable does not say it.
    std::string unavailableReason = {};
};

// One display recorded into one movie file. Capture and encoding run on threads of their own;
// every completion and handler runs on the UI thread. Created by a RecordingBackend.
class RecordingSession {
  public:
    using Completion = std::function<void(RecordingOutcome)>;

    virtual ~RecordingSession() = default;

    // Prepares the output and starts capturing; `completion` gets the "recording" status or the
    // failure, exactly once, unless the session is gone first.
    virtual void start(Completion completion) = 0;
    // Stops capturing and finishes the movie; `completion` gets the "completed" status or the
    // failure. A second stop is refused at once with "Recording is already stopping.".
    virtual void stop(Completion completion) = 0;
    // Finishes the movie for a program that is exiting, waiting at most `bound`; reports nothing.
    virtual void finishBeforeExit(std::chrono::milliseconds bound) = 0;
    // The live status map for a phase word.
    virtual toolkit::Map status(std::string_view phase) const = 0;
    // Set by the first stop, never cleared.
    virtual bool finishing() const = 0;
};

// Reports of a running session, called on the UI thread.
struct RecordingHandlers {
    // A "recording" status: when capture starts and at most once a second while writing.
    std::function<void(toolkit::Map status)> status;
    // Capture or writing failed for good; the session is over.
    std::function<void(MacOSRecordingFailure failure)> failure;
};

// The machine's recording facilities.
class RecordingBackend {
  public:
    virtual ~RecordingBackend() = default;

    // What never changes for this machine (screen capture, permissions); never waits. The sound
    // fields say nothing here.
    virtual RecordingSupport screenSupport() const = 0;
    // screenSupport() with the sound devices found so far; may wait briefly for the sound server.
    virtual RecordingSupport support() const = 0;
    // A session for `config` over `display` (in the window system's pixels); starts nothing.
    virtual std::shared_ptr<RecordingSession> createSession(const MacOSRecordingStartConfig& config,
                                                            const PixelRect& display,
                                                            RecordingHandlers handlers) = 0;
};

}  // namespace corvane::host
