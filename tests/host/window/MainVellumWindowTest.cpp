/*
 * Runs the overlay window against the fakes of HostHarness. A test sets the port's state or calls
 * the window's observer as the window system would, then reads what the window did from the port's
 * records, the state map or the events on the channels. Time and message delivery move only
 * through the executor: advance fires timers, and runUntilIdle delivers what was posted. Tests
 * that expect channel events must therefore listen first and run the executor before they look.
 */
#include "host/window/MainVellumWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "host/support/HostHarness.h"
#include "native/support/ChannelContract.h"
#include "toolkit/async/Stream.h"
#include "toolkit/messaging/EventChannel.h"
#include "toolkit/messaging/MethodCodec.h"

namespace corvane::host {
namespace {

using std::chrono::milliseconds;
using testing::HostHarness;
using toolkit::List;
using toolkit::Map;
using toolkit::Value;
using Json = corvane::testing::ChannelContract::Json;

// Checks the state right after construction, before any setter is called. The port's fields show
// what was asked of the window system, the map what is reported to the App; the two must agree.
// The observer must already be set, because the other tests send their signals through it.
TEST(MainVellumWindowTest, WakesHiddenBorderlessTransparentAndAboveOnEveryDesktop) {
    HostHarness host;
    EXPECT_FALSE(host.port.visible);
    EXPECT_FALSE(host.port.decorated);
    EXPECT_FALSE(host.port.opaque);
    EXPECT_TRUE(host.port.keptAbove);
    EXPECT_GE(host.port.desktopJoins, 1);
    EXPECT_NE(host.port.observer(), nullptr);
    EXPECT_EQ(host.window->windowState(), (Map{{"visible", false},
                                               {"borderless", true},
                                               {"transparent", true},
                                               {"alwaysOnTop", true},
                                               {"clickThrough", false},
                                               {"joinsAllSpaces", true},
                                               {"fullScreenAuxiliary", true},
                                               {"nonOpaque", true},
                                               {"clearBackground", true},
                                               {"layerBacked", true},
                                               {"mousePassthroughActive", false},
                                               {"level", 1000},
                                               {"styleMask", 32768}}));
}

TEST(MainVellumWindowTest, BorderRestoresTheStyleSavedByTheFirstRemoval) {
    HostHarness host;  // woken borderless: the panel's style is saved
    // A second removal must not save the style again. It would store the borderless style over the
    // panel's, and the next call could no longer bring the border back.
    host.window->setBorderless(true);
    host.window->setBorderless(false);
    Map state = host.window->windowState();
    EXPECT_EQ(state.get("borderless"), Value(false));
    EXPECT_EQ(state.get("styleMask"), Value(15));
    EXPECT_TRUE(host.port.decorated);

    // Without a saved style there is nothing to restore.
    host.window->setBorderless(false);
    EXPECT_EQ(host.window->windowState().get("styleMask"), Value(15));
}

TEST(MainVellumWindowTest, WithoutACompositingManagerTheWindowIsNotLayerBacked) {
    HostHarness host;
    // Changed after construction, so the state map has to ask for the compositing manager each
    // time it is built rather than keep an answer from the start.
    host.port.compositing = false;
    EXPECT_EQ(host.window->windowState().get("layerBacked"), Value(false));
    host.window->setTransparent(false);
    const Map state = host.window->windowState();
    EXPECT_EQ(state.get("transparent"), Value(false));
    EXPECT_EQ(state.get("clearBackground"), Value(false));
    EXPECT_TRUE(host.port.opaque);
}

// The two empty-looking shapes mean opposite things: nullopt is no shape at all, so the whole
// window takes the pointer, while an empty list is a shape without area, so the window takes no
// click.
TEST(MainVellumWindowTest, PointerModeCutsTheInputShapeToTheRegions) {
    HostHarness host;
    host.window->setInteractiveRegions({{10, 20, 110, 70}});
    EXPECT_EQ(host.port.inputShape, std::nullopt) << "pointer mode is off";

    host.window->setPointerMode(true);
    EXPECT_EQ(host.port.inputShape, (std::vector<PixelRect>{{10, 20, 100, 50}}));
    host.window->setInteractiveRegions({});
    EXPECT_EQ(host.port.inputShape, std::vector<PixelRect>{}) << "every click passes";

    // Regions stay stored across mode changes.
    host.window->setInteractiveRegions({{0, 0, 5, 5}});
    host.window->setPointerMode(false);
    EXPECT_EQ(host.port.inputShape, std::nullopt);
    host.window->setPointerMode(true);
    EXPECT_EQ(host.port.inputShape, (std::vector<PixelRect>{{0, 0, 5, 5}}));

    // A refresh that changes nothing writes nothing.
    const int changes = host.port.shapeChanges;
    host.window->refreshPassThrough();
    EXPECT_EQ(host.port.shapeChanges, changes);

    // A new pixel ratio (the window moved to another screen) recuts the shape.
    host.port.pixelRatio = 2;
    host.window->refreshPassThrough();
    EXPECT_EQ(host.port.inputShape, (std::vector<PixelRect>{{0, 0, 10, 10}}));
}

// A screen point is first moved into the window by subtracting its corner (100, 50), then tested
// against the regions. For (199.5, 89.5) that gives (99.5, 39.5), inside the first region; (200,
// 60) gives x = 100, which is its excluded right edge. Pointer mode stays off here, so the answer
// depends on the regions alone.
TEST(MainVellumWindowTest, HitRuleUsesHalfOpenPixelsFromTheWindowsTopLeftCorner) {
    HostHarness host;
    host.port.windowFrame = {100, 50, 400, 300};
    host.window->setInteractiveRegions({{0, 0, 100, 40}, {390, 290, 400, 300}});
    struct Case {
        Point point;
        bool interactive;
    };
    for (const Case& c : {
             Case{{100, 50}, true},      // the window's top-left pixel: its top row takes clicks
             Case{{199.5, 89.5}, true},  // last pixel of the first region
             Case{{200, 60}, false},     // just right of it
             Case{{150, 90}, false},     // just below it
             Case{{499, 349}, true},     // the window's bottom-right pixel
             Case{{500, 349}, false},    // right of the window
             Case{{499, 350}, false},    // below the window
             Case{{99.5, 60}, false},    // left of the window
         }) {
        EXPECT_EQ(host.window->isInteractiveScreenPoint(c.point), c.interactive)
            << c.point.x << "," << c.point.y;
    }
}

// Pass-through is active only while pointer mode is on and the pointer is not known to be over a
// region. Off, it is false wherever the pointer is; on, (50, 50) lies in the region and (250, 50)
// does not. An unknown position counts as outside.
TEST(MainVellumWindowTest, PassThroughIsReportedForThePointersPosition) {
    HostHarness host;
    host.port.windowFrame = {0, 0, 400, 300};
    host.window->setInteractiveRegions({{0, 0, 100, 100}});
    host.port.pointer = Point{50, 50};
    EXPECT_EQ(host.window->windowState().get("mousePassthroughActive"), Value(false));

    host.window->setPointerMode(true);
    EXPECT_EQ(host.window->windowState().get("mousePassthroughActive"), Value(false));
    host.port.pointer = Point{250, 50};
    EXPECT_EQ(host.window->windowState().get("mousePassthroughActive"), Value(true));
    host.port.pointer.reset();
    EXPECT_EQ(host.window->windowState().get("mousePassthroughActive"), Value(true));
}

TEST(MainVellumWindowTest, ZOrderKeeperRaisesAVisibleOverlayEveryHalfSecond) {
    HostHarness host;
    host.port.visible = true;
    host.window->setPointerMode(true);
    // Taken after the mode is switched on, so that a raise made by the switch itself is not
    // counted. The 1000 ms that follow hold two ticks of 500 ms.
    const int afterStart = host.port.raises;
    host.executor.advance(milliseconds(1000));
    EXPECT_EQ(host.port.raises, afterStart + 2);

    // Turning pointer mode on again keeps one timer.
    host.window->setPointerMode(true);
    // A second timer left running would raise the window twice in the next 500 ms instead of once.
    const int afterRestart = host.port.raises;
    host.executor.advance(milliseconds(500));
    EXPECT_EQ(host.port.raises, afterRestart + 1);

    // Hidden, or not at the overlay level: the tick does nothing.
    host.port.visible = false;
    host.executor.advance(milliseconds(500));
    host.port.visible = true;
    // Visible again but at the normal level: raising the window now would put it above windows it
    // should share the level with, so the level is checked on each tick besides visibility.
    host.window->setLevel(MainVellumWindow::kNormalLevel);
    host.executor.advance(milliseconds(500));
    EXPECT_EQ(host.port.raises, afterRestart + 1);

    host.window->setPointerMode(false);
    // Leaving pointer mode has to cancel the timer, not merely make its ticks idle.
    EXPECT_EQ(host.executor.pendingTimers(), 0u);
}

// When the focus is there at once, the callback runs before requestTextInputFocus returns; the
// executor is not advanced here.
TEST(MainVellumWindowTest, TextFocusAnswersAtOnceWhenGranted) {
    HostHarness host;
    host.window->setInteractiveRegions({{0, 0, 10, 10}});
    host.window->setPointerMode(true);
    std::optional<bool> answer;
    host.window->requestTextInputFocus([&](bool focused) { answer = focused; });
    EXPECT_EQ(answer, true);
    EXPECT_EQ(host.port.activations, 1);
    EXPECT_EQ(host.port.contentFocusRequests, 1);
    // The whole window takes the pointer until the next refresh puts the shape back.
    EXPECT_EQ(host.port.inputShape, std::nullopt);
    host.port.observer()->pointerMovedOverWindow();
    EXPECT_EQ(host.port.inputShape, (std::vector<PixelRect>{{0, 0, 10, 10}}));
}

// The request polls for the focus on a timer. In the first half the grant is noticed at 30 ms; in
// the second it never comes, and the answer is false after 25 checks of 10 ms, at 250 ms and not
// at 249.
TEST(MainVellumWindowTest, TextFocusChecksTwentyFiveTimesTenMillisecondsApart) {
    HostHarness host;
    host.port.focusAfterQueries = 3;
    std::optional<bool> answer;
    host.window->requestTextInputFocus([&](bool focused) { answer = focused; });
    EXPECT_FALSE(answer);
    host.executor.advance(milliseconds(20));
    EXPECT_FALSE(answer);
    host.executor.advance(milliseconds(10));
    EXPECT_EQ(answer, true);
    // A granted request keeps its right to the focus; only one that fails gives it up.
    EXPECT_EQ(host.port.textInputEnds, 0);

    host.port.focusAfterQueries.reset();  // never granted
    // Clears the true left by the first request, which would otherwise pass for an early answer to
    // the second.
    answer.reset();
    host.window->requestTextInputFocus([&](bool focused) { answer = focused; });
    host.executor.advance(milliseconds(249));
    EXPECT_FALSE(answer);
    host.executor.advance(milliseconds(1));
    EXPECT_EQ(answer, false);
    // The window gives up the right to take the focus that it was given for this request.
    EXPECT_EQ(host.port.textInputEnds, 1);
    EXPECT_EQ(host.executor.pendingTimers(), 0u);
}

// The caller must get an answer even if the window is destroyed while a check is pending. By the
// time that check is due, the answer is false.
TEST(MainVellumWindowTest, TextFocusAnswersFalseWhenTheWindowGoesMeanwhile) {
    HostHarness host;
    host.port.focusAfterQueries.reset();
    std::optional<bool> answer;
    host.window->requestTextInputFocus([&](bool focused) { answer = focused; });
    host.window.reset();
    host.executor.advance(milliseconds(10));
    EXPECT_EQ(answer, false);
}

// Base for tests that listen to the system events channel as the App does. Events arrive in events
// in the order they were delivered; nothing clears the list between steps except the test itself.
class SystemEventsTest : public ::testing::Test {
  protected:
    // The harness takes the native input switch at construction, so a derived fixture has to
    // choose it here. Tests on this class directly run with it off.
    explicit SystemEventsTest(bool nativeInputEnabled = false) : host(nativeInputEnabled) {}

