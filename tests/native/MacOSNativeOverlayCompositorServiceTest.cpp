/*
 * Tests that each compositor operation becomes a fixed sequence of host calls, that the sequence
 * stops at the first failure, and that success ends with the state of the ink layer. The fake host
 * answers every step with success by default, and a test overrides only the method it is about.
 * Operations are stored as functions, so the same one can be run for its normal order and again
 * with each of its steps failing. Frames are different: their commands are written out first, and
 * the host is called only if that works for all of them.
 */
#include "native/MacOSNativeOverlayCompositorService.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "native/support/FakeNativeHost.h"
#include "native/support/Settle.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/LocalLink.h"

namespace corvane {
namespace {

using testing::HostAnswer;
using toolkit::List;
using toolkit::Map;
using toolkit::Value;
using StateResult = PlatformCallResult<OverlayCompositorState>;
using Operation = std::function<toolkit::Future<StateResult>(OverlayCompositorService&)>;

// A command that writes itself, or throws what it is given.
class MapCommand final : public OverlayCompositorSerializableCommand {
  public:
    // Without a fail function the command just returns its map. With one, the function runs first
    // and is expected to throw, so the map is never handed over.
    explicit MapCommand(Map map, std::function<void()> fail = {})
        : map_(std::move(map)), fail_(std::move(fail)) {}
    Map toJsonMap() const override {
        if (fail_) {
            fail_();
        }
        return map_;
    }

  private:
    Map map_;
    std::function<void()> fail_;
};

// A command with no way to write itself, used to make a frame that can't be sent.
class PlainCommand final : public OverlayCompositorCommand {};

Map windowState() {
    return Map{{"visible", true}, {"transparent", true}, {"clickThrough", false}};
}

// The layer's state contains the window's state. Window steps answer with the inner map alone,
// which is why they can't supply the result of an operation by themselves.
Map inkState() {
    return Map{{"initialized", true},
               {"visible", true},
               {"surfaceInitialized", true},
               {"windowState", windowState()}};
}

class MacOSNativeOverlayCompositorServiceTest : public ::testing::Test {
  protected:
    // Defaults are set before each test, so a test that overrides one answer leaves the following
    // tests unaffected.
    void SetUp() override { answerEveryStep(); }

    // Every step succeeds until a test says otherwise.
    void answerEveryStep() {
        for (const char* method : {"setOverlayBounds", "configureOverlay", "setAlwaysOnTop",
                                   "setClickThrough", "currentWindowState"}) {
            host.answer(method, HostAnswer::success(windowState()));
        }
        // This step is answered with a plain boolean, unlike the others, which answer with a state
        // map.
        host.answer("setInteractiveRegions", HostAnswer::success(true));
        for (const char* method :
             {"initializeNativeInkRenderTarget", "resizeNativeInkRenderTarget",
              "setNativeInkRenderTargetVisible", "submitNativeInkFrame",
              "clearNativeInkRenderTarget", "currentNativeInkRenderTargetState"}) {
            host.answer(method, HostAnswer::success(inkState()));
        }
    }

    std::optional<StateResult> run(const Operation& operation) {
        return testing::settle(executor, operation(service));
    }

