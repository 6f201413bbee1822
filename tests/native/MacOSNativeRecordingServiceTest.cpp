/*
 * Checks two layers of macOS recording support: the readers that turn loosely typed host values
 * into statuses, results, capabilities and permission states, and the service that callers use.
 * The reader tests pass values straight to the functions. The service tests run over an in-process
 * link, where a fake host is told its answers first, the request is made next, and the manual
 * executor is then drained, directly or through settle, before anything is checked.
 */
#include "native/MacOSNativeRecordingService.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "native/MacOSNativeRecordingReaders.h"
#include "native/support/FakeNativeHost.h"
#include "native/support/Settle.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/ChannelException.h"
#include "toolkit/messaging/LocalLink.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::HostAnswer;
using toolkit::List;
using toolkit::Map;
using toolkit::Value;

// The idle status changed by `change`.
RecordingStatus statusWith(const std::function<void(RecordingStatus&)>& change) {
    RecordingStatus status;
    change(status);
    return status;
}

// The expected values start from the idle status, so a row names only the fields its message
// should change. A key that the reader refuses therefore shows up as a field still at its default.
TEST(MacOSNativeRecordingReadersTest, StatusMessagesReadLeniently) {
    struct Row {
        const char* name;
        Map message;
        RecordingStatus expected;
    };
    const Instant epoch = instantFromEpochMicros(0);
    // Sets the failed phase before the row's own change runs. Capturing `change` by reference is
    // enough, because statusWith calls the lambda before failedWith returns.
    const auto failedWith = [](const std::function<void(RecordingStatus&)>& change) {
        return statusWith([&change](RecordingStatus& s) {
            s.phase = RecordingPhase::failed;
            change(s);
        });
    };
    // For rows where the phase itself can't be read: the status is failed, but with no reason and
    // no message.
    const auto nothing = [](RecordingStatus&) {};
    // Phase words match by case, so "Recording" fails where "recording" works. Numbers may be
    // doubles, with 2.5 ms rounding to 3 ms, but the text "250" leaves the elapsed time at zero,
    // and a start of -1 gives no start time. An empty failure reason stays unset, while a word
    // that isn't known becomes the reason `unknown`.
    const std::vector<Row> rows = {
        {"idle greeting", Map{{"phase", "idle"}, {"elapsedMs", 0}, {"bytesWritten", 0}}, {}},
        {"running",
         Map{{"phase", "recording"},
             {"outputPath", "/m/a.mp4"},
             {"startedAtEpochMs", 0},
             {"updatedAtEpochMs", 2000},
             {"elapsedMs", 2000},
             {"bytesWritten", 4096}},
         {RecordingPhase::recording, "/m/a.mp4", epoch, epoch + 2s, 2s, 4096, {}, {}}},
        {"paused", Map{{"phase", "paused"}},
         statusWith([](RecordingStatus& s) { s.phase = RecordingPhase::paused; })},
        {"unknown phase", Map{{"phase", "Recording"}}, failedWith(nothing)},
        {"phase not a text", Map{{"phase", 1}}, failedWith(nothing)},
        {"empty message", Map{}, failedWith(nothing)},
        {"elapsed rounded", Map{{"phase", "idle"}, {"elapsedMs", 2.5}},
         statusWith([](RecordingStatus& s) { s.elapsed = 3ms; })},
        {"elapsed as digits", Map{{"phase", "idle"}, {"elapsedMs", "250"}}, {}},
        {"bytes as double", Map{{"phase", "idle"}, {"bytesWritten", 1.0e9}},
         statusWith([](RecordingStatus& s) { s.bytesWritten = 1000000000; })},
        {"negative start time", Map{{"phase", "idle"}, {"startedAtEpochMs", -1}}, {}},
        {"path not a text", Map{{"phase", "idle"}, {"outputPath", 5}, {"message", false}}, {}},
        {"empty reason", Map{{"phase", "failed"}, {"failureReason", ""}, {"message", "Boom."}},
         failedWith([](RecordingStatus& s) { s.message = "Boom."; })},
        {"known reason", Map{{"phase", "failed"}, {"failureReason", "diskFull"}},
         failedWith(
             [](RecordingStatus& s) { s.failureReason = RecordingFailureReason::diskFull; })},
        {"unknown reason", Map{{"phase", "failed"}, {"failureReason", "cosmicRay"}},
         failedWith([](RecordingStatus& s) { s.failureReason = RecordingFailureReason::unknown; })},
    };
    // EXPECT lets the loop go on after a mismatch, and the row name tells which message was
    // misread.
    for (const Row& row : rows) {
        EXPECT_EQ(readMacOSRecordingStatus(Value(row.message)), row.expected) << row.name;
    }
    // A value that is not a map reads as failed, like an empty message, even when its text is a
    // valid phase word.
    EXPECT_EQ(readMacOSRecordingStatus(Value("idle")).phase, RecordingPhase::failed);
    // The result has its own reader. A missing byte count gives 0, and the start time in the
    // message shows up in none of the expected fields.
    EXPECT_EQ(readMacOSRecordingResult(Value(
                  Map{{"phase", "completed"}, {"elapsedMs", 1500}, {"startedAtEpochMs", 10}})),
              (RecordingResult{RecordingPhase::completed, {}, 1500ms, 0, {}, {}}));
}

