/*
 * Answers the recording calls of the host channel and owns the one session that may be active.
 * handle picks the method by name; start checks the request step by step, then creates and starts
 * a session, and stop asks it to finish. Results come back later through callbacks that hold this
 * object weakly, update session_ and answer the pending reply. Status changes also go to the event
 * sink while someone listens. A set session_ means a recording is starting, running or finishing,
 * and it blocks another start.
 */
#include "host/recording/NativeRecordingMethods.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "host/channel/ChannelArguments.h"
#include "host/channel/HostReplies.h"
#include "host/recording/MacOSRecordingStartConfig.h"
#include "host/recording/RecordingStorage.h"
#include "toolkit/text/WhiteSpace.h"

namespace corvane::host {

namespace {

using Reply = toolkit::PendingReply;

// How long quitting waits for a running movie to be finished.
constexpr std::chrono::milliseconds kExitFinishBound{5000};

// A back-end may refuse without giving a reason; the general text then keeps the message from
// being empty.
std::string unavailableMessage(const RecordingSupport& support) {
    return support.unavailableReason.empty() ? std::string(kRecordingUnavailable)
                                             : support.unavailableReason;
}

MacOSRecordingFailure unavailable(const RecordingSupport& support) {
    return {"unsupported", std::string(capability::kUnsupported), false,
            unavailableMessage(support)};
}

// Recoverable, because the same request can succeed once the active session has ended.
MacOSRecordingFailure busy() {
    return {"temporarilyUnavailable", std::string(capability::kTemporarilyUnavailable), true,
            "A recording session is already active."};
}

// The capability stays supported: the request is at fault, not the host.
MacOSRecordingFailure invalidRecordingConfig(std::string message) {
    return {"invalidConfig", std::string(capability::kSupported), true, std::move(message)};
}

MacOSRecordingFailure storageUnreadable(const std::string& description) {
    return {"unavailable", std::string(capability::kTemporarilyUnavailable), true,
            "Recording storage could not be queried: " + description};
}

// A window-system coordinate from a logical one, kept within X11's 16-bit range.
int devicePixels(double logical, double scale) {
    // 1280 at scale 1.5 gives 1920, and 40000 is held at 32767. Clamping before rounding keeps the
    // result within int. NaN would pass through the clamp unchanged, so it and the infinities
    // become 0 instead.
    const double value = logical * scale;
    return std::isfinite(value)
               ? static_cast<int>(std::lround(std::clamp(value, -32768.0, 32767.0)))
               : 0;
}

toolkit::List words(std::initializer_list<const char*> items) {
    toolkit::List list;
    for (const char* item : items) {
        list.emplace_back(item);
    }
    return list;
}

}  // namespace

// The object must be owned by a shared_ptr, since start and stop take weak_from_this for their
// callbacks; on an object held any other way those pointers would be empty and no outcome would be
// handled.
std::shared_ptr<NativeRecordingMethods> NativeRecordingMethods::create(
    RecordingBackend* backend, const ScreenSource& screens) {
    return std::shared_ptr<NativeRecordingMethods>(new NativeRecordingMethods(backend, screens));
}

// Gives a running movie up to five seconds to be completed. A session already finishing is not
// asked a second time.
NativeRecordingMethods::~NativeRecordingMethods() {
    if (session_ && !session_->finishing()) {
        session_->finishBeforeExit(kExitFinishBound);
    }
}

RecordingSupport NativeRecordingMethods::support() const {
    return backend_ != nullptr ? backend_->support() : RecordingSupport{.screenPermission = ""};
}

RecordingSupport NativeRecordingMethods::screenSupport() const {
    return backend_ != nullptr ? backend_->screenSupport() : RecordingSupport{};
}

bool NativeRecordingMethods::canCaptureScreen() const {
    return screenSupport().screenCapture;
}

// Degraded is the best word given here, even when capturing works; supported is never reported for
// the service as a whole.
std::string_view NativeRecordingMethods::serviceCapability() const {
    return canCaptureScreen() ? capability::kDegraded : capability::kUnsupported;
}

// True means the name was recognised, not that the reply has been answered: start and stop may
// answer later from a callback. For an unknown name the reply is left untouched.
bool NativeRecordingMethods::handle(std::string_view method, const ChannelArguments& arguments,
                                    const Reply& reply) {
    if (method == "getRecordingCapabilities") {
        reply.success(successResult(capabilities(), serviceCapability()));
    } else if (method == "getRecordingPermissionState") {
        const RecordingSupport current = screenSupport();
        if (!current.screenCapture) {
            reply.success(successResult("unsupported", capability::kUnsupported));
        } else if (current.screenPermission == "granted") {
            reply.success(successResult("granted", capability::kDegraded));
        } else {
            // Any permission word other than "granted" is reported as denied.
            reply.success(successResult("denied", capability::kPermissionRequired));
        }
    } else if (method == "currentRecordingStatus") {
        reply.success(successResult(currentStatus(), serviceCapability()));
    } else if (method == "getRecordingAvailableBytes") {
        availableBytes(arguments, reply);
    } else if (method == "startRecording") {
        start(arguments, reply);
    } else if (method == "stopRecording") {
        stop(reply);
    } else if (method == "pauseRecording" || method == "resumeRecording") {
        // Copied into a string because the failure carries its own capability text, as the other
        // failures here do.
        const std::string word(serviceCapability());
        answerFailure(reply, method,
                      {"unsupported", word, false,
                       "Pause and resume are not supported by the macOS recording adapter yet."});
    } else {
        return false;
    }
    return true;
}

void NativeRecordingMethods::listen(toolkit::EventSink sink) {
    eventSink_ = std::move(sink);
    // A new listener gets an idle status at once, so it has a value before a session reports
    // anything.
    eventSink_->success(plainStatus("idle"));
}

void NativeRecordingMethods::cancel() {
    eventSink_.reset();
}

// Builds a status without asking a session, so time and bytes are 0. The path and the failure are
// added only when given; their keys are otherwise absent.
toolkit::Map NativeRecordingMethods::plainStatus(std::string_view phase,
                                                 const std::string* outputPath,
                                                 const MacOSRecordingFailure* failure) {
    toolkit::Map status{{"phase", phase}, {"elapsedMs", 0}, {"bytesWritten", 0}};
    if (outputPath != nullptr) {
        status.set("outputPath", *outputPath);
    }
    if (failure != nullptr) {
        status.set("failureReason", failure->failureReason());
        status.set("message", failure->message);
    }
    return status;
}

// The screen decides the rest: without screen capture both audio kinds are reported as unsupported
// and the format lists are empty, even if the sound server could deliver audio.
toolkit::Map NativeRecordingMethods::capabilities() const {
    const RecordingSupport current = support();
    const bool screen = current.screenCapture;
    return {
        {"screenCaptureSupported", screen},
        {"systemAudioSupported", screen && current.systemAudio},
        {"microphoneSupported", screen && current.microphone},
        {"pauseResumeSupported", false},
        // Without a compositor X11 cannot leave one window out of a capture.
        {"overlayCapturePolicy", screen ? "includeOverlay" : "unsupported"},
        {"supportedContainerFormats", screen ? words({"mov", "mp4"}) : toolkit::List{}},
        {"supportedVideoCodecs", screen ? words({"h264"}) : toolkit::List{}},
        {"rawFrameDeliveryToLoom", false},
        {"rawAudioDeliveryToLoom", false},
        {"knownLimitations", words({"drmProtectedContent", "hdrColorConversion"})},
        {"minimumOS", "X11"},
        {"screenRecordingPermission", screen ? current.screenPermission : "unsupported"},
        {"microphonePermission", current.microphonePermission == "granted" ? "granted" : "denied"},
        {"note", screen ? "Screen capture is host-owned (X11, H.264 through FFmpeg); audio comes "
                          "from PulseAudio. The overlay is always part of the recording."
                        : unavailableMessage(current)},
    };
}

// A session that is finishing but still registered reports "completed", although its stop outcome
// may not have arrived yet. Without screen capture the answer is idle whether or not a session is
// set.
toolkit::Map NativeRecordingMethods::currentStatus() const {
    if (!session_ || !canCaptureScreen()) {
        return plainStatus("idle");
    }
    return session_->status(session_->finishing() ? "completed" : "recording");
}

void NativeRecordingMethods::answerFailure(const Reply& reply, std::string_view operation,
                                           const MacOSRecordingFailure& failure) const {
    // Failures travel as a successful channel reply whose content describes the failure, so
    // callers must look into the result to tell the two apart.
    reply.success(
        failureResult(HostFailure{"recording", std::string(operation), failure.code,
                                  failure.capability, failure.recoverable, failure.message}));
}

void NativeRecordingMethods::availableBytes(const ChannelArguments& arguments, const Reply& reply) {
    const std::string* path = arguments.at("outputPath").asString();
    // Trimming only decides whether the path is blank; the query below gets it exactly as sent.
    if (path == nullptr || toolkit::trimWhiteSpace(*path).empty()) {
        answerFailure(reply, "getRecordingAvailableBytes",
                      invalidRecordingConfig("Recording output path is required."));
        return;
    }
    const auto available = recordingAvailableBytes(*path);
    if (const auto* bytes = std::get_if<std::int64_t>(&available)) {
        reply.success(successResult(*bytes, capability::kSupported));
    } else {
        answerFailure(reply, "getRecordingAvailableBytes",
                      storageUnreadable(std::get<std::string>(available)));
    }
}

// Finds the screen for an id of the form "screen-N" and gives its rectangle in device pixels, or
// nothing when no screen matches.
std::optional<PixelRect> NativeRecordingMethods::recordingDisplay(
    const std::string& displayId) const {
    const auto screens = screens_->screens();
    const auto pixels = [](const ScreenDescription& screen) {
        // A scale that is zero, negative or not finite counts as 1, so a bad report cannot
        // collapse or mirror the rectangle.
        const double scale =
            std::isfinite(screen.scaleFactor) && screen.scaleFactor > 0 ? screen.scaleFactor : 1;
        // A 1280 by 720 frame at x 1280 with scale 1.5 becomes 1920 by 1080 at x 1920. Width and
        // height are at least 1, so the rectangle is never empty.
        return PixelRect{devicePixels(screen.frame.x, scale), devicePixels(screen.frame.y, scale),
                         std::max(1, devicePixels(screen.frame.width, scale)),
                         std::max(1, devicePixels(screen.frame.height, scale))};
    };
    for (std::size_t index = 0; index < screens.size(); ++index) {
        // N is the display number where the screen has one, else its place in the list. If two
        // screens yield the same N, the first wins.
        const auto number = screens[index].displayNumber
                                ? std::to_string(*screens[index].displayNumber)
                                : std::to_string(index);
        if (displayId == "screen-" + number) {
            return pixels(screens[index]);
        }
    }
    // Reached when no screen is numbered 0. With displays 3 and 5, "screen-5" is found above,
    // while "screen-0" falls back to the first in the list.
    if (displayId == "screen-0" && !screens.empty()) {
        return pixels(screens.front());
    }
    return std::nullopt;
}

void NativeRecordingMethods::start(const ChannelArguments& arguments, const Reply& reply) {
    constexpr std::string_view kOperation = "startRecording";
    // Read once, so the permission check and the validation below judge the same snapshot.
    const RecordingSupport current = support();
    // The steps in order; the first that fails answers.
    // 1. Whether this host can record at all, and may.
    if (!current.screenCapture) {
        answerFailure(reply, kOperation, unavailable(current));
        return;
    }
    if (current.screenPermission != "granted") {
        answerFailure(reply, kOperation,
                      {"permissionDenied", std::string(capability::kPermissionRequired), true,
                       "Screen Recording permission is required before macOS recording can "
                       "start."});
        return;
    }
    // 2. One session at a time.
    if (session_) {
        answerFailure(reply, kOperation, busy());
        return;
    }
    // 3. Read the configuration, then 4. check it.
    auto read = MacOSRecordingStartConfig::from(arguments);
    if (const auto* message = std::get_if<std::string>(&read)) {
        answerFailure(reply, kOperation, invalidRecordingConfig(*message));
        return;
    }
    // Refers into read, which therefore has to live until the session has been created.
    const auto& config = std::get<MacOSRecordingStartConfig>(read);
    if (const auto failure = validateRecordingConfig(config, current)) {
        answerFailure(reply, kOperation, *failure);
        return;
    }
    // 5. The display to record.
    const auto display = recordingDisplay(config.displayId);
    if (!display) {
        answerFailure(reply, kOperation,
                      invalidRecordingConfig(
                          "Recording target display is unavailable: " + config.displayId + "."));
        return;
    }
    // 6. Create, register and start the session.
    std::weak_ptr<NativeRecordingMethods> weak = weak_from_this();
    // Filled once the session exists: a late report of an ended session must not end a newer one.
    auto created = std::make_shared<std::weak_ptr<RecordingSession>>();
    // Both handlers hold this object weakly, as the session is owned by it and a strong pointer
    // would keep the two alive in a circle.
    RecordingHandlers handlers{
        .status =
            [weak](const toolkit::Map& status) {
                if (const auto self = weak.lock()) {
                    self->send(status);
                }
            },
        .failure =
            [weak, created, outputPath = config.outputPath](const MacOSRecordingFailure& failure) {
                const auto self = weak.lock();
                // The test for a set session_ matters: once the session is gone both sides would
                // be null and compare equal, and a failure would be announced with nothing
                // running. A report made while createSession is still running is ignored too,
                // since created is not filled yet.
                if (self && self->session_ && self->session_ == created->lock()) {
                    self->session_.reset();
                    self->send(plainStatus("failed", &outputPath, &failure));
                }
            },
    };
    // Registered before start is called, so an outcome or failure delivered during that call
    // already finds its session.
    session_ = backend_->createSession(config, *display, std::move(handlers));
    *created = session_;
    // Weak, so the callback handed to the session does not keep that session alive.
    std::weak_ptr<RecordingSession> started = session_;
    // The capability word is worked out now and copied, so the later answer describes the host as
    // it was when the call came in.
    session_->start([weak, started, reply,
                     capability = std::string(serviceCapability())](RecordingOutcome outcome) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (const auto* failure = std::get_if<MacOSRecordingFailure>(&outcome)) {
            // The failure handler may have cleared the session already, and a newer one may have
            // taken its place; only the session this callback belongs to is removed. The reply is
            // answered in either case.
            if (self->session_ == started.lock()) {
                self->session_.reset();
            }
            self->answerFailure(reply, "startRecording", *failure);
            return;
        }
        reply.success(successResult(std::get<toolkit::Map>(std::move(outcome)), capability));
    });
}