    toolkit::ManualExecutor executor;
    toolkit::LocalLink link{executor};
    testing::FakeNativeHost host{link.host()};
    MacOSNativeClient client{link.app()};
    MacOSNativeOverlayCompositorService service{client};
};

// The negative x is a display to the left of the main one, so the bounds must cross with their
// sign.
const Operation kInitialize = [](OverlayCompositorService& compositor) {
    return compositor.initialize({"screen-1", {-10, 20, 1920, 1080}, 2.0});
};
const Operation kPassthrough = [](OverlayCompositorService& compositor) {
    return compositor.setPointerPassthrough({true, {{1, 2, 3, 4}}});
};
const Operation kAlwaysOnTop = [](OverlayCompositorService& compositor) {
    return compositor.setAlwaysOnTop();
};

TEST_F(MacOSNativeOverlayCompositorServiceTest, StepsRunInOrderAndEndWithTheLayerState) {
    const auto initialized = run(kInitialize);
    ASSERT_TRUE(initialized && initialized->isSuccess());
    EXPECT_TRUE(initialized->value()->surfaceInitialized);
    // Initializing needs no extra query, because its last step already answers with the layer
    // state.
    EXPECT_EQ(host.methods(), (std::vector<std::string>{"setOverlayBounds", "configureOverlay",
                                                        "initializeNativeInkRenderTarget"}));
    EXPECT_EQ(host.calls()[0].arguments,
              Value(Map{{"x", -10.0}, {"y", 20.0}, {"width", 1920.0}, {"height", 1080.0}}));
    EXPECT_EQ(host.calls()[1].arguments, Value(Map{{"visible", true},
                                                   {"borderless", true},
                                                   {"transparent", true},
                                                   {"alwaysOnTop", true}}));
    EXPECT_EQ(
        host.calls()[2].arguments,
        Value(Map{{"displayId", "screen-1"},
                  {"bounds", Map{{"x", -10.0}, {"y", 20.0}, {"width", 1920.0}, {"height", 1080.0}}},
                  {"dpiScale", 2.0}}));

    // The record is emptied so that the next list holds only the calls of the next operation, with
    // indexes starting at 0 again.
    host.clearCalls();
    ASSERT_TRUE(run(kPassthrough)->isSuccess());
    // The regions go out before the pointer mode changes, so they are in place when click-through
    // is switched on. Neither step returns the layer state, so it is asked for at the end.
    EXPECT_EQ(host.methods(), (std::vector<std::string>{"setInteractiveRegions", "setClickThrough",
                                                        "currentNativeInkRenderTargetState"}));

    host.clearCalls();
    ASSERT_TRUE(run(kAlwaysOnTop)->isSuccess());
    EXPECT_EQ(host.methods(),
              (std::vector<std::string>{"setAlwaysOnTop", "currentNativeInkRenderTargetState"}));
    EXPECT_EQ(host.calls()[0].arguments, Value(Map{{"enabled", true}}));
}

TEST_F(MacOSNativeOverlayCompositorServiceTest, TheFirstFailedStepIsReturnedUnchanged) {
    struct Row {
        const char* name;
        Operation operation;
        std::string failingMethod;
        std::vector<std::string> sent;
    };
    // Each row makes one step fail. The methods in sent end with that step, which shows both that
    // the earlier ones ran and that none followed.
    const std::vector<Row> rows = {
        {"initialize, bounds", kInitialize, "setOverlayBounds", {"setOverlayBounds"}},
        {"initialize, configure",
         kInitialize,
         "configureOverlay",
         {"setOverlayBounds", "configureOverlay"}},
        {"initialize, layer",
         kInitialize,
         "initializeNativeInkRenderTarget",
         {"setOverlayBounds", "configureOverlay", "initializeNativeInkRenderTarget"}},
        {"passthrough, regions", kPassthrough, "setInteractiveRegions", {"setInteractiveRegions"}},
        {"passthrough, pointer mode",
         kPassthrough,
         "setClickThrough",
         {"setInteractiveRegions", "setClickThrough"}},
        {"passthrough, state",
         kPassthrough,
         "currentNativeInkRenderTargetState",
         {"setInteractiveRegions", "setClickThrough", "currentNativeInkRenderTargetState"}},
        {"on top, window", kAlwaysOnTop, "setAlwaysOnTop", {"setAlwaysOnTop"}},
        {"on top, state",
         kAlwaysOnTop,
         "currentNativeInkRenderTargetState",
         {"setAlwaysOnTop", "currentNativeInkRenderTargetState"}},
    };
    for (const Row& row : rows) {
        // Restores the answer that the previous row turned into a failure; otherwise that row's
        // step would still fail here.
        answerEveryStep();
        host.clearCalls();
        // The failure names pointerMode whichever step it is used for, even for bounds or layer
        // steps. Seeing that service, capability and message come back the same shows that the
        // compositor doesn't put its own in their place.
        host.answer(row.failingMethod, HostAnswer::failure("pointerMode", "permissionDenied",
                                                           "permissionRequired", false, "No."));
        const auto result = run(row.operation);
        ASSERT_TRUE(result.has_value()) << row.name;
        EXPECT_EQ(result->capability(), CapabilityState::permissionRequired) << row.name;
        // The operation in the failure is the host method that failed, such as configureOverlay,
        // not the compositor call that led to it.
        EXPECT_EQ(result->failure(),
                  (NativeServiceFailure{PlatformServiceKind::pointerMode, row.failingMethod,
                                        NativeFailureCode::permissionDenied, false, "No."}))
            << row.name;
        EXPECT_EQ(host.methods(), row.sent) << row.name;
    }
}

TEST_F(MacOSNativeOverlayCompositorServiceTest, PassthroughSendsEmptyRegionsAndGoesOnAfterFalse) {
    // False is an answer, not a failed call, so the steps after it still run and the whole
    // operation succeeds.
    host.answer("setInteractiveRegions", HostAnswer::success(false));
    const auto result = run([](OverlayCompositorService& compositor) {
        return compositor.setPointerPassthrough({false, {}});
    });
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_EQ(host.methods(), (std::vector<std::string>{"setInteractiveRegions", "setClickThrough",
                                                        "currentNativeInkRenderTargetState"}));
    // An empty list is sent and not skipped, since it is the only way for the host to learn that
    // earlier regions no longer apply.
    EXPECT_EQ(host.calls()[0].arguments,
              Value(Map{{"regions", List{}}, {"devicePixelRatio", 1.0}}));
    EXPECT_EQ(host.calls()[1].arguments, Value(Map{{"enabled", false}}));
}

TEST_F(MacOSNativeOverlayCompositorServiceTest, FramesCrossOnlyWhenEveryCommandCanBeWritten) {
    const auto submit = [this](OverlayCompositorCommandList commands) {
        return run([commands](OverlayCompositorService& compositor) {
            return compositor.submitFrame({7, commands});
        });
    };
    const auto stroke = std::make_shared<MapCommand>(Map{{"type", "processedStrokeFrame"}});

    // A frame without commands is valid and crosses with an empty list.
    ASSERT_TRUE(submit({})->isSuccess());
    // The same command object twice is written twice, in order, without any merging.
    ASSERT_TRUE(submit({stroke, stroke})->isSuccess());
    ASSERT_EQ(host.callsOf("submitNativeInkFrame").size(), 2U);
    EXPECT_EQ(host.callsOf("submitNativeInkFrame")[0].arguments,
              Value(Map{{"sequence", 7}, {"commands", List{}}}));
    EXPECT_EQ(host.callsOf("submitNativeInkFrame")[1].arguments,
              Value(Map{{"sequence", 7},
                        {"commands", List{Value(Map{{"type", "processedStrokeFrame"}}),
                                          Value(Map{{"type", "processedStrokeFrame"}})}}}));

    // Here the failure names submitFrame, because no host method was reached. It is marked
    // recoverable and the capability is degraded.
    const StateResult refused = StateResult::failed(
        NativeServiceFailure{PlatformServiceKind::overlayCompositor, "submitFrame",
                             NativeFailureCode::unsupported, true,
                             "macOS native ink requires serializable compositor commands."},
        CapabilityState::degraded);
    host.clearCalls();
    // The first command could be written, but the frame is refused as a whole; dropping only the
    // second would draw an incomplete picture.
    EXPECT_EQ(submit({stroke, std::make_shared<PlainCommand>()}), refused);
    EXPECT_EQ(submit({std::make_shared<MapCommand>(
                  Map{}, [] { throw UnsupportedCommandError("no form for it"); })}),
              refused);
    // An invalid argument thrown while writing counts as a command that can't be written, just
    // like UnsupportedCommandError, and its own text gives way to the general message.
    EXPECT_EQ(submit({std::make_shared<MapCommand>(
                  Map{}, [] { throw std::invalid_argument("bad width"); })}),
              refused);
    // None of the three refused frames caused a call, not even for the commands that could be
    // written.
    EXPECT_TRUE(host.calls().empty());

    // Other exceptions are not turned into a refusal. A runtime_error comes out as the error of
    // the future, so a real defect isn't mistaken for an unsupported command.
    const auto broken = testing::settleError(
        executor,
        service.submitFrame(
            {1, {std::make_shared<MapCommand>(Map{}, [] { throw std::runtime_error("boom"); })}}));
    EXPECT_THROW(std::rethrow_exception(broken), std::runtime_error);
}

TEST_F(MacOSNativeOverlayCompositorServiceTest, CapabilitiesComeFromTheWindowState) {
    // A transparent window is not enough: with layerBacked false, per-pixel alpha is reported as
    // not supported. The call itself succeeds, and the fallback code tells the caller why.
    host.answer("currentWindowState",
                HostAnswer::success(Map{{"transparent", true}, {"layerBacked", false}}));
    const auto result = testing::settle(executor, service.getCapabilities());
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_FALSE(result->value()->supportsPerPixelAlpha);
    EXPECT_EQ(result->value()->fallbackReason->fallbackReasonCode, "macos_alpha_window_incomplete");
}

}  // namespace
}  // namespace corvane