    void listen() {
        subscription_ = toolkit::EventChannel(host.link.app(), std::string(kSystemEventsChannel))
                            .receiveBroadcastStream()
                            .listen([this](const Value& event) { events.push_back(event); });
        // The listen call itself travels through the executor. Without this run the host would not
        // yet know of the listener, and events sent next would be dropped.
        host.executor.runUntilIdle();
    }
    void cancel() {
        subscription_.cancel();
        host.executor.runUntilIdle();
    }

    HostHarness host;
    List events;

  private:
    // Declared last so that it is destroyed first, before the list its callback writes to and the
    // host it is connected to.
    toolkit::Subscription subscription_;
};

// Two signals in the same turn of the loop count as one deactivation: one event and one raise. The
// later two come in turns of their own, so each is told, making three events, though neither
// raises the window.
TEST_F(SystemEventsTest, DeactivationIsToldOnceAndRaisesTheVisibleOverlayAgain) {
    listen();
    host.holdSpace();
    host.port.visible = true;
    const int raises = host.port.raises;
    host.port.observer()->applicationDidResignActive();
    host.port.observer()->applicationDidResignActive();
    host.executor.runUntilIdle();
    EXPECT_EQ(events, (List{Map{{"type", "app:deactivated"}}}));
    EXPECT_FALSE(host.hotkeys.isHolding());
    EXPECT_EQ(host.port.raises, raises + 1);

    // Hidden, or below the overlay level: not raised.
    host.port.visible = false;
    host.port.observer()->applicationDidResignActive();
    host.executor.runUntilIdle();
    host.port.visible = true;
    host.window->setLevel(MainVellumWindow::kNormalLevel);
    host.port.observer()->applicationDidResignActive();
    host.executor.runUntilIdle();
    EXPECT_EQ(host.port.raises, raises + 1);
    EXPECT_EQ(events.size(), 3u);
}

// The App discards the stroke of a hold that ends by a deactivation and keeps one that ends by a
// release: the window system may report the focus going away and the key coming up in one turn of
// the loop, and the App must hear of the deactivation first.
TEST(MainVellumWindowTest, ADeactivationDuringAHoldReachesTheAppBeforeTheHoldsEnd) {
    HostHarness host;
    // The "type" of every message of the two channels, in the order the host sent them.
    std::vector<std::string> heard;
    // Listens below the event streams, to the raw messages of both channels, so that a single list
    // shows their order relative to each other.
    const auto record = [&heard](toolkit::Bytes message, toolkit::Reply) {
        const auto envelope = toolkit::decodeEnvelope(message);
        ASSERT_TRUE(envelope.ok());
        heard.push_back(*std::get<Value>(envelope.value()).asMap()->get("type").asString());
    };
    host.link.app().setHandler(kKeyEventsChannel, record);
    host.link.app().setHandler(kSystemEventsChannel, record);
    // The raw handlers only receive. The host sends nothing to a channel without a listener, so
    // both streams are opened here by hand with a listen call.
    const toolkit::MethodChannel keys(host.link.app(), std::string(kKeyEventsChannel));
    ASSERT_EQ(host.respond(keys, "listen", Map{{"subscription", 7}}),
              toolkit::MethodResponse(Value()));
    const toolkit::MethodChannel systemEvents(host.link.app(), std::string(kSystemEventsChannel));
    ASSERT_EQ(host.respond(systemEvents, "listen"), toolkit::MethodResponse(Value()));
    host.keyCapture.active = true;
    host.hotkeys.startKeyMonitor();
    // Sends one key event through the hotkeys, with the capture's clock moved on by one first so
    // that no two events share a time.
    const auto space = [&host](KeyEventType type) {
        host.keyCapture.now += 1;
        host.hotkeys.handleKeyEvent({type, 49, {}, 0, host.keyCapture.now, false});
    };
    space(KeyEventType::keyDown);
    host.executor.runUntilIdle();

    host.keyCapture.active = false;
    // The loop must not run between this signal and the key coming up. Both then fall in one turn,
    // which is the case under test; the deactivation must not wait behind the end of the hold.
    host.port.observer()->applicationDidResignActive();
    space(KeyEventType::keyUp);
    host.executor.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"poll:keyDown", "app:deactivated", "poll:keyUp"}));

    // The next deactivation, on a later turn, is told again.
    host.port.observer()->applicationDidResignActive();
    host.executor.runUntilIdle();
    EXPECT_EQ(heard.back(), "app:deactivated");
    EXPECT_EQ(heard.size(), 4u);
}

