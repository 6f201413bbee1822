/*
 * These tests run a recording start and stop through a fake host and check three things after
 * each: the result handed to the caller, the host calls made, and the HUD states published. A
 * start goes through the coordinator, which picks a display, plans the file path and checks
 * storage before the controller asks the host for capabilities, permission and the recording
 * itself. The fixture's manual executor carries the asynchronous work, so nothing settles until a
 * test runs it. Coordinator and test share one controller, which is why failures in the early
 * steps also show in its status and on the HUD.
 */
#include "app/controllers/RecordingController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controllers/RecordingStartCoordinator.h"
#include "app/runtime/RuntimeRecording.h"
#include "native/MacOSNativeClient.h"
#include "native/MacOSNativeDisplayTopologyService.h"
#include "native/MacOSNativeRecordingService.h"
#include "native/support/FakeNativeHost.h"
#include "native/support/Settle.h"
#include "support/FakeFileSystem.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/LocalLink.h"

namespace corvane {
namespace {

using testing::HostAnswer;
using toolkit::List;
using toolkit::Map;
using toolkit::Value;
using Reason = RecordingFailureReason;

// 2026-12-16 14:05:09 UTC.
const Instant kNow = instantFromEpochMicros(1797429909LL * 1000000);
constexpr const char* kFolder = "/home/p/Movies/Corvane Board Recordings";
// The tail is kNow written as a UTC stamp, 14:05:09 becoming 140509. The fixture's requests never
// name a stem, so "Corvane Board" in the path comes from the start's own default.
const std::string kFirstPath = std::string(kFolder) + "/Corvane Board-20261216-140509.mp4";

// Builds one entry of a topology answer. The visible area equals the full area, so id, width and
// primary are the only things a case varies; a blank id or a width of 0 makes the display
// unusable.
Map display(const char* id, double width, bool primary) {
    return Map{{"id", id},
               {"x", 0.0},
               {"y", 0.0},
               {"width", width},
               {"height", 1080.0},
               {"visibleX", 0.0},
               {"visibleY", 0.0},
               {"visibleWidth", width},
               {"visibleHeight", 1080.0},
               {"scaleFactor", 1.0},
               {"primary", primary}};
}

// The real recording and display services over the real link to a fake host whose recording
// calls all succeed until a test scripts them otherwise.
class RecordingControllerTest : public ::testing::Test {
  protected:
    RecordingControllerTest() {
        // The answers must be in place before a test makes its first host call; a single test then
        // overrides just the method it is about.
        answerUsually();
        files.folders.insert(kFolder);
        hudSubscription =
            runtimeRecordingHudStates(*controller).listen([this](const RecordingHudState& state) {
                hud.push_back(state);
            });
        // Drains whatever the setup queued, so that hud afterwards holds only states caused by the
        // test itself.
        executor.runUntilIdle();
    }

    // Scripts a host on which a full start and stop succeed. It can be called again in mid-test to
    // undo an override, because a later answer for a method replaces the earlier one.
    void answerUsually() {
        host.answer("getRecordingCapabilities",
                    HostAnswer::success(Map{{"screenCaptureSupported", true},
                                            {"systemAudioSupported", true},
                                            {"microphoneSupported", true},
                                            {"overlayCapturePolicy", "includeOverlay"},
                                            {"supportedContainerFormats", List{Value("mp4")}},
                                            {"supportedVideoCodecs", List{Value("h264")}}}));
        host.answer("getRecordingPermissionState", HostAnswer::success("granted"));
        // The primary display is listed second on purpose for the checks: picking simply the first
        // entry would give screen-2, while the tests expect screen-1.
        host.answer("getDisplayTopology",
                    HostAnswer::success(List{Value(display("screen-2", 1280.0, false)),
                                             Value(display("screen-1", 1920.0, true))}));
        // 2^40 bytes, far above the 367108864 bytes estimated for a default recording without
        // sound, so storage stops a start only where a test scripts it.
        host.answer("getRecordingAvailableBytes", HostAnswer::success(std::int64_t{1} << 40));
        // Echoes the requested path back, so a published outputPath proves that the planned path
        // travelled to the host and returned in its status.
        host.answer("startRecording", [](const Value& arguments) {
            return HostAnswer::success(
                Map{{"phase", "recording"}, {"outputPath", arguments.asMap()->get("outputPath")}});
        });
        host.answer("stopRecording", HostAnswer::success(Map{{"phase", "completed"},
                                                             {"outputPath", Value(kFirstPath)},
                                                             {"elapsedMs", 1500},
                                                             {"bytesWritten", 4096}}));
    }

