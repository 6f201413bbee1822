// Runs the channel contract of tests/data/channel/method-table.json against the App's side: every
// operation sends the methods the contract lists, with the argument keys in its order and of its
// kinds (1 is not 1.0), reads replies of the contract's shapes, and without a host answers
// "unsupported" under the contract's service word.

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "native/MacOSNativeServices.h"
#include "native/support/ChannelContract.h"
#include "native/support/FakeNativeHost.h"
#include "native/support/Settle.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/ChannelException.h"
#include "toolkit/messaging/LocalLink.h"

namespace corvane {
namespace {

using testing::ChannelContract;
using testing::HostAnswer;
using testing::HostCall;
using toolkit::List;
using toolkit::Map;
using toolkit::Value;
using Json = ChannelContract::Json;
using testing::expectMatches;
using Outcome = toolkit::Future<std::optional<NativeServiceFailure>>;

// Each bridge below is built with native input on, the setting under which the ink sample and
// cancellation streams are expected to try the channel.
constexpr NativeInputFeatureFlag kNativeInputOn{true, NativeInputFeatureFlag::kEnvironmentSource};

using Bridge = MacOSNativeServices;

// Drops the value type, so operations with different results fit into one driver table. An empty
// optional means success. Once settled there are two layers: the outer one says whether the future
// finished, the inner one whether it failed.
template <class T>
Outcome failureOf(const toolkit::Future<PlatformCallResult<T>>& result) {
    return result.then([](const PlatformCallResult<T>& settled) { return settled.failure(); });
}

// A minimal command that gives submitFrame a non-empty frame to serialize.
class FrameCommand final : public OverlayCompositorSerializableCommand {
  public:
    Map toJsonMap() const override { return Map{{"type", "processedStrokeFrame"}}; }
};

// One App operation and the methods it sends, in order.
struct Driver {
    // Compared as text with the callers in the contract, so a rename has to be made in both
    // places.
    std::string caller;
    // Takes the bridge as a parameter so that one table serves both the run with a host and the
    // run without.
    std::function<Outcome(Bridge&)> run;
    // The exact sequence. Its first entry is also the method that the failure must name when there
    // is no host.
    std::vector<std::string> methods;
};

// A new operation in the contract needs an entry here, or the comparison of listed and driven
// callers fails. Order counts as well, since a test runs all entries on one bridge and earlier
// calls may leave state behind.
std::vector<Driver> drivers() {
    return {
        {"MacOSNativeOverlayWindowService.configure",
         [](Bridge& b) {
             return failureOf(b.overlayWindow().configure({true, false, true, false}));
         },
         {"configureOverlay"}},
        {"MacOSNativeOverlayWindowService.setBounds",
         [](Bridge& b) {
             return failureOf(b.overlayWindow().setBounds({0, 0, 800, 600}));
         },
         {"setOverlayBounds"}},
        {"MacOSNativePointerModeService.setEnabled",
         [](Bridge& b) { return failureOf(b.pointerMode().setEnabled(true)); },
         {"setClickThrough"}},
        {"MacOSNativeOverlayInteractionService.setInteractiveRegions",
         [](Bridge& b) {
             return failureOf(
                 b.overlayInteraction().setInteractiveRegions({{0, 0, 10, 10}, {5, 5, 6, 6}}, 2.0));
         },
         {"setInteractiveRegions"}},
        {"MacOSNativeApplicationLifecycleService.requestTextInputFocus",
         [](Bridge& b) { return failureOf(b.applicationLifecycle().requestTextInputFocus()); },
         {"requestTextInputFocus"}},
        {"MacOSNativeOverlayCompositorService.getCapabilities",
         [](Bridge& b) { return failureOf(b.overlayCompositor().getCapabilities()); },
         {"currentWindowState"}},
        {"MacOSNativeOverlayCompositorService.initialize",
         [](Bridge& b) {
             // Three methods make up this one operation. Without a host the reported failure has
             // to be that of setOverlayBounds, the first of them, and not that of a later step.
             return failureOf(
                 b.overlayCompositor().initialize({"screen-1", {0, 0, 800, 600}, 1.0}));
         },
         {"setOverlayBounds", "configureOverlay", "initializeNativeInkRenderTarget"}},
        {"MacOSNativeOverlayCompositorService.resize",
         [](Bridge& b) {
             return failureOf(b.overlayCompositor().resize({"screen-2", {0, 0, 1024, 768}, 2.0}));
         },
         {"resizeNativeInkRenderTarget"}},
        {"MacOSNativeOverlayCompositorService.setVisible",
         [](Bridge& b) { return failureOf(b.overlayCompositor().setVisible(false)); },
         {"setNativeInkRenderTargetVisible"}},
        {"MacOSNativeOverlayCompositorService.submitFrame",
         [](Bridge& b) {
             return failureOf(
                 b.overlayCompositor().submitFrame({3, {std::make_shared<FrameCommand>()}}));
         },
         {"submitNativeInkFrame"}},
        {"MacOSNativeOverlayCompositorService.clear",
         [](Bridge& b) { return failureOf(b.overlayCompositor().clear()); },
         {"clearNativeInkRenderTarget"}},
        {"MacOSNativeOverlayCompositorService.setPointerPassthrough",
         [](Bridge& b) {
             // The regions go out before click-through is switched, and the render target's state
             // is read back last.
             return failureOf(b.overlayCompositor().setPointerPassthrough({true, {{1, 2, 3, 4}}}));
         },
         {"setInteractiveRegions", "setClickThrough", "currentNativeInkRenderTargetState"}},
        {"MacOSNativeOverlayCompositorService.setAlwaysOnTop",
         [](Bridge& b) { return failureOf(b.overlayCompositor().setAlwaysOnTop()); },
         {"setAlwaysOnTop", "currentNativeInkRenderTargetState"}},
        {"MacOSNativeDisplayTopologyService.getDisplays",
         [](Bridge& b) { return failureOf(b.displayTopology().getDisplays()); },
         {"getDisplayTopology"}},
        {"MacOSNativeRecordingService.getCapabilities",
         [](Bridge& b) { return failureOf(b.recording().getCapabilities()); },
         {"getRecordingCapabilities"}},
        {"MacOSNativeRecordingService.permissionState",
         [](Bridge& b) { return failureOf(b.recording().permissionState()); },
         {"getRecordingPermissionState"}},
        {"MacOSNativeRecordingService.availableBytesForOutputPath",
         [](Bridge& b) { return failureOf(b.recording().availableBytesForOutputPath("/m/a.mp4")); },
         {"getRecordingAvailableBytes"}},
        {"MacOSNativeRecordingService.start",
         [](Bridge& b) {
             return failureOf(b.recording().start(RecordingConfig::fromVideoProfile(
                 RecordingVideoProfile{}, "/m/a.mp4", RecordingTarget{"screen-1"}, true, false)));
         },
         {"startRecording"}},
        {"MacOSNativeRecordingService.stop",
         [](Bridge& b) { return failureOf(b.recording().stop()); },
         {"stopRecording"}},
        {"MacOSNativeHotkeyService.registerBinding",
         [](Bridge& b) {
             return failureOf(b.hotkeys().registerBinding(
                 HotkeyBinding("Z", {HotkeyModifier::control}), HotkeyAction::undo));
         },
         {"registerGlobalHotkey"}},
        {"MacOSNativeHotkeyService.unregisterBinding",
         [](Bridge& b) {
             // Uses the same key and modifier as the registration above. In the run without a host
             // that registration has failed, yet unregistering must still call the channel and
             // report its own method name.
             return failureOf(
                 b.hotkeys().unregisterBinding(HotkeyBinding("Z", {HotkeyModifier::control})));
         },
         {"unregisterGlobalHotkey"}},
    };
}

// Compares the recorded arguments with the shape in the contract, not with fixed values, so the
// numbers chosen in the driver table can change as long as their kinds stay the same.
void expectArguments(const HostCall& call, const Json& method) {
    const Json& arguments = method.at("arguments");
    // An empty argument list in the contract means that null is sent; an empty map would fail
    // here.
    if (arguments.empty()) {
        EXPECT_TRUE(call.arguments.isNull()) << call.method << " " << call.arguments;
        return;
    }
    // The contract lists only the fields, so they are wrapped as a map shape for the matcher.
    expectMatches(call.arguments, Json{{"kind", "map"}, {"fields", arguments}}, call.method);
}

// There is deliberately no host among the members: a test that wants one creates it on
// link.host(), and the others run against a link with nobody at the far end.
class MacOSNativeContractTest : public ::testing::Test {
  protected:
    const ChannelContract& contract = ChannelContract::get();
    toolkit::ManualExecutor executor;
    toolkit::LocalLink link{executor};
};

TEST_F(MacOSNativeContractTest, OperationsSendTheMethodsArgumentsAndKindsOfTheContract) {
    testing::FakeNativeHost host(link.host());
    // Every method gets its answer before the first driver runs, because an operation with several
    // steps needs all of them answered to succeed.
    for (const Json& method : contract.document().at("methods")) {
        const Json& capabilities = method.at("capability");
        // The value is an example built from the contract's own shape, so reading it back tests
        // the decoders too. The capability is the first one listed, or "supported" when the list
        // is empty.
        host.answer(
            method.at("method").get<std::string>(),
            HostAnswer::success(
                contract.example(method.at("value")),
                capabilities.empty() ? "supported" : capabilities.front().get<std::string>()));
    }
    Bridge bridge(link.app(), kNativeInputOn);
    for (const Driver& driver : drivers()) {
        // Without this, the calls of earlier drivers would count towards this one's sequence.
        host.clearCalls();
        const auto failure = testing::settle(executor, driver.run(bridge));
        // Checks the outer layer, that the future settled; the next line then expects the inner
        // one to be empty, meaning no failure.
        ASSERT_TRUE(failure.has_value()) << driver.caller;
        EXPECT_EQ(*failure, std::nullopt) << driver.caller;
        // Compares the whole list, so an extra, missing or reordered call fails.
        EXPECT_EQ(host.methods(), driver.methods) << driver.caller;
        for (const HostCall& call : host.calls()) {
            const Json& method = contract.method(call.method);
            // A method that the contract does not know comes back as null, so this has to stop the
            // test before fields are read from it.
            ASSERT_FALSE(method.is_null()) << call.method << " is not in the contract";
            const auto& callers = method.at("callers");
            // Checks the link from the other side: the contract must name this operation among the
            // method's callers.
            EXPECT_NE(std::find(callers.begin(), callers.end(), driver.caller), callers.end())
                << driver.caller << " is not listed as a caller of " << call.method;
            expectArguments(call, method);
        }
    }
}

TEST_F(MacOSNativeContractTest, WithoutAHostEveryOperationIsUnsupportedUnderItsServiceWord) {
    Bridge bridge(link.app(), kNativeInputOn);
    for (const Driver& driver : drivers()) {
        const auto failure = testing::settle(executor, driver.run(bridge));
        // Both layers must be filled before the double dereferences below.
        ASSERT_TRUE(failure && failure->has_value()) << driver.caller;
        // For an operation with several methods, the service word is that of the first method
        // sent. A failed setPointerPassthrough is therefore reported under the service of
        // setInteractiveRegions.
        const Json& first = contract.method(driver.methods.front());
        EXPECT_EQ(platformServiceKindName((*failure)->service),
                  first.at("service").get<std::string>())
            << driver.caller;
        EXPECT_EQ((*failure)->operation, driver.methods.front()) << driver.caller;
        EXPECT_EQ((*failure)->code, NativeFailureCode::unsupported) << driver.caller;
        EXPECT_FALSE((*failure)->recoverable) << driver.caller;
    }
}

// Sets merge repeats, so an operation listed under three methods counts once. Equality works both
// ways: it finds a listed caller without a driver and a driver that the contract does not list.
TEST_F(MacOSNativeContractTest, EveryCallerOfTheContractIsDriven) {
    std::set<std::string> listed;
    for (const Json& method : contract.document().at("methods")) {
        for (const Json& caller : method.at("callers")) {
            listed.insert(caller.get<std::string>());
        }
    }
    std::set<std::string> driven;
    for (const Driver& driver : drivers()) {
        driven.insert(driver.caller);
    }
    EXPECT_EQ(listed, driven);
}

TEST_F(MacOSNativeContractTest, KeyEventSubscriptionsFollowTheContract) {
    testing::FakeNativeHost host(link.host());
    Bridge bridge(link.app(), kNativeInputOn);
    auto subscription = bridge.hotkeys().events().listen([](const HotkeyEvent&) {});
    // Lets the subscription reach the host before it is cancelled, so that listening and
    // cancelling are recorded as two separate calls.
    executor.runUntilIdle();
    subscription.cancel();
    executor.runUntilIdle();
    const Json& keyEvents = contract.document().at("keyEvents");
    // Guards the indexing below and rules out further calls.
    ASSERT_EQ(host.calls().size(), 2U);
    for (std::size_t i = 0; i < 2; ++i) {
        const HostCall& call = host.calls()[i];
        // Relies on the contract's order: the listening method comes first and the cancelling one
        // second.
        const Json& method = keyEvents.at("methods").at(i);
        EXPECT_EQ(call.channel, keyEvents.at("channel").get<std::string>());
        EXPECT_EQ(call.method, method.at("method").get<std::string>());
        expectArguments(call, method);
    }
    // Cancelling has to repeat the arguments of the subscription it ends.
    EXPECT_EQ(host.calls()[0].arguments, host.calls()[1].arguments);
}

TEST_F(MacOSNativeContractTest, WithoutAHostStreamsEndInAnErrorWithoutACrash) {
    Bridge bridge(link.app(), kNativeInputOn);
    std::vector<std::string> seen;
    // Builds one error handler per stream. The name is captured by copy because the parameter is
    // gone once the handler is returned; the list is captured by reference and is declared before
    // the subscriptions so that it outlives them.
    const auto recordError = [&seen](const std::string& stream) {
        return [&seen, stream](std::exception_ptr error) {
            EXPECT_THROW(std::rethrow_exception(error), toolkit::NotImplementedException);
            seen.push_back(stream);
        };
    };
    const auto status =
        bridge.recording().status().listen([](const RecordingStatus&) {}, recordError("status"));
    const auto samples =
        bridge.input().inkSamples().listen([](const InkInputSample&) {}, recordError("samples"));
    const auto cancellations = bridge.input().cancellations().listen([](const InputCancelEvent&) {},
                                                                     recordError("cancellations"));
    // Key observation ends quietly: the hotkey stream reports no error of its own.
    const auto keys =
        bridge.hotkeys().events().listen([](const HotkeyEvent&) {}, recordError("keys"));
    executor.runUntilIdle();
    // The order in which the streams fail is not fixed by this test, so the names are sorted
    // first.
    std::sort(seen.begin(), seen.end());
    // The absence of "keys" is part of the check, and a stream that reported its error twice would
    // show up as a repeated name.
    EXPECT_EQ(seen, (std::vector<std::string>{"cancellations", "samples", "status"}));
}

TEST_F(MacOSNativeContractTest, BuildingTheServicesSendsNothing) {
    testing::FakeNativeHost host(link.host());
    Bridge bridge(link.app(), kNativeInputOn);
    // Pumps the executor so that a message queued during construction would reach the host and be
    // counted.
    executor.runUntilIdle();
    EXPECT_TRUE(host.calls().empty());
    // Event streams must not be opened either until somebody listens.
    EXPECT_EQ(host.systemEvents().listenCount(), 0);
    EXPECT_EQ(host.recordingEvents().listenCount(), 0);
}

}  // namespace
}  // namespace corvane
