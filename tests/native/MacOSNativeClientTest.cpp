/*
 * Checks how a scripted host reply, a channel error or a missing handler turns into a
 * PlatformCallResult. Most tests set an answer for the method "probe" on a fake host, invoke it
 * through the client over an in-process link, and pump the manual executor until the future
 * settles. Fixture, host and client share that one executor, so the answer has to be in place
 * before it is pumped. The closing test needs no channel and feeds finished results straight to
 * macOSMapSuccess.
 */
#include "native/MacOSNativeClient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "native/MacOSNativeValueMappers.h"
#include "native/support/FakeNativeHost.h"
#include "native/support/Settle.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/ChannelException.h"
#include "toolkit/messaging/LocalLink.h"

namespace corvane {
namespace {

using testing::HostAnswer;
using toolkit::List;
using toolkit::Map;
using toolkit::Value;
using IntResult = PlatformCallResult<std::int64_t>;

// Decodes the envelope's value entry. The tables below show how lenient it is: 2.5 comes out as 3,
// and a missing value, handed over as null, comes out as 0.
std::int64_t decodeInt(const Value& value) {
    return macOSIntValue(value);
}

class MacOSNativeClientTest : public ::testing::Test {
  protected:
    // Sets the answer first and then invokes and settles, so a test gets the finished result in
    // one step. A call that never settled would give an empty optional, which equals no expected
    // result and so fails the row.
    std::optional<IntResult> call(const HostAnswer& answer) {
        host.answer("probe", answer);
        return testing::settle(executor, client.invoke<std::int64_t>(
                                             "probe", decodeInt, PlatformServiceKind::recording));
    }

