// The recording back-end brought in on the first question: nothing loads before one, the loaded
// back-end answers from then on, and without one every answer says that nothing can be recorded
// and why, through the real recording methods.

#include "host/recording/DeferredRecordingBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/support/HostHarness.h"
#include "toolkit/messaging/EventChannel.h"

namespace corvane::host {
namespace {

using testing::FakeRecordingBackend;
using testing::HostHarness;
using toolkit::Map;
using toolkit::Value;

// The loader hands this text back in place of a back-end. The second test expects it word for word
// in two places: as the note among the capabilities and as the message of every refused call.
const std::string kMissing =
    "Screen recording is unavailable: the recording module is missing: /opt/x/lib/mod.so.";

TEST(DeferredRecordingBackendTest, LoadsOnTheFirstQuestionOnlyAndThenAnswersFromTheBackEnd) {
    int loads = 0;
    FakeRecordingBackend* fake = nullptr;
    // Loaded carries either a back-end or the text saying why there is none; this loader returns
    // the first kind, the next test's the second.
    DeferredRecordingBackend deferred([&]() -> DeferredRecordingBackend::Loaded {
        ++loads;
        auto backend = std::make_unique<FakeRecordingBackend>();
        backend->supported = {.screenCapture = true, .systemAudio = true};
        // Taken before ownership leaves with the return. The pointer is usable afterwards because
        // deferred, declared ahead of host, keeps the back-end until the test ends.
        fake = backend.get();
        return backend;
    });
    HostHarness host(false, &deferred);
    host.screens.list = {{0, "only", {0, 0, 1280, 720}, {0, 0, 1280, 700}, 1}};
    // Listening to the recording events asks nothing of the back-end.
    toolkit::List events;
    const auto subscription =
        toolkit::EventChannel(host.link.app(), std::string(kRecordingEventsChannel))
            .receiveBroadcastStream()
            .listen([&events](const Value& event) { events.push_back(event); });
    host.executor.runUntilIdle();
    EXPECT_EQ(events.size(), 1u);
    // The one event is the status a new listener is greeted with, so it has to be made up without
    // asking the back-end.
    EXPECT_EQ(loads, 0);

    const Map capabilities = *host.valueOf("getRecordingCapabilities").asMap();
    EXPECT_EQ(capabilities.get("systemAudioSupported"), Value(true));
    EXPECT_EQ(host.call("getRecordingPermissionState").get("value"), Value("granted"));
    const Map started =
        host.call("startRecording",
                  Map{{"outputPath", "/tmp/a.mp4"}, {"target", Map{{"displayId", "screen-0"}}}});
    EXPECT_EQ(started.get("ok"), Value(true)) << Value(started);
    EXPECT_EQ(loads, 1);
    ASSERT_NE(fake, nullptr);
    // The session sits in the fake itself, which shows that the start was passed on to the loaded
    // back-end and not answered on the way.
    EXPECT_EQ(fake->sessions.size(), 1u);
}

TEST(DeferredRecordingBackendTest, WithoutTheBackEndEveryAnswerSaysWhyNothingCanBeRecorded) {
    int loads = 0;
    DeferredRecordingBackend deferred([&]() -> DeferredRecordingBackend::Loaded {
        ++loads;
        return kMissing;
    });
    HostHarness host(false, &deferred);

    const Map capabilities = host.call("getRecordingCapabilities");
    EXPECT_EQ(capabilities.get("capability"), Value("unsupported"));
    const Map& map = *capabilities.get("value").asMap();
    EXPECT_EQ(map.get("screenCaptureSupported"), Value(false));
    EXPECT_EQ(map.get("note"), Value(kMissing));
    EXPECT_EQ(host.call("getRecordingPermissionState").get("value"), Value("unsupported"));
    // A stop with no session would normally fail with "No active recording session."; here the
    // missing back-end is the reason given first, for both methods.
    for (const char* method : {"startRecording", "stopRecording"}) {
        const Map reply = host.call(
            method, Map{{"outputPath", "/tmp/a.mp4"}, {"target", Map{{"displayId", "screen-0"}}}});
        const Map* failure = reply.get("failure").asMap();
        ASSERT_NE(failure, nullptr) << method;
        EXPECT_EQ(failure->get("code"), Value("unsupported")) << method;
        EXPECT_EQ(failure->get("message"), Value(kMissing)) << method;
    }
    // Everything else works.
    EXPECT_EQ(host.valueOf("currentRecordingStatus"),
              Value(Map{{"phase", "idle"}, {"elapsedMs", 0}, {"bytesWritten", 0}}));
    // The four recording calls above all needed the back-end, yet the loader ran once: a failed
    // load is remembered just as a successful one is.
    EXPECT_EQ(loads, 1) << "a missing back-end is looked for once";
}

}  // namespace
}  // namespace corvane::host
