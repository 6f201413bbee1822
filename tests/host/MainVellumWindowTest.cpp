/*
 * Drives the overlay window inside a HostHarness and checks what it writes to the window port, the
 * hotkey service and the channels. Calls enter through the window's own methods, through the
 * port's observer as system signals, or as channel messages. Effects are read back from the port's
 * recorded fields, from windowState() or from received events. Time moves only when a test
 * advances the executor, so the raising timer and the focus retries can be checked to the
 * millisecond. Channel events arrive once the executor has run until idle. Destroying the window
 * must undo what waking it set up: observer, timers, services and channel handlers.
 */
#include "host/MainVellumWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "host/support/HostHarness.h"
#include "toolkit/async/Stream.h"
#include "toolkit/messaging/EventChannel.h"

namespace corvane::host {
namespace {

using std::chrono::milliseconds;
using testing::HostHarness;
using toolkit::List;
using toolkit::Map;
using toolkit::Value;

TEST(MainVellumWindowTest, WakesHiddenBorderlessTransparentAndAboveOnEveryDesktop) {
    HostHarness host;
    EXPECT_FALSE(host.port.visible);
    EXPECT_FALSE(host.port.decorated);
    EXPECT_FALSE(host.port.opaque);
    EXPECT_TRUE(host.port.keptAbove);
    // Joining the desktops again does no harm, so just a lower bound is checked.
    EXPECT_GE(host.port.desktopJoins, 1);
    EXPECT_NE(host.port.observer(), nullptr);
    // Compares the whole map, so a key that is added, dropped or renamed in the report fails here
    // too.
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
    // The second removal must not save a style: the one in force is already borderless, and saving
    // it would overwrite the 15 that the border needs back.
    host.window->setBorderless(true);
    host.window->setBorderless(false);
    Map state = host.window->windowState();
    EXPECT_EQ(state.get("borderless"), Value(false));
    EXPECT_EQ(state.get("styleMask"), Value(15));
    EXPECT_TRUE(host.port.decorated);

    // Without a saved style there is nothing to restore.
    host.window->setBorderless(false);
    // The saved style was used up by the restore above, so this call must leave 15 in place.
    EXPECT_EQ(host.window->windowState().get("styleMask"), Value(15));
}

TEST(MainVellumWindowTest, WithoutACompositingManagerTheWindowIsNotLayerBacked) {
    HostHarness host;
    host.port.compositing = false;
    // Compositing was switched off after the window woke, yet the report follows at once: the
    // value is read from the port when asked and not remembered from waking.
    EXPECT_EQ(host.window->windowState().get("layerBacked"), Value(false));
    // One switch moves three things together: both reported flags and the port's opacity.
    host.window->setTransparent(false);
    const Map state = host.window->windowState();
    EXPECT_EQ(state.get("transparent"), Value(false));
    EXPECT_EQ(state.get("clearBackground"), Value(false));
    EXPECT_TRUE(host.port.opaque);
}

// An absent shape means that the whole window takes the pointer, while an empty list means that no
// part of it does. Mixing up the two would turn a click-through overlay into one that blocks the
// desktop. Regions name their edges and the shape holds sizes, so {10, 20, 110, 70} becomes a
// rectangle at 10, 20 that is 100 wide and 50 high.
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
    // Turning the mode off lifts the shape but keeps the regions, so turning it on again needs no
    // new call to setInteractiveRegions().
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
    // Regions are stored unscaled and multiplied by the ratio when the shape is cut: {0, 0, 5, 5}
    // at ratio 2 gives 10 by 10 pixels. The refresh is needed because changing the port's ratio
    // sends no signal here.
    host.window->refreshPassThrough();
    EXPECT_EQ(host.port.inputShape, (std::vector<PixelRect>{{0, 0, 10, 10}}));
}

// A screen point is taken relative to the window's corner at 100, 50 and then tested against
// regions whose right and bottom edges lie outside. So 199.5, 89.5 becomes 99.5, 39.5 and is
// inside the 100 by 40 region, while x 200 becomes 100 and is out. The point 99.5 gives -0.5,
// which must not be cut toward zero, or it would count as column 0. Pointer mode is off here, so
// the rule does not depend on it.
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

TEST(MainVellumWindowTest, PassThroughIsReportedForThePointersPosition) {
    HostHarness host;
    host.port.windowFrame = {0, 0, 400, 300};
    host.window->setInteractiveRegions({{0, 0, 100, 100}});
    host.port.pointer = Point{50, 50};
    // The pointer is inside the region, so clicks reach the window whether pointer mode is off or,
    // as below, on.
    EXPECT_EQ(host.window->windowState().get("mousePassthroughActive"), Value(false));

    host.window->setPointerMode(true);
    EXPECT_EQ(host.window->windowState().get("mousePassthroughActive"), Value(false));
    // Moving the pointer is enough to change the next report; no refresh is called in between.
    host.port.pointer = Point{250, 50};
    EXPECT_EQ(host.window->windowState().get("mousePassthroughActive"), Value(true));
    // An unknown pointer position counts as outside the regions.
    host.port.pointer.reset();
    EXPECT_EQ(host.window->windowState().get("mousePassthroughActive"), Value(true));
}

TEST(MainVellumWindowTest, ZOrderKeeperRaisesAVisibleOverlayEveryHalfSecond) {
    HostHarness host;
    host.port.visible = true;
    host.window->setPointerMode(true);
    // Counted after the start, because turning the mode on may raise the window itself. From here
    // 1000 ms hold two ticks of 500 ms.
    const int afterStart = host.port.raises;
    host.executor.advance(milliseconds(1000));
    EXPECT_EQ(host.port.raises, afterStart + 2);

    // Turning pointer mode on again keeps one timer.
    host.window->setPointerMode(true);
    // A second timer running beside the first would give two raises in the next 500 ms instead of
    // one.
    const int afterRestart = host.port.raises;
    host.executor.advance(milliseconds(500));
    EXPECT_EQ(host.port.raises, afterRestart + 1);

    // Hidden, or not at the overlay level: the tick does nothing.
    host.port.visible = false;
    // Visibility and level are looked at when the tick comes, so changing them between ticks is
    // enough to silence it. One tick passes while hidden and one at the normal level.
    host.executor.advance(milliseconds(500));
    host.port.visible = true;
    host.window->setLevel(MainVellumWindow::kNormalLevel);
    host.executor.advance(milliseconds(500));
    EXPECT_EQ(host.port.raises, afterRestart + 1);

    // Turning the mode off must cancel the repeating timer and not just make its ticks idle, or
    // one would stay pending.
    host.window->setPointerMode(false);
    EXPECT_EQ(host.executor.pendingTimers(), 0u);
}

TEST(MainVellumWindowTest, TextFocusAnswersAtOnceWhenGranted) {
    HostHarness host;
    // Regions and pointer mode come first, so that there is a cut shape for the focus request to
    // lift.
    host.window->setInteractiveRegions({{0, 0, 10, 10}});
    host.window->setPointerMode(true);
    std::optional<bool> answer;
    host.window->requestTextInputFocus([&](bool focused) { answer = focused; });
    // The executor has not run since the request, so the callback was called inside it.
    EXPECT_EQ(answer, true);
    EXPECT_EQ(host.port.activations, 1);
    EXPECT_EQ(host.port.contentFocusRequests, 1);
    // The whole window takes the pointer until the next refresh puts the shape back.
    EXPECT_EQ(host.port.inputShape, std::nullopt);
    // Pointer movement over the window triggers the refresh that cuts the shape back to the
    // region.
    host.port.observer()->pointerMovedOverWindow();
    EXPECT_EQ(host.port.inputShape, (std::vector<PixelRect>{{0, 0, 10, 10}}));
}

TEST(MainVellumWindowTest, TextFocusChecksTwentyFiveTimesTenMillisecondsApart) {
    HostHarness host;
    // The request stays open at 20 ms and is answered at 30 ms, so the grant is found by the third
    // timed check.
    host.port.focusAfterQueries = 3;
    std::optional<bool> answer;
    host.window->requestTextInputFocus([&](bool focused) { answer = focused; });
    EXPECT_FALSE(answer);
    host.executor.advance(milliseconds(20));
    EXPECT_FALSE(answer);
    host.executor.advance(milliseconds(10));
    EXPECT_EQ(answer, true);

    host.port.focusAfterQueries.reset();  // never granted
    answer.reset();
    host.window->requestTextInputFocus([&](bool focused) { answer = focused; });
    // Twenty-five checks of 10 ms make 250 ms. At 249 ms the last one is still due, and the next
    // millisecond brings the final no and leaves no timer behind.
    host.executor.advance(milliseconds(249));
    EXPECT_FALSE(answer);
    host.executor.advance(milliseconds(1));
    EXPECT_EQ(answer, false);
    EXPECT_EQ(host.executor.pendingTimers(), 0u);
}

TEST(MainVellumWindowTest, TextFocusAnswersFalseWhenTheWindowGoesMeanwhile) {
    HostHarness host;
    host.port.focusAfterQueries.reset();
    std::optional<bool> answer;
    host.window->requestTextInputFocus([&](bool focused) { answer = focused; });
    // The window goes while a focus check is still due. The caller must get its answer all the
    // same, and a late check must not touch the destroyed window.
    host.window.reset();
    host.executor.advance(milliseconds(10));
    EXPECT_EQ(answer, false);
}

// Collects what arrives on the system events channel. Listening is a separate step and not part of
// the set-up, so a test can raise signals while nobody listens.
class SystemEventsTest : public ::testing::Test {
  protected:
    void listen() {
        subscription_ = toolkit::EventChannel(host.link.app(), std::string(kSystemEventsChannel))
                            .receiveBroadcastStream()
                            .listen([this](const Value& event) { events.push_back(event); });
        // Lets the subscription reach the host before a test raises signals, since events without
        // a listener are dropped.
        host.executor.runUntilIdle();
    }

