/*
 * Drives a RecordingStateMachine through start, fail and replaceStatus, checking both the returned
 * results and the status the machine keeps. The caller passes in each instant, so elapsed times
 * are exact and no test has to wait. A start is refused while the status is recording or paused,
 * without granted permission, or with an invalid config, and a refusal leaves the status alone.
 * After a failure or a completion, a new start is accepted.
 */
#include "recording/RecordingStateMachine.h"

#include <gtest/gtest.h>

#include <chrono>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// A fixed instant, 1,700,000,000 seconds after the epoch when converted from microseconds. The
// tests rely only on offsets from it.
const Instant kStart = instantFromEpochMicros(1'700'000'000'000'000);

RecordingCapabilities allCapabilities() {
    return RecordingCapabilities{
        true, true, true, OverlayCapturePolicy::userSelectable, {"mov", "mp4"}, {"h264"}};
}

// Both audio sources are off. The path is a parameter so that a test can pass a blank one and get
// an otherwise valid config refused.
RecordingConfig config(std::string path = "/tmp/take.mp4") {
    return RecordingConfig::fromVideoProfile(RecordingVideoProfile{}, std::move(path),
                                             RecordingTarget{"screen-1"}, false, false);
}

TEST(RecordingStateMachineTest, AStartRecordsFromNowAndASecondIsRefused) {
    RecordingStateMachine machine = RecordingStateMachine::initial();
    EXPECT_EQ(machine.status(), RecordingStatus{});

    const auto started =
        machine.start(config(), allCapabilities(), kStart, RecordingPermissionState::granted);
    // At the start both instants equal kStart and elapsed is zero. A later fail moves only the
    // second instant and keeps the first.
    const RecordingStatus recording{RecordingPhase::recording,
                                    "/tmp/take.mp4",
                                    kStart,
                                    kStart,
                                    Duration{0},
                                    0,
                                    std::nullopt,
                                    std::nullopt};
    // ASSERT ends the test here on a refusal, so the value below is read only from a successful
    // start.
    ASSERT_TRUE(started.succeeded());
    EXPECT_EQ(started.value(), recording);
    EXPECT_EQ(machine.status(), recording);

    // Refused before permission and configuration are looked at.
    const auto again = machine.start(config(""), {}, kStart + 1s, RecordingPermissionState::denied);
    EXPECT_EQ(again.failure(), (RecordingFailure{RecordingFailureReason::alreadyRecording, {}}));
    // The refused call came one second later, yet the kept instants still equal kStart.
    EXPECT_EQ(machine.status(), recording);
}

TEST(RecordingStateMachineTest, RefusalsLeaveTheStatusAsItWas) {
    RecordingStateMachine machine = RecordingStateMachine::initial();
    // A permission that was not determined is refused with the same reason as a missing grant; the
    // config itself is valid here.
    EXPECT_EQ(
        machine.start(config(), allCapabilities(), kStart, RecordingPermissionState::notDetermined)
            .failure(),
        (RecordingFailure{RecordingFailureReason::permissionDenied, {}}));
    // Permission is granted this time, so the blank path is what stops the start.
    EXPECT_EQ(
        machine.start(config(" "), allCapabilities(), kStart, RecordingPermissionState::granted)
            .failure(),
        (RecordingFailure{RecordingFailureReason::invalidConfig,
                          "Recording output path is required."}));
    // Neither refusal leaves its reason, message or path behind in the status.
    EXPECT_EQ(machine.status(), RecordingStatus{});
}

TEST(RecordingStateMachineTest, FailKeepsTheTakeAndMeasuresFromTheStart) {
    RecordingStateMachine machine = RecordingStateMachine::initial();
    machine.start(config(), allCapabilities(), kStart, RecordingPermissionState::granted);

    const auto failed = machine.fail("Disk gone.", kStart + 5s, RecordingFailureReason::saveFailed);
    EXPECT_EQ(failed.failure(),
              (RecordingFailure{RecordingFailureReason::saveFailed, "Disk gone."}));
    // A result that carries a failure has no value, so the new status must be read from the
    // machine.
    EXPECT_EQ(failed.value(), std::nullopt);
    // The path and the start instant survive the failure. Elapsed is the failure instant minus the
    // start: kStart + 5s - kStart = 5s.
    EXPECT_EQ(machine.status(),
              (RecordingStatus{RecordingPhase::failed, "/tmp/take.mp4", kStart, kStart + 5s, 5s, 0,
                               RecordingFailureReason::saveFailed, "Disk gone."}));

    // A start is accepted again after a failure.
    EXPECT_TRUE(
        machine.start(config(), allCapabilities(), kStart + 6s, RecordingPermissionState::granted)
            .succeeded());
}

TEST(RecordingStateMachineTest, FailWithoutAStartOrAfterAClockStepNeverGoesNegative) {
    RecordingStateMachine initial = RecordingStateMachine::initial();
    // With no start to measure from, elapsed stays zero and there is no output path, but the phase
    // still becomes failed.
    initial.fail(std::nullopt, kStart, RecordingFailureReason::nativeFailure);
    EXPECT_EQ(initial.status().elapsed, Duration{0});
    EXPECT_EQ(initial.status().outputPath, std::nullopt);
    EXPECT_EQ(initial.status().phase, RecordingPhase::failed);

    RecordingStateMachine stepped = RecordingStateMachine::initial();
    stepped.start(config(), allCapabilities(), kStart, RecordingPermissionState::granted);
    // The failure is dated one hour before the start, so plain subtraction would give -1h. The
    // expected elapsed time is zero.
    stepped.fail("Clock stepped.", kStart - 1h, RecordingFailureReason::nativeFailure);
    EXPECT_EQ(stepped.status().elapsed, Duration{0});
}

TEST(RecordingStateMachineTest, AReportedPauseRefusesAStartAndACompletionAcceptsOne) {
    RecordingStateMachine machine = RecordingStateMachine::initial();
    RecordingStatus reported;
    reported.phase = RecordingPhase::paused;
    // Puts the machine into a phase directly, without going through start or fail.
    machine.replaceStatus(reported);
    EXPECT_EQ(machine.start(config(), allCapabilities(), kStart, RecordingPermissionState::granted)
                  .failure(),
              (RecordingFailure{RecordingFailureReason::alreadyRecording, {}}));
    // Only the phase differs from the status reported before, so the phase alone decides whether a
    // start is accepted.
    reported.phase = RecordingPhase::completed;
    machine.replaceStatus(reported);
    EXPECT_TRUE(
        machine.start(config(), allCapabilities(), kStart, RecordingPermissionState::granted)
            .succeeded());
}

}  // namespace
}  // namespace corvane