void NativeRecordingMethods::stop(const Reply& reply) {
    constexpr std::string_view kOperation = "stopRecording";
    if (!canCaptureScreen()) {
        answerFailure(reply, kOperation, unavailable(screenSupport()));
        return;
    }
    if (!session_) {
        answerFailure(reply, kOperation, invalidRecordingConfig("No active recording session."));
        return;
    }
    // A second stop is refused rather than queued; the first one keeps its own reply.
    if (session_->finishing()) {
        answerFailure(reply, kOperation,
                      {"temporarilyUnavailable", std::string(capability::kTemporarilyUnavailable),
                       true, "Recording is already stopping."});
        return;
    }
    std::weak_ptr<NativeRecordingMethods> weak = weak_from_this();
    // session_ stays set while the movie is being finished, so a start in that time is answered as
    // busy.
    session_->stop(
        [weak, reply, capability = std::string(serviceCapability())](RecordingOutcome outcome) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // Cleared before the status goes out, so whoever reacts to it can start a new
            // recording at once. The outcome is held by value and outlives the session.
            self->session_.reset();
            if (const auto* failure = std::get_if<MacOSRecordingFailure>(&outcome)) {
                // No path is passed, so unlike a failure during recording this status has no
                // outputPath.
                self->send(plainStatus("failed", nullptr, failure));
                self->answerFailure(reply, "stopRecording", *failure);
                return;
            }
            const auto& status = std::get<toolkit::Map>(outcome);
            // Listeners get the final status before the caller gets its reply, and both carry the
            // same map.
            self->send(status);
            reply.success(successResult(status, capability));
        });
}

// Without a listener the status is dropped, not kept for a later one.
void NativeRecordingMethods::send(const toolkit::Map& status) const {
    if (eventSink_) {
        eventSink_->success(status);
    }
}

}  // namespace corvane::host