// Three signals in one turn give a single event. The shape was cut at the old pixel ratio, so its
// change from 10 to 20 pixels shows that the refresh ran, and the hold is ended as well.
TEST_F(SystemEventsTest, ScreenChangesAreCoalescedAndRefreshPassThrough) {
    listen();
    host.window->setInteractiveRegions({{0, 0, 10, 10}});
    host.window->setPointerMode(true);
    host.port.pixelRatio = 2;
    host.holdSpace();
    for (int signal = 0; signal < 3; ++signal) {
        host.port.observer()->screenParametersChanged();
    }
    host.executor.runUntilIdle();
    EXPECT_EQ(events, (List{Map{{"type", "screen:changed"}}}));
    EXPECT_EQ(host.port.inputShape, (std::vector<PixelRect>{{0, 0, 20, 20}}));
    EXPECT_FALSE(host.hotkeys.isHolding());
}

// An event that nobody listens for is dropped, so a listener that comes later does not hear of an
// old change. Ending the hold does not depend on a listener.
TEST_F(SystemEventsTest, WithoutAListenerNothingIsQueuedButTheWorkIsDone) {
    host.holdSpace();
    host.port.observer()->screenParametersChanged();
    host.executor.runUntilIdle();
    EXPECT_FALSE(host.hotkeys.isHolding());
    listen();
    host.executor.runUntilIdle();
    EXPECT_TRUE(events.empty());
}

