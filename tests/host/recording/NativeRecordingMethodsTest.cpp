// The recording methods of the real window over a fake recording backend, called through the
// real channel: statuses on the events channel and the replies that carry them, the one
// session, the failures, free space and the exit path.

#include "host/recording/NativeRecordingMethods.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "host/recording/RecordingStorage.h"
#include "host/support/HostHarness.h"
#include "support/ScratchFolder.h"
#include "toolkit/messaging/EventChannel.h"

namespace corvane::host {
namespace {

using testing::FakeRecordingSession;
using testing::HostHarness;
using toolkit::List;
using toolkit::Map;
using toolkit::Value;

// Both the greeting of a new listener and the answer to currentRecordingStatus when no session is
// registered. Maps are compared whole, so an extra key such as outputPath would fail the
// comparison.
const Map kIdle{{"phase", "idle"}, {"elapsedMs", 0}, {"bytesWritten", 0}};

// Sessions here do not answer by themselves: a test sends a request, lets the executor run, and
// then calls finishStart or finishStop on the fake. That opens the gap between request and reply
// in which the busy and stopping states can be seen.
class NativeRecordingMethodsTest : public ::testing::Test {
  protected:
    NativeRecordingMethodsTest() {
        // The two screens differ in scale, so a mix-up of logical units and pixels shows: the
        // right one, at 1280 with a width of 960 and scale 2, must be captured at pixel 2560 with
        // a width of 1920.
        host.screens.list = {
            {7, "left", {0, 0, 1280, 720}, {0, 0, 1280, 700}, 1},
            {9, "right", {1280, 0, 960, 540}, {1280, 0, 960, 540}, 2},
        };
        host.recording.answerAtOnce = false;
    }

    // The callback holds a reference to the list, so the list has to outlive the subscription; the
    // tests declare it first for that reason. The greeting arrives when the executor next runs,
    // not during this call.
    toolkit::Subscription listen(List& events) {
        return toolkit::EventChannel(host.link.app(), std::string(kRecordingEventsChannel))
            .receiveBroadcastStream()
            .listen([&events](const Value& event) { events.push_back(event); });
    }

    static Map startArguments(std::string displayId = "screen-7") {
        return {{"outputPath", "/tmp/take.mp4"}, {"target", Map{{"displayId", displayId}}}};
    }

    // Starts a recording whose session starts at once; the session.
    FakeRecordingSession& startRecording(std::string displayId = "screen-7") {
        // Switched on for this one start, because host.call needs the reply at once. Both flags
        // are then switched off, so later starts and this session's stop wait for the test to
        // finish them.
        host.recording.answerAtOnce = true;
        const Map reply = host.call("startRecording", startArguments(std::move(displayId)));
        EXPECT_EQ(reply.get("ok"), Value(true)) << Value(reply);
        host.recording.answerAtOnce = false;
        host.recording.sessions.back()->answerAtOnce = false;
        return *host.recording.sessions.back();
    }

    // A reply that is no failure comes back as text too, so a failed comparison prints the whole
    // reply instead of crashing on a null pointer.
    static std::string failureMessage(const Map& reply) {
        const Map* failure = reply.get("failure").asMap();
        const std::string* message =
            failure != nullptr ? failure->get("message").asString() : nullptr;
        if (message != nullptr) {
            return *message;
        }
        std::ostringstream text;
        text << "(not a failure) " << Value(reply);
        return text.str();
    }

