/*
 * Plays the recording side without capturing anything. The backend keeps a shared pointer to each
 * session it creates, so a test can reach the one in use. Starting or stopping stores a completion
 * that the finish methods later take out and call, or that is called within the same call when
 * answers come at once. That is the backend's default, copied into a session at creation, so a
 * test that wants to delay an answer must switch it off beforehand.
 */
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/recording/MacOSRecordingStartConfig.h"
#include "host/recording/RecordingSession.h"

namespace corvane::host::testing {

// A session whose start and stop end when the test says (or at once, with `answerAtOnce`).
class FakeRecordingSession final : public RecordingSession {
  public:
    void start(Completion completion) override {
        // Stored first because finishStart takes the completion from this field.
        pendingStart = std::move(completion);
        if (answerAtOnce) {
            finishStart();
        }
    }
    void stop(Completion completion) override {
        if (finishingFlag) {
            // A second stop is refused at once, and the first one's completion stays where it is.
            // Nothing resets the flag, so this also holds after the stop has finished.
            completion(MacOSRecordingFailure{"temporarilyUnavailable", "temporarilyUnavailable",
                                             true, "Recording is already stopping."});
            return;
        }
        finishingFlag = true;
        pendingStop = std::move(completion);
        if (answerAtOnce) {
            finishStop();
        }
    }
    void finishBeforeExit(std::chrono::milliseconds bound) override {
        // Records the bound and marks the session as finishing, but calls no pending completion.
        finishingFlag = true;
        exitBound = bound;
    }
    toolkit::Map status(std::string_view phase) const override {
        return {{"phase", phase},           {"outputPath", config.outputPath},
                {"startedAtEpochMs", 1000}, {"updatedAtEpochMs", 2000},
                {"elapsedMs", elapsedMs},   {"bytesWritten", 4096}};
    }
    bool finishing() const override { return finishingFlag; }

    // Ends the start with the "recording" status (sent through the handler first) or `failure`.
    void finishStart(std::optional<MacOSRecordingFailure> failure = std::nullopt) {
        // Needs a pending start, since the completion is called unchecked. The field is emptied
        // before the call, so whatever the completion stores there is not wiped afterwards.
        auto completion = std::exchange(pendingStart, nullptr);
        if (failure) {
            completion(*failure);
            return;
        }
        handlers.status(status("recording"));
        completion(status("recording"));
    }
    void finishStop(std::optional<MacOSRecordingFailure> failure = std::nullopt) {
        auto completion = std::exchange(pendingStop, nullptr);
        if (failure) {
            completion(*failure);
        } else {
            // Unlike a finished start, the final status goes to the completion alone and not
            // through the handlers.
            completion(status("completed"));
        }
    }

    MacOSRecordingStartConfig config;
    PixelRect display;
    RecordingHandlers handlers;
    bool answerAtOnce = false;
    bool finishingFlag = false;
    std::int64_t elapsedMs = 1500;
    std::optional<std::chrono::milliseconds> exitBound;
    Completion pendingStart;
    Completion pendingStop;
};

class FakeRecordingBackend final : public RecordingBackend {
  public:
    RecordingSupport screenSupport() const override { return supported; }
    RecordingSupport support() const override { return supported; }
    std::shared_ptr<RecordingSession> createSession(const MacOSRecordingStartConfig& config,
                                                    const PixelRect& display,
                                                    RecordingHandlers handlers) override {
        auto session = std::make_shared<FakeRecordingSession>();
        // Filled in before the session is handed out, so the handlers are in place when start is
        // called.
        session->config = config;
        session->display = display;
        session->handlers = std::move(handlers);
        session->answerAtOnce = answerAtOnce;
        sessions.push_back(session);
        return session;
    }

    RecordingSupport supported{.screenCapture = true};
    bool answerAtOnce = true;
    std::vector<std::shared_ptr<FakeRecordingSession>> sessions;
};

}  // namespace corvane::host::testing