// Native pen samples: the window's screen has a scale factor of 2, the window lies at (100, 50)
// in logical pixels, and pointer events come in device pixels.
class NativeSamplesTest : public SystemEventsTest {
  protected:
    NativeSamplesTest() : SystemEventsTest(true) {
        host.screens.list = {{60, "screen", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 2}};
        host.port.windowFrame = {100, 50, 800, 600};
    }

    // Sends a mouse event in device pixels and delivers what follows from it. Halving by the scale
    // and subtracting the window's corner gives the sample's position: (400, 300) becomes (200,
    // 150), then (100, 100) in the window.
    void point(double deviceX, double deviceY) {
        ASSERT_TRUE(host.pointers.handler) << "pointers are not watched";
        host.pointers.handler(PointerEvent{deviceX, deviceY});
        host.executor.runUntilIdle();
    }

    // "sequence x y source" of each sample received, in order.
    std::vector<std::string> samples() const {
        std::vector<std::string> seen;
        for (const Value& event : events) {
            const Map& map = *event.asMap();
            if (map.get("type") == Value("input:sample")) {
                seen.push_back(std::to_string(*map.get("sequence").asInt()) + " " +
                               std::to_string(static_cast<int>(*map.get("x").asDouble())) + " " +
                               std::to_string(static_cast<int>(*map.get("y").asDouble())) + " " +
                               *map.get("source").asString());
            }
        }
        return seen;
    }
};