    // Declaration order matters: the link needs the executor, and host and client each need their
    // end of the link. Destruction runs the other way round.
    toolkit::ManualExecutor executor;
    toolkit::LocalLink link{executor};
    testing::FakeNativeHost host{link.host()};
    MacOSNativeClient client{link.app()};
};

// Shortens the expected values. Leaving out the message expects a failure with no message at all,
// which the optional keeps apart from an empty text.
NativeServiceFailure failure(PlatformServiceKind service, std::string operation,
                             NativeFailureCode code, bool recoverable,
                             std::optional<std::string> message = std::nullopt) {
    return NativeServiceFailure{service, std::move(operation), code, recoverable,
                                std::move(message)};
}

TEST_F(MacOSNativeClientTest, RepliesReadLenientlyAsEnvelopes) {
    // Expected whenever a failed envelope names no usable service, operation or code. These are
    // fixed defaults: they do not come from the call, which passed "probe" and the recording
    // service.
    const NativeServiceFailure unknown =
        failure(PlatformServiceKind::overlayWindow, "unknown", NativeFailureCode::unexpected, true);
    struct Row {
        const char* name;
        Value reply;
        IntResult expected;
    };
    // Capability is read from the envelope whether or not the call succeeded, and falls back to
    // degraded when it is absent or not an exact word, as with "Supported". Inside a failure map
    // it is ignored: that row has "unsupported" there but keeps the envelope's "supported". A
    // missing recoverable reads as true, 0 reads as false, and scalars in text fields become text,
    // so 42 gives "42".
    const std::vector<Row> rows = {
        {"ok in capitals", Map{{"ok", "TRUE"}, {"capability", "supported"}, {"value", 3}},
         IntResult::success(3, CapabilityState::supported)},
        {"ok as 1, value rounded",
         Map{{"ok", 1}, {"capability", "temporarilyUnavailable"}, {"value", 2.5}},
         IntResult::success(3, CapabilityState::temporarilyUnavailable)},
        {"ok alone: decoder gets null", Map{{"ok", true}},
         IntResult::success(0, CapabilityState::degraded)},
        {"missing ok is a failure", Map{{"capability", "supported"}, {"value", 3}},
         IntResult::failed(unknown, CapabilityState::supported)},
        {"ok as yes is a failure", Map{{"ok", "yes"}, {"capability", "supported"}},
         IntResult::failed(unknown, CapabilityState::supported)},
        {"failure without failure map", Map{{"ok", false}, {"capability", "permissionRequired"}},
         IntResult::failed(unknown, CapabilityState::permissionRequired)},
        {"failure keys on the envelope itself",
         Map{{"ok", false},
             {"capability", "unsupported"},
             {"service", "hotkey"},
             {"operation", "registerGlobalHotkey"},
             {"code", "invalidConfig"}},
         IntResult::failed(failure(PlatformServiceKind::hotkey, "registerGlobalHotkey",
                                   NativeFailureCode::invalidConfig, true),
                           CapabilityState::unsupported)},
        {"failure map read leniently",
         Map{{"ok", false},
             {"capability", "supported"},
             {"failure", Map{{"service", "recording"},
                             {"operation", 42},
                             {"code", "diskFull"},
                             {"capability", "unsupported"},
                             {"recoverable", 0},
                             {"message", false}}}},
         IntResult::failed(failure(PlatformServiceKind::recording, "42",
                                   NativeFailureCode::diskFull, false, "false"),
                           CapabilityState::supported)},
        {"words are case-sensitive",
         Map{{"ok", false},
             {"capability", "Supported"},
             {"failure",
              Map{{"service", "Recording"}, {"code", "Timeout"}, {"recoverable", "TRUE"}}}},
         IntResult::failed(unknown, CapabilityState::degraded)},
        {"a reply that is not a map", Value(List{Value(true)}),
         IntResult::failed(unknown, CapabilityState::degraded)},
        {"a null reply", Value(), IntResult::failed(unknown, CapabilityState::degraded)},
    };
    for (const Row& row : rows) {
        // A failing row does not stop the loop, so the row's name is what tells the entries apart
        // in the output.
        EXPECT_EQ(call(HostAnswer::reply(row.reply)), row.expected) << row.name;
    }
}

// A channel error carries no envelope, so here the service and operation do come from the
// arguments of the call: recording and "probe".
TEST_F(MacOSNativeClientTest, HostErrorsMapThroughTheCodeTableAndStayRecoverable) {
    struct Row {
        const char* code;
        std::optional<std::string> message;
        NativeFailureCode failureCode;
        CapabilityState capability;
    };
    // The code is matched exactly, so "Timeout" falls to unexpected just as "somethingElse" does.
    // Capability follows the code: a bad config or a failed write leaves the feature supported,
    // both unavailable codes give temporarilyUnavailable, and a timeout or an unknown code gives
    // degraded.
    const std::vector<Row> rows = {
        {"permissionDenied", "No.", NativeFailureCode::permissionDenied,
         CapabilityState::permissionRequired},
        {"unsupported", "No.", NativeFailureCode::unsupported, CapabilityState::unsupported},
        {"invalidConfig", "No.", NativeFailureCode::invalidConfig, CapabilityState::supported},
        {"diskFull", "No.", NativeFailureCode::diskFull, CapabilityState::supported},
        {"saveFailed", "No.", NativeFailureCode::saveFailed, CapabilityState::supported},
        {"temporarilyUnavailable", "No.", NativeFailureCode::temporarilyUnavailable,
         CapabilityState::temporarilyUnavailable},
        {"unavailable", "No.", NativeFailureCode::unavailable,
         CapabilityState::temporarilyUnavailable},
        {"timeout", "No.", NativeFailureCode::timeout, CapabilityState::degraded},
        {"Timeout", std::nullopt, NativeFailureCode::unexpected, CapabilityState::degraded},
        {"somethingElse", std::nullopt, NativeFailureCode::unexpected, CapabilityState::degraded},
    };
    for (const Row& row : rows) {
        // Without a message the code itself becomes the message, so the "somethingElse" row
        // expects the text "somethingElse". The details map is sent along, but nothing in the
        // expected result reflects it.
        EXPECT_EQ(call(HostAnswer::channelError(row.code, row.message, Map{{"why", 1}})),
                  IntResult::failed(failure(PlatformServiceKind::recording, "probe",
                                            row.failureCode, true, row.message.value_or(row.code)),
                                    row.capability))
            << row.code;
    }
}

// Unlike the channel errors above, this outcome is not recoverable.
TEST_F(MacOSNativeClientTest, AMissingHandlerIsUnsupportedAndNotRecoverable) {
    // The two assertions guard the dereferences after them. They return from this lambda only, so
    // the second case is still checked when the first one fails.
    const auto expectUnsupported = [](const std::optional<IntResult>& result) {
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->capability(), CapabilityState::unsupported);
        ASSERT_TRUE(result->failure().has_value());
        EXPECT_EQ(result->failure()->service, PlatformServiceKind::recording);
        EXPECT_EQ(result->failure()->operation, "probe");
        EXPECT_EQ(result->failure()->code, NativeFailureCode::unsupported);
        EXPECT_FALSE(result->failure()->recoverable);
        // Only the presence of a message is checked, so its wording may change freely.
        EXPECT_TRUE(result->failure()->message.has_value());
    };
    // The host does not know the method.
    expectUnsupported(call(HostAnswer::notImplemented()));
    // No host at all on the link.
    toolkit::LocalLink bare(executor);
    // The bare link runs on the fixture's executor, which lets the same settle call drive it.
    const MacOSNativeClient lonely(bare.app());
    expectUnsupported(testing::settle(
        executor, lonely.invoke<std::int64_t>("probe", decodeInt, PlatformServiceKind::recording)));
}

// Both errors arrive as exceptions on the future, not as a failed PlatformCallResult, so a caller
// that looks only at failure() would miss them.
TEST_F(MacOSNativeClientTest, MalformedRepliesAndDecoderErrorsReachTheCaller) {
    host.answer("probe", HostAnswer::malformed());
    const auto malformed = testing::settleError(
        executor, client.invoke<std::int64_t>("probe", decodeInt, PlatformServiceKind::recording));
    EXPECT_THROW(std::rethrow_exception(malformed), toolkit::MalformedMessageException);

    host.answer("probe", HostAnswer::success(1));
    // The reply itself is a good one; the exception comes from the decoder and has to arrive with
    // its own type.
    const auto decoderError = testing::settleError(
        executor, client.invoke<std::int64_t>(
                      "probe", [](const Value&) -> std::int64_t { throw std::logic_error("bad"); },
                      PlatformServiceKind::recording));
    EXPECT_THROW(std::rethrow_exception(decoderError), std::logic_error);
}

TEST_F(MacOSNativeClientTest, ArgumentsCrossAsGivenAndAbsentArgumentsAsNull) {
    host.answer("probe", HostAnswer::success());
    // The arguments mix a double, an integer and a bool, so the comparison covers several kinds in
    // one map. Both futures are dropped because only the host's record of the calls matters here.
    client.invoke<std::int64_t>("probe", decodeInt, PlatformServiceKind::recording,
                                Map{{"registration", 2.0}, {"keyCode", 2}, {"flag", true}});
    client.invoke<std::int64_t>("probe", decodeInt, PlatformServiceKind::recording);
    executor.runUntilIdle();
    ASSERT_EQ(host.calls().size(), 2U);
    EXPECT_EQ(host.calls()[0].arguments,
              Value(Map{{"registration", 2.0}, {"keyCode", 2}, {"flag", true}}));
    // Omitted arguments reach the host as null, not as an empty map.
    EXPECT_TRUE(host.calls()[1].arguments.isNull());
}

TEST(MacOSMapSuccessTest, MapsValuesKeepsFailuresAndRefusesMissingValues) {
    const auto twice = [](const std::int64_t& value) { return value * 2; };
    // Service and operation differ from those handed to macOSMapSuccess below, which shows that an
    // existing failure is passed on unchanged and not relabelled.
    const NativeServiceFailure refused =
        failure(PlatformServiceKind::hotkey, "x", NativeFailureCode::timeout, true, "slow");

    // The value goes from 4 to 8 while the capability stays degraded.
    EXPECT_EQ(macOSMapSuccess(IntResult::success(4, CapabilityState::degraded), twice, "op",
                              PlatformServiceKind::recording),
              IntResult::success(8, CapabilityState::degraded));
    EXPECT_EQ(macOSMapSuccess(IntResult::failed(refused, CapabilityState::unsupported), twice, "op",
                              PlatformServiceKind::recording),
              IntResult::failed(refused, CapabilityState::unsupported));
    // A success without a value cannot be mapped, so it becomes a failure under the operation and
    // service given here. The capability still says supported.
    EXPECT_EQ(macOSMapSuccess(IntResult::successWithoutValue(CapabilityState::supported), twice,
                              "op", PlatformServiceKind::recording),
              IntResult::failed(
                  failure(PlatformServiceKind::recording, "op", NativeFailureCode::unexpected, true,
                          "macOS native result did not contain a value."),
                  CapabilityState::supported));
}

}  // namespace
}  // namespace corvane