    HostHarness host;
};

TEST_F(NativeRecordingMethodsTest, StatusesGoToTheLatestListenerAndMatchTheReplies) {
    List events;
    const auto subscription = listen(events);
    host.executor.runUntilIdle();
    ASSERT_EQ(events, List{Value(kIdle)});

    // invoke returns a pending result, unlike call, so the session can be inspected before its
    // start has finished. The executor must run first, or there would be no session to take from
    // the list.
    const auto started = host.native.invoke("startRecording", startArguments());
    host.executor.runUntilIdle();
    FakeRecordingSession& session = *host.recording.sessions.back();
    EXPECT_EQ(session.display, (PixelRect{0, 0, 1280, 720}));
    session.finishStart();
    host.executor.runUntilIdle();
    const Value startReply = std::get<Value>(started.peek()->value());
    EXPECT_EQ(startReply.asMap()->get("capability"), Value("degraded"));
    // The reply and the event must carry the same status, so that a caller may rely on either one.
    EXPECT_EQ(startReply.asMap()->get("value"), events.back());
    EXPECT_EQ(events.back().asMap()->get("phase"), Value("recording"));

    // A new listener hears "idle" even now; the running recording is not disturbed.
    List later;
    // From here on the second listener takes the place of the first, whose list gets nothing more.
    const auto second = listen(later);
    host.executor.runUntilIdle();
    EXPECT_EQ(later, List{Value(kIdle)});
    EXPECT_EQ(host.valueOf("currentRecordingStatus").asMap()->get("phase"), Value("recording"));

    // Refused before the back-end is asked for a session, which is why the number of sessions
    // stays at one.
    const Map busy = host.call("startRecording", startArguments());
    EXPECT_EQ(failureMessage(busy), "A recording session is already active.");
    EXPECT_EQ(host.recording.sessions.size(), 1u);

    const auto stopped = host.native.invoke("stopRecording");
    host.executor.runUntilIdle();
    // While the stop is still waiting for finishStop, the status already reads "completed". The
    // session stays registered meanwhile, so a second stop gets a message of its own.
    EXPECT_EQ(host.valueOf("currentRecordingStatus").asMap()->get("phase"), Value("completed"));
    const Map again = host.call("stopRecording");
    EXPECT_EQ(failureMessage(again), "Recording is already stopping.");
    session.finishStop();
    host.executor.runUntilIdle();
    const Value stopReply = std::get<Value>(stopped.peek()->value());
    EXPECT_EQ(stopReply.asMap()->get("value"), later.back());
    EXPECT_EQ(later.back().asMap()->get("phase"), Value("completed"));
    // Only the latest listener hears the session; one status for the one stop.
    EXPECT_EQ(later.size(), 2u);
    // Once the stop has finished, the session is forgotten: the message changes from "already
    // stopping" to "no active session" and the status returns to idle.
    EXPECT_EQ(failureMessage(host.call("stopRecording")), "No active recording session.");
    EXPECT_EQ(host.valueOf("currentRecordingStatus"), Value(kIdle));
}

TEST_F(NativeRecordingMethodsTest, FailuresClearTheSessionAndSayWhy) {
    List events;
    const auto subscription = listen(events);

    // A start whose session fails to start leaves nothing registered.
    const auto refused = host.native.invoke("startRecording", startArguments());
    host.executor.runUntilIdle();
    host.recording.sessions.back()->finishStart(MacOSRecordingFailure{
        "saveFailed", "supported", true, "Failed to prepare recording output: x is a folder"});
    host.executor.runUntilIdle();
    EXPECT_EQ(failureMessage(*std::get<Value>(refused.peek()->value()).asMap()),
              "Failed to prepare recording output: x is a folder");
    // Had the refused session stayed registered, the next start in this test would be turned away
    // as already active.
    EXPECT_EQ(host.valueOf("currentRecordingStatus"), Value(kIdle));

    // Capture breaking while recording: a failed status with the path, and the session is gone.
    FakeRecordingSession& session = startRecording();
    // Called directly, as the capture would do on its own. No request is waiting for a reply at
    // this point, so the event is the one way the failure can be heard.
    session.handlers.failure(
        {"saveFailed", "supported", true, "Failed to write recording file: full"});
    host.executor.runUntilIdle();
    EXPECT_EQ(events.back(), Value(Map{{"phase", "failed"},
                                       {"elapsedMs", 0},
                                       {"bytesWritten", 0},
                                       {"outputPath", "/tmp/take.mp4"},
                                       {"failureReason", "saveFailed"},
                                       {"message", "Failed to write recording file: full"}}));
    EXPECT_EQ(failureMessage(host.call("stopRecording")), "No active recording session.");

    // A stop that fails: a failed status without the path, before the failure reply.
    FakeRecordingSession& next = startRecording();
    // This start succeeded, which also shows that the broken session before it no longer blocks
    // new ones.
    const auto stopped = host.native.invoke("stopRecording");
    host.executor.runUntilIdle();
    next.finishStop(
        MacOSRecordingFailure{"saveFailed", "supported", true, "No screen frames were captured."});
    host.executor.runUntilIdle();
    // Compared as a whole map, so the missing outputPath is part of the check; the failure in
    // mid-recording above does carry it.
    EXPECT_EQ(events.back(), Value(Map{{"phase", "failed"},
                                       {"elapsedMs", 0},
                                       {"bytesWritten", 0},
                                       {"failureReason", "saveFailed"},
                                       {"message", "No screen frames were captured."}}));
    EXPECT_EQ(failureMessage(*std::get<Value>(stopped.peek()->value()).asMap()),
              "No screen frames were captured.");
}

TEST_F(NativeRecordingMethodsTest, TheDisplayIsFoundByItsIdAndScreenZeroFallsBackToTheFirst) {
    // Pixels are the logical position and size times the scale: 1280 x 2 = 2560, 960 x 2 = 1920
    // and 540 x 2 = 1080.
    EXPECT_EQ(startRecording("screen-9").display, (PixelRect{2560, 0, 1920, 1080}));
    // The first recording has to be stopped to its end, since one session may run at a time and
    // the next start would be refused.
    host.native.invoke("stopRecording");
    host.executor.runUntilIdle();
    host.recording.sessions.back()->finishStop();
    host.executor.runUntilIdle();
    // No screen has the id 0; the fallback picks the first in the list, id 7, whose scale of 1
    // leaves its numbers unchanged.
    EXPECT_EQ(startRecording("screen-0").display, (PixelRect{0, 0, 1280, 720}));

    // The recording of screen-0 is still running in host, so the unknown id is tried in a harness
    // without a session. The fallback is for screen-0 alone: screen-3 is refused by name.
    HostHarness other;
    other.screens.list = host.screens.list;
    EXPECT_EQ(failureMessage(other.call("startRecording", startArguments("screen-3"))),
              "Recording target display is unavailable: screen-3.");
}

TEST_F(NativeRecordingMethodsTest, WhatCannotBeRecordedIsRefusedBeforeAnySessionExists) {
    // Each row stops a start at a different hurdle: no capture at all, permission denied, and a
    // config without a target. In the last row the permission is fine, so the refusal comes from
    // the arguments.
    const struct {
        RecordingSupport support;
        Map arguments;
        std::string permission;
        std::string permissionCapability;
        std::string message;
    } cases[] = {
        {{}, startArguments(), "unsupported", "unsupported", std::string(kRecordingUnavailable)},
        {{.screenCapture = true, .screenPermission = "denied"},
         startArguments(),
         "denied",
         "permissionRequired",
         "Screen Recording permission is required before macOS recording can start."},
        {{.screenCapture = true},
         Map{{"outputPath", "/tmp/a.mp4"}},
         "granted",
         "degraded",
         "Recording target display is required."},
    };
    for (const auto& testCase : cases) {
        // A new harness for each row, so that neither the support nor a session carries over from
        // the row before.
        HostHarness fresh;
        fresh.screens.list = host.screens.list;
        fresh.recording.supported = testCase.support;
        const Map permission = fresh.call("getRecordingPermissionState");
        EXPECT_EQ(permission.get("value"), Value(testCase.permission));
        EXPECT_EQ(permission.get("capability"), Value(testCase.permissionCapability));
        EXPECT_EQ(failureMessage(fresh.call("startRecording", testCase.arguments)),
                  testCase.message);
        EXPECT_TRUE(fresh.recording.sessions.empty());
    }

    HostHarness none;
    none.recording.supported = {};
    const Map capabilities = none.call("getRecordingCapabilities");
    EXPECT_EQ(capabilities.get("capability"), Value("unsupported"));
    const Map& map = *capabilities.get("value").asMap();
    EXPECT_EQ(map.get("screenCaptureSupported"), Value(false));
    EXPECT_EQ(map.get("supportedContainerFormats"), Value(List{}));
    EXPECT_EQ(map.get("overlayCapturePolicy"), Value("unsupported"));
    // Without screen capture, a stop too gives the general reason instead of saying that no
    // session is active.
    EXPECT_EQ(failureMessage(none.call("stopRecording")), kRecordingUnavailable);

    // Pausing is refused even by the host that can record. It is marked as not recoverable, so a
    // caller should not try again.
    const Map pause = host.call("pauseRecording");
    EXPECT_EQ(pause.get("ok"), Value(false));
    EXPECT_EQ(pause.get("failure").asMap()->get("recoverable"), Value(false));
}

TEST_F(NativeRecordingMethodsTest, FreeSpaceIsThatOfTheNearestExistingFolder) {
    corvane::testing::ScratchFolder scratch;
    struct statvfs volume {};
    ASSERT_EQ(::statvfs(scratch.path().c_str(), &volume), 0);
    const std::string missing = (scratch / "not" / "yet" / "take.mp4").string();
    // The folders "not" and "yet" do not exist, so the search climbs from take.mp4 to the scratch
    // folder. The next two cases cover a trailing slash and the root, where climbing has to end.
    EXPECT_EQ(recordingStorageQueryPath(missing), scratch.path());
    EXPECT_EQ(recordingStorageQueryPath(scratch.path().string() + "/new/"), scratch.path());
    EXPECT_EQ(recordingStorageQueryPath("/"), std::filesystem::path("/"));
    const Value bytes = host.valueOf("getRecordingAvailableBytes", Map{{"outputPath", missing}});
    ASSERT_NE(bytes.asInt(), nullptr);
    // Other programs write meanwhile: the same volume, within a margin.
    const double expected =
        static_cast<double>(volume.f_bavail) * static_cast<double>(volume.f_frsize);
    // The margin is 64 MiB either way. The expected value is the blocks open to ordinary users
    // times the fragment size, multiplied as doubles so that a large volume cannot overflow.
    EXPECT_NEAR(static_cast<double>(*bytes.asInt()), expected, 64.0 * 1024 * 1024);

    // Spaces, null and a number all count as no path and get the same text; none of them falls
    // back to some default folder.
    for (const Value& blank : {Value("   "), Value(), Value(3)}) {
        EXPECT_EQ(
            failureMessage(host.call("getRecordingAvailableBytes", Map{{"outputPath", blank}})),
            "Recording output path is required.");
    }
}

TEST_F(NativeRecordingMethodsTest, ClosingTheWindowFinishesARunningMovieWithABound) {
    FakeRecordingSession& session = startRecording();
    // Held separately so that the session can still be looked at after the window has gone.
    const auto kept = host.recording.sessions.back();
    // Destroying the window takes the exit path. The movie is to be finished there, but the wait
    // is limited to five seconds so that a stuck encoder cannot keep the program from closing.
    host.window.reset();
    EXPECT_EQ(kept->exitBound, std::chrono::milliseconds(5000));
    (void)session;
}

}  // namespace
}  // namespace corvane::host