    HostHarness host;
    List events;

  private:
    // Declared last, so it is destroyed before the list its callback appends to and before the
    // host.
    toolkit::Subscription subscription_;
};

TEST_F(SystemEventsTest, DeactivationIsToldOnceAndRaisesTheVisibleOverlayAgain) {
    listen();
    host.port.visible = true;
    const int raises = host.port.raises;
    // Both signals come before the executor runs and fold into one pass: one event, one release of
    // held keys, one raise. The later signals each get a run of their own.
    host.port.observer()->applicationDidResignActive();
    host.port.observer()->applicationDidResignActive();
    host.executor.runUntilIdle();
    EXPECT_EQ(events, (List{Map{{"type", "app:deactivated"}}}));
    EXPECT_EQ(host.hotkeys.holdReleases, 1);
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
    // The event goes out whether or not the window is raised: one for the first pair, one while
    // hidden and one at the normal level.
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(SystemEventsTest, ScreenChangesAreCoalescedAndRefreshPassThrough) {
    listen();
    host.window->setInteractiveRegions({{0, 0, 10, 10}});
    host.window->setPointerMode(true);
    // Changed before the signals, so the refresh leaves a visible trace: the 10 by 10 region is
    // recut as 20 by 20.
    host.port.pixelRatio = 2;
    for (int signal = 0; signal < 3; ++signal) {
        host.port.observer()->screenParametersChanged();
    }
    host.executor.runUntilIdle();
    EXPECT_EQ(events, (List{Map{{"type", "screen:changed"}}}));
    EXPECT_EQ(host.port.inputShape, (std::vector<PixelRect>{{0, 0, 20, 20}}));
    EXPECT_EQ(host.hotkeys.holdReleases, 1);
}

// Held keys must be released even when nobody listens, and a listener that comes later must not
// receive the old change.
TEST_F(SystemEventsTest, WithoutAListenerNothingIsQueuedButTheWorkIsDone) {
    host.port.observer()->screenParametersChanged();
    host.executor.runUntilIdle();
    EXPECT_EQ(host.hotkeys.holdReleases, 1);
    listen();
    host.executor.runUntilIdle();
    EXPECT_TRUE(events.empty());
}

TEST(MainVellumWindowTest, KeyChannelChecksTheSubscriptionAndSendsEncodedKeyEvents) {
    HostHarness host;
    const toolkit::MethodChannel keys(host.link.app(), std::string(kKeyEventsChannel));
    // A subscription must be a positive integer. The fraction 2.5 is refused and not cut to 2, and
    // the text "7" is not parsed. The refused arguments go back as the error's details.
    for (const Value& arguments :
         {Value(Map{{"subscription", true}}), Value(Map{{"subscription", 2.5}}),
          Value(Map{{"subscription", 0}}), Value(Map{{"subscription", -3}}),
          Value(Map{{"subscription", "7"}}), Value(List{Value(7)}), Value()}) {
        EXPECT_EQ(host.respond(keys, "listen", arguments),
                  toolkit::MethodResponse(toolkit::ChannelError{
                      "invalidConfig", "Invalid key subscription.", arguments}))
            << arguments;
    }
    // The check comes before the hotkey service is called, so none of the refused calls may leave
    // a trace there.
    EXPECT_TRUE(host.hotkeys.subscriptions.empty());

    EXPECT_EQ(host.respond(keys, "listen", Map{{"subscription", 7}}),
              toolkit::MethodResponse(Value()));
    EXPECT_EQ(host.respond(keys, "cancel", Map{{"subscription", 9}}),
              toolkit::MethodResponse(Value()));
    EXPECT_EQ(host.hotkeys.subscriptions, (std::vector<std::int64_t>{7}));
    EXPECT_EQ(host.hotkeys.cancellations, (std::vector<std::int64_t>{9}));
    EXPECT_EQ(host.respond(keys, "poll", Map{{"subscription", 7}}),
              toolkit::MethodResponse(toolkit::NotImplemented{}));

    // A valid subscription that the service turns down gets another code than a malformed one, and
    // no details.
    host.hotkeys.acceptSubscriptions = false;
    EXPECT_EQ(host.respond(keys, "listen", Map{{"subscription", 8}}),
              toolkit::MethodResponse(toolkit::ChannelError{
                  "temporarilyUnavailable", "Key subscription changed during control.", Value()}));

    // Key events leave as raw messages holding one success envelope of their map.
    List received;
    // Takes the App's side of the channel, so the test sees the raw bytes before they are decoded.
    host.link.app().setHandler(kKeyEventsChannel, [&](toolkit::Bytes message, toolkit::Reply) {
        const auto envelope = toolkit::decodeEnvelope(message);
        ASSERT_TRUE(envelope.ok());
        received.push_back(std::get<Value>(envelope.value()));
    });
    const Map keyEvent{{"type", "hotkey:undo"},
                       {"keyCode", 6},
                       {"modifierFlags", 0},
                       {"subscription", 7},
                       {"registration", 3}};
    // Plays the hotkey service handing over an event; it reaches the App side when the executor
    // runs.
    host.hotkeys.sink(keyEvent);
    host.executor.runUntilIdle();
    EXPECT_EQ(received, (List{keyEvent}));
}

TEST(MainVellumWindowTest, TeardownStopsTheServicesAndLeavesCallsUnanswered) {
    HostHarness host;
    // Brings up something for each service to clean up: pointer mode starts the raising timer, and
    // the ink target creates a view in the content view.
    host.port.visible = true;
    host.window->setPointerMode(true);
    auto* view = &host.contentView;
    host.window->nativeInkRenderTarget().initialize("screen-1", {0, 0, 10, 10}, 1, view);
    const toolkit::MethodChannel keys(host.link.app(), std::string(kKeyEventsChannel));

    host.window.reset();
    EXPECT_EQ(host.port.observer(), nullptr);
    EXPECT_EQ(host.hotkeys.shutDowns, 1);
    // The content view belongs to the harness, so its record of the ink view can still be read
    // after the window is gone.
    EXPECT_FALSE(host.contentView.view->alive);
    EXPECT_EQ(host.executor.pendingTimers(), 0u);
    // With the handlers removed, the caller sees NotImplemented. The key call below carries a
    // valid subscription, so it is not turned away for its arguments.
    EXPECT_EQ(host.respond(host.native, "currentWindowState"),
              toolkit::MethodResponse(toolkit::NotImplemented{}));
    EXPECT_EQ(host.respond(keys, "listen", Map{{"subscription", 7}}),
              toolkit::MethodResponse(toolkit::NotImplemented{}));
}

}  // namespace
}  // namespace corvane::host