    // Starts through the coordinator and runs the executor until the outcome is known. A start
    // that never settles comes back as a failure with reason unknown, so the calling test fails on
    // an expectation instead of reading an empty optional.
    RecordingController::StatusResult startRecording(RecordingStartOptions options = {}) {
        RecordingStartRequest request;
        request.outputDirectory = kFolder;
        request.displayId = options.displayId;
        request.includeMicrophone = options.includeMicrophone;
        request.includeSystemAudio = options.includeSystemAudio;
        const auto result = testing::settle(executor, coordinator.start(request));
        return result.value_or(RecordingController::StatusResult::failed({Reason::unknown, {}}));
    }

    // Declaration order matters from here on: members are built top to bottom and each is made
    // from ones above it, such as the link from the executor and the coordinator from the
    // displays, files and controller.
    toolkit::ManualExecutor executor;
    toolkit::LocalLink link{executor};
    testing::FakeNativeHost host{link.host()};
    MacOSNativeClient client{link.app()};
    MacOSNativeRecordingService recording{client, link.app()};
    MacOSNativeDisplayTopologyService displays{client};
    testing::FakeFileSystem files;
    std::shared_ptr<RecordingController> controller =
        RecordingController::create(recording, fixedClock(kNow), executor);
    RecordingStartCoordinator coordinator{{RecordingTargetSelector(displays),
                                           RecordingOutputPathPlanner("/", fixedClock(kNow), files),
                                           RecordingStoragePreflight::overHost(recording),
                                           controller}};
    std::vector<RecordingHudState> hud;
    // Declared after hud and therefore destroyed before it, while the vector its listener appends
    // to still exists.
    toolkit::Subscription hudSubscription;
};

TEST_F(RecordingControllerTest, StartRunsItsStepsInOrderAndPublishesTheHostsStatus) {
    const auto result = startRecording({"  ", true, false});

    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.value()->phase, RecordingPhase::recording);
    // The order is part of the contract: the display and the free space are settled before the
    // host is asked about capabilities and permission, and startRecording comes last, once nothing
    // can refuse the start any more.
    EXPECT_EQ(host.methods(),
              (std::vector<std::string>{"getDisplayTopology", "getRecordingAvailableBytes",
                                        "getRecordingCapabilities", "getRecordingPermissionState",
                                        "startRecording"}));
    const Map config = *host.callsOf("startRecording")[0].arguments.asMap();
    EXPECT_EQ(config.get("outputPath"), Value(kFirstPath));
    // A blank display request is no request: the primary display.
    EXPECT_EQ(config.get("target"), Value(Map{{"displayId", "screen-1"}}));
    EXPECT_EQ(config.get("includeMicrophone"), Value(true));
    EXPECT_EQ(config.get("includeSystemAudio"), Value(false));
    // One state for the whole start: the preparing steps publish nothing to the HUD. The assertion
    // also guards the indexing below.
    ASSERT_EQ(hud.size(), 1U);
    EXPECT_EQ(hud[0].phase, RecordingHudPhase::recording);
    EXPECT_EQ(hud[0].outputPath, kFirstPath);
}

TEST_F(RecordingControllerTest, StopPublishesTheResultAndStopWhileIdleChangesNothing) {
    // With nothing running, stop is answered by the controller alone. The caller learns
    // notRecording without a message, while the host receives no call and the HUD no state.
    const auto idleStop = testing::settle(executor, controller->stop());
    ASSERT_TRUE(idleStop.has_value());
    EXPECT_EQ(idleStop->failure(), (RecordingFailure{Reason::notRecording, std::nullopt}));
    EXPECT_TRUE(host.callsOf("stopRecording").empty());
    EXPECT_TRUE(hud.empty());

    ASSERT_TRUE(startRecording().succeeded());
    const auto stopped = testing::settle(executor, controller->stop());
    ASSERT_TRUE(stopped && stopped->succeeded());
    // One state from the start and one from the stop, so the completed state sits at index 1.
    ASSERT_EQ(hud.size(), 2U);
    EXPECT_EQ(hud[1],
              (RecordingHudState{RecordingHudPhase::completed, std::chrono::milliseconds(1500),
                                 std::nullopt, kFirstPath}));
    // The HUD state compared above has no byte count; that figure is kept in the controller's
    // status.
    EXPECT_EQ(controller->status().bytesWritten, 4096);
}

// Each case breaks one step and expects the same failure in the caller's result and on the HUD.
// All cases share one controller, so the loop also shows that a failed status does not block the
// next start.
TEST_F(RecordingControllerTest, FailuresEndInAFailedStatusWithTheirText) {
    struct Case {
        const char* name;
        const char* method;
        HostAnswer answer;
        RecordingFailure expected;
    };
    // A host message is passed on as it is ("Volume full."), and a fixed text stands in where the
    // host sent none. A permission answer of "denied" is a successful call, yet it ends in the
    // same failure as a host that refuses the call. For the display case, one entry has a blank id
    // and the other a width of 0, so both are dropped and none remains.
    const std::vector<Case> cases = {
        {"capabilities without message",
         "getRecordingCapabilities",
         HostAnswer::failure("recording", "unavailable", "unsupported"),
         {Reason::nativeFailure, "Recording failed."}},
        {"permission refused by the host",
         "getRecordingPermissionState",
         HostAnswer::failure("recording", "permissionDenied", "permissionRequired"),
         {Reason::permissionDenied,
          "Screen recording permission is required before recording can start."}},
        {"permission not granted",
         "getRecordingPermissionState",
         HostAnswer::success("denied"),
         {Reason::permissionDenied,
          "Screen recording permission is required before recording can start."}},
        {"the host's start fails with its message",
         "startRecording",
         HostAnswer::failure("recording", "diskFull", "supported", true, "Volume full."),
         {Reason::diskFull, "Volume full."}},
        {"displays unreadable: the selector's column",
         "getDisplayTopology",
         HostAnswer::failure("displayTopology", "saveFailed", "degraded"),
         {Reason::nativeFailure, "Recording failed."}},
        {"no usable display",
         "getDisplayTopology",
         HostAnswer::success(
             List{Value(display(" ", 1920.0, true)), Value(display("screen-3", 0.0, false))}),
         {Reason::unsupported, "No recordable display is available."}},
        {"storage unknown",
         "getRecordingAvailableBytes",
         HostAnswer::failure("recording", "unavailable", "degraded"),
         {Reason::nativeFailure, "Recording storage is unavailable."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets before overriding, or the previous failure would persist. The capabilities
        // failure of the first case, for example, would end the second case before permission is
        // even asked.
        answerUsually();
        host.answer(c.method, c.answer);
        hud.clear();

        const auto result = startRecording();

        EXPECT_EQ(result.failure(), c.expected);
        EXPECT_EQ(controller->status().phase, RecordingPhase::failed);
        ASSERT_EQ(hud.size(), 1U);
        EXPECT_EQ(hud[0].phase, RecordingHudPhase::failed);
        EXPECT_EQ(hud[0].message, c.expected.message);
    }
}

TEST_F(RecordingControllerTest, StartWhileRecordingLeavesTheRunningRecordingAlone) {
    ASSERT_TRUE(startRecording().succeeded());
    // Forgets the calls and states of the first start, so the empty checks below speak about the
    // second one alone.
    host.clearCalls();
    hud.clear();

    const auto second = startRecording({"screen-9", false, false});

    EXPECT_EQ(second.failure(), (RecordingFailure{Reason::alreadyRecording,
                                                  "A recording session is already active."}));
    // Refused before the display is resolved: the unknown display did not fail it.
    EXPECT_TRUE(host.methods().empty());
    // Unlike the failures in the test above, this refusal is told to the caller only. Publishing
    // it as failed would hide a recording that is still running.
    EXPECT_TRUE(hud.empty());
    EXPECT_EQ(controller->status().phase, RecordingPhase::recording);
    const auto stopped = testing::settle(executor, controller->stop());
    ASSERT_TRUE(stopped.has_value());
    EXPECT_TRUE(stopped->succeeded()) << "the running recording can still be stopped";
}

TEST_F(RecordingControllerTest, OverlappingStartsLetOnlyTheFirstThrough) {
    RecordingStartRequest request;
    request.outputDirectory = kFolder;
    // Both starts are made before the executor runs, so no host status has arrived yet when the
    // second one comes in. The refusal therefore cannot depend on the host having reported a
    // recording; the first start must already count as active while it is pending.
    const auto first = coordinator.start(request);
    const auto second = coordinator.start(request);
    executor.runUntilIdle();

    // peek gives null until a future has settled, so this has to hold before the results are read.
    ASSERT_TRUE(first.peek() && second.peek());
    EXPECT_TRUE(first.peek()->value().succeeded());
    EXPECT_EQ(second.peek()->value().failure()->reason, Reason::alreadyRecording);
    EXPECT_EQ(host.callsOf("startRecording").size(), 1U);
    EXPECT_EQ(controller->status().phase, RecordingPhase::recording);
}

TEST_F(RecordingControllerTest, HostStatusesReachTheBadgeWithoutReplay) {
    // No start came before this: the controller takes over a status the host sends by itself.
    host.recordingEvents().send(Map{{"phase", "paused"}, {"elapsedMs", 2000}});
    // The event must be delivered before the late listener subscribes; otherwise that listener
    // would receive it as a live event and the test would say nothing about replay.
    executor.runUntilIdle();
    std::vector<RecordingHudState> late;
    const auto lateSubscription =
        runtimeRecordingHudStates(*controller).listen([&late](const RecordingHudState& state) {
            late.push_back(state);
        });
    executor.runUntilIdle();

    ASSERT_EQ(hud.size(), 1U);
    EXPECT_EQ(hud[0].phase, RecordingHudPhase::paused);
    EXPECT_EQ(hud[0].elapsed, std::chrono::seconds(2));
    EXPECT_TRUE(late.empty());
    // A paused recording still counts as recording.
    EXPECT_TRUE(controller->isRecording());
}

TEST_F(RecordingControllerTest, RuntimeStartCreatesTheFolderFirst) {
    const std::string folder = "/home/q/Movies/Corvane Board Recordings";
    // Only the top folder exists, so the levels below it have to be created by the start.
    files.folders.insert("/home");
    const auto started = runtimeStartRecording(coordinator, files, folder, RecordingStartOptions{});
    executor.runUntilIdle();

    EXPECT_TRUE(files.folders.contains(folder));
    ASSERT_TRUE(started.peek() && started.peek()->hasValue());
    EXPECT_EQ(host.callsOf("startRecording").size(), 1U);

    // From here on creating folders fails. The future still settles, but with an error in place of
    // a value, so peek is non-null and hasValue is false.
    files.failWhen("createFolders", "", std::errc::permission_denied);
    const auto refused =
        runtimeStartRecording(coordinator, files, "/elsewhere/R", RecordingStartOptions{});
    executor.runUntilIdle();
    ASSERT_TRUE(refused.peek() != nullptr);
    EXPECT_FALSE(refused.peek()->hasValue());
}

}  // namespace
}  // namespace corvane