// Only the boolean true switches a capability on; the text "true" and the number 1 both read as
// false. Lists are filtered element by element, so the codec list keeps "h264" and drops the
// number 264 instead of being rejected whole.
TEST(MacOSNativeRecordingReadersTest, CapabilitiesAndPermissionWords) {
    EXPECT_EQ(
        readMacOSRecordingCapabilities(
            Value(Map{{"screenCaptureSupported", true},
                      {"systemAudioSupported", "true"},
                      {"microphoneSupported", 1},
                      {"pauseResumeSupported", false},
                      {"overlayCapturePolicy", "userSelectable"},
                      {"supportedContainerFormats", List{Value("mov"), Value("mp4")}},
                      {"supportedVideoCodecs", List{Value("h264"), Value(264)}},
                      {"knownLimitations", List{Value("drmProtectedContent")}}})),
        (RecordingCapabilities{
            true, false, false, OverlayCapturePolicy::userSelectable, {"mov", "mp4"}, {"h264"}}));
    // A policy word that isn't known gives the default policy, and absent keys keep their defaults
    // too, so the whole value equals a default-built one.
    EXPECT_EQ(readMacOSRecordingCapabilities(Value(Map{{"overlayCapturePolicy", "always"}})),
              RecordingCapabilities{});

    // Matching is by case here as well: "Granted" is no known word and reads as unsupported, the
    // same as a value that is no text.
    EXPECT_EQ(readMacOSRecordingPermissionState(Value("denied")), RecordingPermissionState::denied);
    EXPECT_EQ(readMacOSRecordingPermissionState(Value("Granted")),
              RecordingPermissionState::unsupported);
    EXPECT_EQ(readMacOSRecordingPermissionState(Value(true)),
              RecordingPermissionState::unsupported);
}

// The members depend on their order. The link needs the executor, the host and the client need the
// two ends of the link, and the service needs the client. Destruction runs in reverse, so the
// service goes before the things it refers to.
class MacOSNativeRecordingServiceTest : public ::testing::Test {
  protected:
    toolkit::ManualExecutor executor;
    toolkit::LocalLink link{executor};
    testing::FakeNativeHost host{link.host()};
    MacOSNativeClient client{link.app()};
    MacOSNativeRecordingService service{client, link.app()};
};

TEST_F(MacOSNativeRecordingServiceTest, OneStatusStreamServesEveryListener) {
    // The greeting is set before anyone listens, since both listeners expect the idle phase ahead
    // of the recording one.
    host.recordingEvents().greetWith(Map{{"phase", "idle"}, {"elapsedMs", 0}, {"bytesWritten", 0}});
    std::vector<RecordingPhase> first;
    std::vector<RecordingPhase> second;
    std::vector<std::string> errors;
    // The error arrives as an exception_ptr, so it has to be rethrown to get at its type and code.
    const auto onError = [&errors](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const toolkit::ChannelException& e) {
            errors.push_back(e.error().code);
        }
    };
    const auto a = service.status().listen(
        [&first](const RecordingStatus& status) { first.push_back(status.phase); }, onError);
    const auto b = service.status().listen(
        [&second](const RecordingStatus& status) { second.push_back(status.phase); }, onError);
    // Drained once before the host sends more, so that listening and greeting are done by the time
    // the next event and the error are queued.
    executor.runUntilIdle();
    host.recordingEvents().send(Map{{"phase", "recording"}, {"elapsedMs", 1000}});
    host.recordingEvents().sendError({"saveFailed", "Disk gone.", {}});
    executor.runUntilIdle();

    // Two listeners cost the host one listen, yet each gets both phases and the error, which is
    // why the error code is recorded twice.
    EXPECT_EQ(host.recordingEvents().listenCount(), 1);
    EXPECT_EQ(first, (std::vector{RecordingPhase::idle, RecordingPhase::recording}));
    EXPECT_EQ(second, first);
    EXPECT_EQ(errors, (std::vector<std::string>{"saveFailed", "saveFailed"}));
}

TEST_F(MacOSNativeRecordingServiceTest, CallsAnswerTheirValuesOrTheHostsFailure) {
    // The host answers with a double, and the service must still give the whole number 1000000000.
    host.answer("getRecordingAvailableBytes", HostAnswer::success(1.0e9));
    const auto bytes = testing::settle(executor, service.availableBytesForOutputPath("/m/a.mp4"));
    ASSERT_TRUE(bytes && bytes->isSuccess());
    EXPECT_EQ(bytes->value(), 1000000000);
    EXPECT_EQ(host.callsOf("getRecordingAvailableBytes")[0].arguments,
              Value(Map{{"outputPath", "/m/a.mp4"}}));

    // The failure comes back as a value, not as an exception. The words "recording" and
    // "invalidConfig" become enum values, the flag and the message pass through, and the called
    // method's name is part of the failure.
    host.answer("stopRecording", HostAnswer::failure("recording", "invalidConfig", "supported",
                                                     true, "No active recording session."));
    const auto stopped = testing::settle(executor, service.stop());
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->failure(),
              (NativeServiceFailure{PlatformServiceKind::recording, "stopRecording",
                                    NativeFailureCode::invalidConfig, true,
                                    "No active recording session."}));

    // A success can carry a capability word next to its value. "degraded" must not turn the answer
    // into a failure or change the permission that was read.
    host.answer("getRecordingPermissionState", HostAnswer::success("granted", "degraded"));
    const auto permission = testing::settle(executor, service.permissionState());
    ASSERT_TRUE(permission.has_value());
    EXPECT_EQ(permission->value(), RecordingPermissionState::granted);
    EXPECT_EQ(permission->capability(), CapabilityState::degraded);
}

}  // namespace
}  // namespace corvane