TEST_F(NativeSamplesTest, SamplesFollowTheListenerInTheWindowsLogicalPixels) {
    // The host alone does not watch pointers, even with native input on; the first listener starts
    // it.
    EXPECT_EQ(host.pointers.starts, 0);
    listen();
    point(400, 300);  // (200, 150) logical: inside the hidden window
    // The same point as before is now local, since the window is visible. Outside pointer mode the
    // whole window takes the pointer, and no region is needed for that.
    host.port.visible = true;
    point(400, 300);
    point(200, 100);  // the window's top-left corner
    // In pointer mode, a point outside every interactive region goes to the windows below.
    host.window->setInteractiveRegions({{0, 0, 10, 10}});
    host.window->setPointerMode(true);
    point(400, 300);
    // (105, 55) logical, so (5, 5) in the window and inside the region: local again, while the
    // point before it at (100, 100) was global.
    point(210, 110);
    EXPECT_EQ(samples(),
              (std::vector<std::string>{"1 100 100 global", "2 100 100 local", "3 0 0 local",
                                        "4 100 100 global", "5 5 5 local"}));

    // Cancelled, nothing is watched; listened to again, the numbers go on.
    cancel();
    EXPECT_FALSE(host.pointers.handler);
    events.clear();
    listen();
    point(400, 300);
    EXPECT_EQ(samples(), (std::vector<std::string>{"6 100 100 global"}));
    EXPECT_EQ(host.pointers.starts, 2);
    EXPECT_EQ(events.front().asMap()->get("timestampMicros"), Value(host.wallClockMicros));
}

// Holds both kinds of sample against the one field list that the channel contract gives for their
// type, the pen's with its tilt entries included.
TEST_F(NativeSamplesTest, MouseAndPenSamplesAreTheContractsMaps) {
    using corvane::testing::ChannelContract;
    listen();
    point(400, 300);
    // Sent directly because point() makes mouse events only. The two tilts differ in sign, so a
    // swapped or flipped tiltY would show below.
    host.pointers.handler(PointerEvent{400, 300, true, 0.5, 0.25, -0.5});
    host.executor.runUntilIdle();
    ASSERT_EQ(events.size(), 2u);
    for (const Json& type : ChannelContract::get().document().at("systemEvents").at("types")) {
        if (type.at("type") == "input:sample") {
            for (const Value& sample : events) {
                corvane::testing::expectMatches(
                    sample, Json{{"kind", "map"}, {"fields", type.at("fields")}}, "sample");
            }
        }
    }
    EXPECT_EQ(events.back().asMap()->get("deviceKind"), Value("pen"));
    EXPECT_EQ(events.back().asMap()->get("tiltY"), Value(-0.5));
}

// The notice goes to the new listener ahead of its samples, and pointers are watched all the same.
// A second listen brings it again, as the last event received.
TEST_F(NativeSamplesTest, EachListenWithoutInputPermissionStartsWithTheNotice) {
    host.permissions.state = {false, "denied"};
    listen();
    point(400, 300);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.front(),
              Value(Map{{"type", "input:permissionRequired"}, {"reason", "permissionRequired"}}));
    cancel();
    listen();
    EXPECT_EQ(events.back(), events.front());
}

// Listening is not enough on its own: this fixture leaves native input off, and system events
// still work without any pointer capture.
TEST_F(SystemEventsTest, WithNativeInputOffNoPointerIsWatched) {
    listen();
    EXPECT_EQ(host.pointers.starts, 0);
    EXPECT_FALSE(host.pointers.handler);
}

// Puts everything the window has to undo in place first: the keeper's timer, a native view, a held
// key and the product key monitor. Then the window alone is destroyed, while the rest of the
// harness lives on to be examined.
TEST(MainVellumWindowTest, TeardownStopsTheServicesAndLeavesCallsUnanswered) {
    HostHarness host;
    host.port.visible = true;
    host.window->setPointerMode(true);
    auto* view = &host.contentView;
    host.window->nativeInkRenderTarget().initialize("screen-1", {0, 0, 10, 10}, 1, view);
    const toolkit::MethodChannel keys(host.link.app(), std::string(kKeyEventsChannel));
    List keyEvents;
    host.holdSpace(&keyEvents);
    ASSERT_TRUE(host.hotkeys.startProductKeyMonitor());

    host.window.reset();
    EXPECT_EQ(host.port.observer(), nullptr);
    // The hold ends, and keys are neither watched nor withheld any more.
    EXPECT_EQ(keyEvents.size(), 2u);
    EXPECT_EQ(host.hotkeys.keySubscription(), std::nullopt);
    EXPECT_FALSE(host.keyCapture.monitoring);
    EXPECT_FALSE(host.keyCapture.tap);
    EXPECT_FALSE(host.contentView.view->alive);
    EXPECT_EQ(host.executor.pendingTimers(), 0u);
    // NotImplemented is the reply to a call on a channel that has no handler, so both channels
    // must have been released. While the window lived, the same listen call was accepted.
    EXPECT_EQ(host.respond(host.native, "currentWindowState"),
              toolkit::MethodResponse(toolkit::NotImplemented{}));
    EXPECT_EQ(host.respond(keys, "listen", Map{{"subscription", 7}}),
              toolkit::MethodResponse(toolkit::NotImplemented{}));
}

}  // namespace
}  // namespace corvane::host
