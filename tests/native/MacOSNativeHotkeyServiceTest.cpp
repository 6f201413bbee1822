/*
 * Drives the hotkey service against a scripted host on a manual executor, so requests, answers and
 * key messages move only when a test runs that executor. Registering a binding gives the service a
 * registration number to remember, and listening gives it a subscription id; a key message from
 * the host becomes an action and phase event only when it carries both correctly. A test that
 * sends keys therefore registers, listens, lets the executor run and only then sends. Table tests
 * build a new link, host and service for each row, so approvals and holds can't pass from one row
 * to the next.
 */
#include "native/MacOSNativeHotkeyService.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/InMemoryDiagnosticLogger.h"
#include "native/MacOSNativeInputService.h"
#include "native/support/FakeNativeHost.h"
#include "native/support/Settle.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/LocalLink.h"

namespace corvane {
namespace {

using testing::HostAnswer;
using toolkit::Map;
using toolkit::Value;
using RegistrationResult = PlatformCallResult<HotkeyRegistrationResult>;

// Gives the scripted draws in turn, then counts up from 100.
class ScriptedRandom final : public RandomSource {
  public:
    // A scripted draw is returned as it stands, without regard to the bound, so a test has to
    // queue values that are already in range. With nothing queued the counter gives 100, 101 and
    // so on, reduced by the bound. Successive draws then differ, which is what makes two
    // subscription ids made in one test differ too.
    std::uint64_t uniformBelow(std::uint64_t bound) override {
        if (!draws.empty()) {
            const std::uint64_t draw = draws.front();
            draws.pop_front();
            return draw;
        }
        return next++ % bound;
    }
    std::deque<std::uint64_t> draws;
    std::uint64_t next = 100;
};

// The weight of the first draw in a subscription id; the second draw and 1 are added to it.
constexpr std::int64_t kTwoTo32 = std::int64_t{1} << 32;

// What a listener saw, as "action:phase" words.
struct Heard {
    std::vector<std::string> events;
    toolkit::Subscription subscription;

    // The callback captures this object's address, so a Heard must stay where it is, neither
    // copied nor moved, while it is subscribed.
    void listen(HotkeyService& service) {
        subscription = service.events().listen([this](const HotkeyEvent& event) {
            events.push_back(std::string(hotkeyActionName(event.action)) + ":" +
                             std::string(hotkeyPhaseName(event.phase)));
        });
    }
};

// Builds the host's answer to an approved request. The action and key code stay undo and 90 even
// when another binding is being registered: the hold key is approved with registered(1) and its
// events still come out as temporaryAnnotate. What counts is the action that was asked for, not
// the one echoed here.
Map registered(std::int64_t registration, std::string reason = "") {
    return Map{{"registered", true},
               {"registration", registration},
               {"action", "undo"},
               {"keyCode", 90},
               {"reason", std::move(reason)}};
}

class MacOSNativeHotkeyServiceTest : public ::testing::Test {
  protected:
    // Sets the host's answer before the request is made, because settling runs the executor and
    // the host replies during that run. Each call sets the answer anew, so one test can approve a
    // binding first and have a later one refused.
    std::optional<RegistrationResult> registerBinding(const HotkeyBinding& binding,
                                                      HotkeyAction action, HostAnswer answer) {
        host.answer("registerGlobalHotkey", std::move(answer));
        return testing::settle(executor, service.registerBinding(binding, action));
    }

    // Approves the hold key (Space) and undo (control+Z) with registrations 1 and 7.
    void approveHoldAndUndo() {
        // The results are dropped here. If an approval failed, the test using it would notice
        // because the key events for 1 or 7 would go unheard.
        registerBinding(HotkeyBinding("Space"), HotkeyAction::temporaryAnnotate,
                        HostAnswer::success(registered(1)));
        registerBinding(HotkeyBinding("Z", {HotkeyModifier::control}), HotkeyAction::undo,
                        HostAnswer::success(registered(7)));
    }

    // Sends one event under the host's current subscription and delivers it at once. Tests that
    // need several messages queued before the first is delivered call the host directly and run
    // the executor afterwards.
    void send(const std::string& type, std::int64_t registration) {
        host.sendKeyEvent(type, registration);
        executor.runUntilIdle();
    }

    // The order of these members matters. Each is built from ones declared above it, and
    // destruction runs in reverse, so the service goes before the link and executor it was given.
    toolkit::ManualExecutor executor;
    toolkit::LocalLink link{executor};
    testing::FakeNativeHost host{link.host()};
    MacOSNativeClient client{link.app()};
    std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();
    std::shared_ptr<InMemoryDiagnosticLogger> logger =
        std::make_shared<InMemoryDiagnosticLogger>(16);
    MacOSNativeHotkeyService service{client, link.app(), random, logger};
};

TEST_F(MacOSNativeHotkeyServiceTest, RegisteringReadsTheHostsAnswer) {
    // The expected result is what the caller is told; approved says whether the service also
    // remembered the registration, which is checked separately by sending a key event.
    struct Row {
        const char* name;
        HostAnswer answer;
        HotkeyRegistrationResult expected;
        CapabilityState capability;
        bool approved;
    };
    // An approval needs the boolean true and a registration that is a non-zero integer. With true,
    // a registration of 0 or 3.0 turns the result into invalidRegistrationIdentity; with 1 or
    // "true" in place of the boolean, the result is an unregistered one without a reason. The
    // capability comes through as the host gave it, and permissionRequired also displaces the
    // host's own reason, so eventTapUnavailable is not what the caller sees in the third row.
    const std::vector<Row> rows = {
        {"plain",
         HostAnswer::success(registered(3)),
         {true, std::nullopt},
         CapabilityState::supported,
         true},
        {"without event tap",
         HostAnswer::success(registered(3, "eventTapUnavailable"), "degraded"),
         {true, "eventTapUnavailable"},
         CapabilityState::degraded,
         true},
        {"permission capability wins",
         HostAnswer::success(registered(3, "eventTapUnavailable"), "permissionRequired"),
         {true, "permissionRequired"},
         CapabilityState::permissionRequired,
         true},
        {"registration 0",
         HostAnswer::success(registered(0)),
         {false, "invalidRegistrationIdentity"},
         CapabilityState::supported,
         false},
        {"registration as a double",
         HostAnswer::success(Map{{"registered", true}, {"registration", 3.0}}),
         {false, "invalidRegistrationIdentity"},
         CapabilityState::supported,
         false},
        {"host refused",
         HostAnswer::success(Map{{"registered", false},
                                 {"registration", 0},
                                 {"reason", "nativeRegistrationFailed"}},
                             "degraded"),
         {false, "nativeRegistrationFailed"},
         CapabilityState::degraded,
         false},
        {"registered as 1",
         HostAnswer::success(Map{{"registered", 1}, {"registration", 3}}),
         {false, std::nullopt},
         CapabilityState::supported,
         false},
        {"registered as text",
         HostAnswer::success(Map{{"registered", "true"}, {"registration", 3}}),
         {false, std::nullopt},
         CapabilityState::supported,
         false},
        {"value not a map",
         HostAnswer::success(Value(true)),
         {false, std::nullopt},
         CapabilityState::supported,
         false},
    };
    for (const Row& row : rows) {
        // A service of its own for each row keeps an approval of registration 3 in one row from
        // making the event of a later, refused row acceptable.
        toolkit::LocalLink rowLink(executor);
        testing::FakeNativeHost rowHost(rowLink.host());
        const MacOSNativeClient rowClient(rowLink.app());
        MacOSNativeHotkeyService rowService(rowClient, rowLink.app(), random, logger);
        rowHost.answer("registerGlobalHotkey", row.answer);
        const auto result = testing::settle(
            executor, rowService.registerBinding(HotkeyBinding("z", {HotkeyModifier::control}),
                                                 HotkeyAction::undo));
        ASSERT_TRUE(result.has_value()) << row.name;
        EXPECT_EQ(*result, RegistrationResult::success(row.expected, row.capability)) << row.name;

        // An approval shows as an accepted key event with the registration 3.
        std::vector<HotkeyEvent> heard;
        const auto subscription =
            rowService.events().listen([&heard](const HotkeyEvent& e) { heard.push_back(e); });
        // The listen request has to reach the host before the key event is sent, so that the event
        // goes out under a live subscription.
        executor.runUntilIdle();
        rowHost.sendKeyEvent("hotkey:undo", 3);
        executor.runUntilIdle();
        // The refused rows receive the very same event and must stay silent. This matters most for
        // "registered as 1" and "registered as text", where the host did name registration 3 and
        // only the type of the flag is wrong.
        EXPECT_EQ(heard.size(), row.approved ? 1U : 0U) << row.name;
    }
}

TEST_F(MacOSNativeHotkeyServiceTest, RegisteringSendsTheActionKeyCodeAndModifiers) {
    // The modifiers are given as meta then control and the key in lower case, to show that neither
    // choice changes what is sent.
    registerBinding(HotkeyBinding("k", {HotkeyModifier::meta, HotkeyModifier::control}),
                    HotkeyAction::selectPen, HostAnswer::success(registered(2)));
    ASSERT_EQ(host.callsOf("registerGlobalHotkey").size(), 1U);
    // A letter travels as the code of its capital, so "k" gives 75. All four modifiers are
    // present, the unused ones as false.
    EXPECT_EQ(host.callsOf("registerGlobalHotkey")[0].arguments, Value(Map{{"action", "selectPen"},
                                                                           {"keyCode", 75},
                                                                           {"control", true},
                                                                           {"shift", false},
                                                                           {"alt", false},
                                                                           {"meta", true}}));
}

TEST_F(MacOSNativeHotkeyServiceTest, KeysWithoutALegacyCodeNeverReachTheHostButF13Does) {
    // These keys are turned down by the service itself. The call still counts as a success, with a
    // result saying it is not registered, so callers have to look at the result and not just at
    // whether the call succeeded.
    for (const char* key : {"F25", "Escape", "Tab"}) {
        const auto result = testing::settle(
            executor, service.registerBinding(HotkeyBinding(key), HotkeyAction::clear));
        EXPECT_EQ(result, RegistrationResult::success({false, "unsupportedKeyCode"},
                                                      CapabilityState::degraded))
            << key;
    }
    // The refusal has to come before anything is sent, not from an answer of the host.
    EXPECT_TRUE(host.calls().empty());

    // The binding can name F13 and punctuation; the host refuses them itself.
    for (const char* key : {"F13", ","}) {
        // These two keys do have a code, so the request crosses and the reason is the host's
        // nativeRegistrationFailed, not the service's unsupportedKeyCode.
        const auto refused =
            registerBinding(HotkeyBinding(key), HotkeyAction::clear,
                            HostAnswer::success(Map{{"registered", false},
                                                    {"registration", 0},
                                                    {"reason", "nativeRegistrationFailed"}},
                                                "degraded"));
        EXPECT_EQ(refused, RegistrationResult::success({false, "nativeRegistrationFailed"},
                                                       CapabilityState::degraded))
            << key;
    }
    EXPECT_EQ(host.callsOf("registerGlobalHotkey").size(), 2U);
    // The first of the two calls was for F13, which is sent as 124.
    EXPECT_EQ(host.callsOf("registerGlobalHotkey")[0].arguments.asMap()->get("keyCode"),
              Value(124));
}

TEST_F(MacOSNativeHotkeyServiceTest, ARefusalOrAFailureKeepsTheEarlierApproval) {
    Heard heard;
    heard.listen(service);
    approveHoldAndUndo();
    // Undo is now asked for on control+U, first with a refusal and then with a failed call.
    // Neither may clear or replace registration 7, or the user would lose a working hotkey by
    // trying a new one.
    registerBinding(HotkeyBinding("U", {HotkeyModifier::control}), HotkeyAction::undo,
                    HostAnswer::success(Map{{"registered", false}, {"registration", 0}}));
    registerBinding(HotkeyBinding("U", {HotkeyModifier::control}), HotkeyAction::undo,
                    HostAnswer::failure("hotkey", "unavailable", "temporarilyUnavailable"));
    send("hotkey:undo", 7);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"undo:down"}));
}

TEST_F(MacOSNativeHotkeyServiceTest, ReleasingMatchesTheKeyInAnyCaseAndTheExactModifierSet) {
    Heard heard;
    heard.listen(service);
    // Two bindings on the same key that differ only by shift. Releasing control+H must leave
    // shift+control+H alone, so comparing the key only, or testing for a subset of modifiers,
    // would fail here.
    registerBinding(HotkeyBinding("H", {HotkeyModifier::control}), HotkeyAction::boardToggle,
                    HostAnswer::success(registered(4)));
    registerBinding(HotkeyBinding("H", {HotkeyModifier::shift, HotkeyModifier::control}),
                    HotkeyAction::menuToggle, HostAnswer::success(registered(5)));

    // A failed release and a key without legacy code keep both.
    host.answer("unregisterGlobalHotkey",
                HostAnswer::failure("hotkey", "invalidConfig", "supported", true,
                                    "Hotkey identity is invalid."));
    // The host answers this release with a failure, so the approval must not be forgotten: the
    // hotkey may still be active there.
    const auto failed = testing::settle(
        executor, service.unregisterBinding(HotkeyBinding("h", {HotkeyModifier::control})));
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(failed->isSuccess());
    // A key without a code can never have been registered, so releasing it succeeds at once. The
    // count of release calls stays at 1, the one that failed above.
    const auto noCode =
        testing::settle(executor, service.unregisterBinding(HotkeyBinding("Escape")));
    EXPECT_EQ(noCode, PlatformCallResult<void>::successWithoutValue(CapabilityState::supported));
    EXPECT_EQ(host.callsOf("unregisterGlobalHotkey").size(), 1U);

    // The same release again, this time accepted. It names the key as "h" although it was
    // registered as "H"; both give 72.
    host.answer("unregisterGlobalHotkey", HostAnswer::success());
    const auto released = testing::settle(
        executor, service.unregisterBinding(HotkeyBinding("h", {HotkeyModifier::control})));
    ASSERT_TRUE(released && released->isSuccess());
    // Index 1 is the second release, since the failed one is at index 0.
    EXPECT_EQ(host.callsOf("unregisterGlobalHotkey")[1].arguments, Value(Map{{"keyCode", 72},
                                                                             {"control", true},
                                                                             {"shift", false},
                                                                             {"alt", false},
                                                                             {"meta", false}}));

    // Registration 4 was released and is now unknown, so its event is dropped, while 5 still
    // passes.
    send("hotkey:boardToggle", 4);
    send("hotkey:menuToggle", 5);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"menuToggle:down"}));
}

TEST_F(MacOSNativeHotkeyServiceTest, AnApprovalReplacedDuringAReleaseStays) {
    Heard heard;
    heard.listen(service);
    approveHoldAndUndo();
    // The host keeps the release unanswered, which opens the gap in which the binding is
    // registered again.
    host.answer("unregisterGlobalHotkey", HostAnswer::held());
    const auto release = service.unregisterBinding(HotkeyBinding("Z", {HotkeyModifier::control}));
    // Sends the release out before the new registration is made, so that the two overlap in the
    // intended order.
    executor.runUntilIdle();
    // The same binding and action now hold registration 9 instead of 7.
    registerBinding(HotkeyBinding("Z", {HotkeyModifier::control}), HotkeyAction::undo,
                    HostAnswer::success(registered(9)));
    // The late success belongs to registration 7. If the service removed whatever is stored for
    // control+Z at this point, it would throw away 9, which the host has just approved.
    host.releaseHeld("unregisterGlobalHotkey", HostAnswer::success());
    ASSERT_TRUE(testing::settle(executor, release)->isSuccess());

    send("hotkey:undo", 9);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"undo:down"}));
}

TEST_F(MacOSNativeHotkeyServiceTest, ListenersShareOneSubscriptionWithASecureId) {
    // The id is the first draw times 2^32, plus the second draw, plus 1. Draws of 1 and 2
    // therefore give 2^32 + 3.
    random->draws = {1, 2};
    Heard first;
    Heard second;
    first.listen(service);
    second.listen(service);
    executor.runUntilIdle();
    // Two listeners lead to a single listen on the host; the second joins the subscription that
    // the first one started.
    ASSERT_EQ(host.callsOf("listen").size(), 1U);
    EXPECT_EQ(host.callsOf("listen")[0].arguments, Value(Map{{"subscription", kTwoTo32 + 3}}));
    EXPECT_EQ(host.keySubscription(), kTwoTo32 + 3);

    // One listener is left, so the host must not be told to stop. Only the second cancel below
    // ends the shared subscription, and it has to name the same id as the listen did.
    first.subscription.cancel();
    executor.runUntilIdle();
    EXPECT_TRUE(host.callsOf("cancel").empty());
    second.subscription.cancel();
    executor.runUntilIdle();
    ASSERT_EQ(host.callsOf("cancel").size(), 1U);
    EXPECT_EQ(host.callsOf("cancel")[0].arguments, Value(Map{{"subscription", kTwoTo32 + 3}}));
    EXPECT_EQ(host.keySubscription(), std::nullopt);
}

TEST_F(MacOSNativeHotkeyServiceTest, IdsStayPositiveAtTheEndsOfTheDraws) {
    ScriptedRandom edges;
    // Two pairs, the smallest and the largest. 0 and 0 give 0 + 0 + 1 = 1. The largest give (2^30
    // - 1) * 2^32 + (2^32 - 1) + 1, which is exactly 2^62 and still fits a signed 64-bit integer.
    // The added 1 is what keeps the lower end from being 0.
    edges.draws = {0, 0, (1U << 30) - 1, 0xFFFFFFFFU};
    EXPECT_EQ(makeKeySubscriptionId(edges), 1);
    EXPECT_EQ(makeKeySubscriptionId(edges), (std::int64_t{1} << 62));
    // Real random draws have no known result, so only the sign can be checked.
    SecureRandomSource secure;
    for (int i = 0; i < 64; ++i) {
        EXPECT_GT(makeKeySubscriptionId(secure), 0);
    }
}

TEST_F(MacOSNativeHotkeyServiceTest, ListenCancelListenBeforeTheFirstListenSendsOnlyOne) {
    Heard heard;
    // All three calls happen before the executor runs, so no listen has gone out yet. The cancel
    // in between must neither reach the host nor leave a second listen behind.
    heard.listen(service);
    heard.subscription.cancel();
    heard.listen(service);
    executor.runUntilIdle();
    EXPECT_EQ(host.callsOf("listen").size(), 1U);
    EXPECT_TRUE(host.callsOf("cancel").empty());
}

TEST_F(MacOSNativeHotkeyServiceTest, ListenCancelListenDropsTheOldSubscriptionsEvents) {
    approveHoldAndUndo();
    Heard heard;
    heard.listen(service);
    executor.runUntilIdle();
    // Reading the id is valid only after the run above, because the host has no subscription
    // before the listen arrives.
    const std::int64_t old = *host.keySubscription();
    heard.subscription.cancel();
    heard.listen(service);
    executor.runUntilIdle();
    // Here the first listen had already crossed, so it can't be merged with the second: the host
    // gets a cancel for the old id and a listen with a new one.
    EXPECT_EQ(host.callsOf("listen").size(), 2U);
    EXPECT_EQ(host.callsOf("cancel").size(), 1U);
    // The counting random source gives new draws for the second id. Were the two equal, the check
    // of stale events below would prove nothing.
    ASSERT_NE(host.keySubscription(), old);

    // Two events that differ only in their subscription id. The first stands for one still on its
    // way when the listener changed over; a single "undo:down" at the end shows that it was
    // dropped.
    host.sendKeyEvent("hotkey:undo", 7, 90, 0, old);
    send("hotkey:undo", 7);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"undo:down"}));
}

TEST_F(MacOSNativeHotkeyServiceTest, TheHoldKeyGoesDownUpAndIsCancelledAsTheHostSays) {
    // The words in heard are those the step itself must produce, since the list is cleared before
    // each step. An empty list means the message is swallowed.
    struct Step {
        std::string type;
        std::int64_t registration;
        std::vector<std::string> heard;
    };
    struct Scenario {
        const char* name;
        std::vector<Step> steps;
    };
    // The hold key has a state: a second down while it is held is a key repeat and gives nothing,
    // and an up counts only if its registration is the one held. Product hotkeys have no such
    // state, so two messages for undo give two "undo:down" events and never an up.
    const std::vector<Scenario> scenarios = {
        {"down, repeat, up",
         {{"poll:keyDown", 1, {"temporaryAnnotate:down"}},
          {"poll:keyDown", 1, {}},
          {"poll:keyUp", 1, {"temporaryAnnotate:up"}}}},
        {"up without a held key", {{"poll:keyUp", 1, {}}}},
        {"up of another registration",
         {{"poll:keyDown", 1, {"temporaryAnnotate:down"}}, {"poll:keyUp", 2, {}}}},
        {"down of an unapproved registration", {{"poll:keyDown", 2, {}}}},
        {"product hotkeys only go down",
         {{"hotkey:undo", 7, {"undo:down"}}, {"hotkey:undo", 7, {"undo:down"}}}},
    };
    for (const Scenario& scenario : scenarios) {
        toolkit::LocalLink rowLink(executor);
        testing::FakeNativeHost rowHost(rowLink.host());
        const MacOSNativeClient rowClient(rowLink.app());
        MacOSNativeHotkeyService rowService(rowClient, rowLink.app(), random, logger);
        // Both registrations are outstanding at the same time, so a single fixed answer would give
        // them the same number. The reply is chosen by the action in the request instead.
        rowHost.answer("registerGlobalHotkey", [](const Value& arguments) {
            const bool hold = arguments.asMap()->get("action") == Value("temporaryAnnotate");
            return HostAnswer::success(registered(hold ? 1 : 7));
        });
        // The returned futures are not waited for. The run after listening handles both
        // registrations and the listen before the first step.
        rowService.registerBinding(HotkeyBinding("Space"), HotkeyAction::temporaryAnnotate);
        rowService.registerBinding(HotkeyBinding("Z", {HotkeyModifier::control}),
                                   HotkeyAction::undo);
        Heard heard;
        heard.listen(rowService);
        executor.runUntilIdle();
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            heard.events.clear();
            rowHost.sendKeyEvent(scenario.steps[i].type, scenario.steps[i].registration);
            executor.runUntilIdle();
            EXPECT_EQ(heard.events, scenario.steps[i].heard) << scenario.name << ", step " << i;
        }
    }
}

// The board drops the stroke of a hold that the focus going away ends and keeps the stroke of a
// hold that the key's release ends: a listener of both streams hears the host's "app:deactivated"
// before the hold's key-up that the host sent after it.
TEST_F(MacOSNativeHotkeyServiceTest, ADeactivationIsHeardBeforeTheKeyUpThatFollowsIt) {
    approveHoldAndUndo();
    // Ink samples are switched off, but cancellations don't depend on that flag and still arrive.
    MacOSNativeInputService input(link.app(), {false, NativeInputFeatureFlag::kEnvironmentSource});
    Heard heard;
    heard.listen(service);
    // Both callbacks write to the same list; two separate lists couldn't show which event came
    // first.
    const toolkit::Subscription cancellations =
        input.cancellations().listen([&heard](const InputCancelEvent& event) {
            heard.events.push_back(event.reason == InputCancelReason::focusLost ? "focusLost"
                                                                                : "other");
        });
    executor.runUntilIdle();
    // The hold has to be under way first, otherwise the later key-up would be dropped as an up
    // without a held key.
    send("poll:keyDown", 1);
    // Both messages are queued before the executor runs again. They travel on different channels,
    // so the test depends on delivery keeping the order in which the host sent them.
    host.systemEvents().send(Map{{"type", "app:deactivated"}});
    host.sendKeyEvent("poll:keyUp", 1);
    executor.runUntilIdle();
    EXPECT_EQ(heard.events, (std::vector<std::string>{"temporaryAnnotate:down", "focusLost",
                                                      "temporaryAnnotate:up"}));
}

TEST_F(MacOSNativeHotkeyServiceTest, ANewHoldRegistrationWhileHeldCancelsThenGoesDown) {
    approveHoldAndUndo();
    Heard heard;
    heard.listen(service);
    executor.runUntilIdle();
    send("poll:keyDown", 1);
    // The hold action moves to F5 with registration 11 while registration 1 is still down. The old
    // hold can no longer end normally, so listeners are told it was cancelled before the new one
    // starts.
    registerBinding(HotkeyBinding("F5"), HotkeyAction::temporaryAnnotate,
                    HostAnswer::success(registered(11)));
    send("poll:keyDown", 11);
    // The old key's up comes after the change and must not end the hold of registration 11. Two
    // ups are sent and one "up" is expected.
    send("poll:keyUp", 1);
    send("poll:keyUp", 11);
    EXPECT_EQ(heard.events,
              (std::vector<std::string>{"temporaryAnnotate:down", "temporaryAnnotate:cancelled",
                                        "temporaryAnnotate:down", "temporaryAnnotate:up"}));
}

TEST_F(MacOSNativeHotkeyServiceTest, MessagesThatFailTheRulesAreDropped) {
    approveHoldAndUndo();
    Heard heard;
    heard.listen(service);
    executor.runUntilIdle();
    const std::int64_t id = *host.keySubscription();
    // Builds a key message in which each field can be given a wrong type or value. A null
    // subscription stands for the current id, so the rows that test other fields are correct in
    // this one.
    const auto message = [id](Value type, Value keyCode, Value flags, Value registration,
                              Value subscription) {
        return Value(Map{{"type", std::move(type)},
                         {"keyCode", std::move(keyCode)},
                         {"modifierFlags", std::move(flags)},
                         {"subscription", subscription.isNull() ? Value(id) : subscription},
                         {"registration", std::move(registration)}});
    };
    // Each of the map rows spoils one thing in an otherwise plausible message. Key codes must be
    // integers from 0 to 65535, flags must not be negative, and numbers sent as doubles are
    // refused even when their value is right, as with 7.0. Type names are matched by exact case.
    // The hold action is not accepted as "hotkey:temporaryAnnotate", although registration 1 is
    // approved, because its events come as "poll:" messages.
    const std::vector<Value> dropped = {
        message("hotkey:undo", 65536, 0, 7, {}),
        message("hotkey:undo", -1, 0, 7, {}),
        message("hotkey:undo", 90.0, 0, 7, {}),
        message("hotkey:undo", 90, -1, 7, {}),
        message("hotkey:undo", 90, 0, 0, {}),
        message("hotkey:undo", 90, 0, 8, {}),
        message("hotkey:undo", 90, 0, Value(7.0), {}),
        message("hotkey:undo", 90, 0, 7, id + 1),
        message("hotkey:undo", 90, 0, 7, Value(static_cast<double>(id))),
        message("hotkey:Undo", 90, 0, 7, {}),
        message("hotkey:temporaryAnnotate", 49, 0, 1, {}),
        message("eventTap:unmapped", 49, 0, 1, {}),
        message("poll:keydown", 49, 0, 1, {}),
        message(5, 49, 0, 1, {}),
        Value(toolkit::List{Value("hotkey:undo")}),
        Value("hotkey:undo"),
    };
    for (const Value& value : dropped) {
        host.sendKeyMessage(value);
    }
    // A valid message at the upper end of the key code range. It is accepted although undo was
    // bound to 90, so the registration decides which action is meant and the key code is only
    // checked for its range. Its single event also shows that the bad messages before it did not
    // end the observation.
    host.sendKeyEvent("hotkey:undo", 7, 65535, 0x100108);
    executor.runUntilIdle();
    EXPECT_EQ(heard.events, (std::vector<std::string>{"undo:down"}));
}

TEST_F(MacOSNativeHotkeyServiceTest, AnErrorOrEmptyMessageCancelsTheHoldAndEndsObservation) {
    // Three different endings, an encoded error, no bytes at all and two raw bytes, must have the
    // same effect.
    for (const toolkit::Bytes& ending : {toolkit::encodeError({"keyChannelLost", std::nullopt, {}}),
                                         toolkit::Bytes{}, toolkit::Bytes{0x00, 0x0E}}) {
        toolkit::LocalLink rowLink(executor);
        testing::FakeNativeHost rowHost(rowLink.host());
        const MacOSNativeClient rowClient(rowLink.app());
        MacOSNativeHotkeyService rowService(rowClient, rowLink.app(), random, logger);
        rowHost.answer("registerGlobalHotkey", HostAnswer::success(registered(1)));
        rowService.registerBinding(HotkeyBinding("Space"), HotkeyAction::temporaryAnnotate);
        Heard heard;
        heard.listen(rowService);
        executor.runUntilIdle();
        // All four messages are queued together. The ending cancels the hold, since its key-up can
        // no longer be relied on, and the up and down after it are ignored even though both carry
        // an approved registration.
        rowHost.sendKeyEvent("poll:keyDown", 1);
        rowHost.sendKeyBytes(ending);
        rowHost.sendKeyEvent("poll:keyUp", 1);
        rowHost.sendKeyEvent("poll:keyDown", 1);
        executor.runUntilIdle();
        EXPECT_EQ(heard.events, (std::vector<std::string>{"temporaryAnnotate:down",
                                                          "temporaryAnnotate:cancelled"}));

        // Listening anew starts over.
        heard.subscription.cancel();
        // The list is emptied so that the final check sees only what the new subscription brings.
        heard.events.clear();
        heard.listen(rowService);
        executor.runUntilIdle();
        // The binding was not registered again, so approvals outlive the end of an observation.
        // The down is heard as a fresh one because the earlier hold was closed by its
        // cancellation.
        rowHost.sendKeyEvent("poll:keyDown", 1);
        executor.runUntilIdle();
        EXPECT_EQ(heard.events, (std::vector<std::string>{"temporaryAnnotate:down"}));
    }
}

TEST_F(MacOSNativeHotkeyServiceTest, AFailedListenWhileHeldCancelsAndIsRecorded) {
    struct Row {
        HostAnswer answer;
        std::string code;
    };
    // Each way a listen can fail has its own code in the diagnostics: no handler gives
    // unavailable, an error reply gives rejected and an unreadable reply gives unexpected.
    const std::vector<Row> rows = {
        {HostAnswer::notImplemented(), "unavailable"},
        {HostAnswer::channelError("temporarilyUnavailable", "Key channel owner is unavailable."),
         "rejected"},
        {HostAnswer::malformed(), "unexpected"},
    };
    for (const Row& row : rows) {
        toolkit::LocalLink rowLink(executor);
        testing::FakeNativeHost rowHost(rowLink.host());
        const MacOSNativeClient rowClient(rowLink.app());
        // A logger for each row, so that the count of one record below covers this row alone.
        auto rowLogger = std::make_shared<InMemoryDiagnosticLogger>(8);
        MacOSNativeHotkeyService rowService(rowClient, rowLink.app(), random, rowLogger);
        rowHost.answer("registerGlobalHotkey", HostAnswer::success(registered(1)));
        rowService.registerBinding(HotkeyBinding("Space"), HotkeyAction::temporaryAnnotate);
        // The listen stays unanswered so that a hold can begin before the failure is known. Its
        // subscription id is read from the recorded request below, because it has not been
        // confirmed by an answer.
        rowHost.answerKeyControl("listen", HostAnswer::held());
        Heard heard;
        heard.listen(rowService);
        executor.runUntilIdle();

        // Events are taken while the answer is outstanding.
        rowHost.sendKeyEvent(
            "poll:keyDown", 1, 49, 0,
            rowHost.callsOf("listen")[0].arguments.asMap()->get("subscription").asInt()[0]);
        executor.runUntilIdle();
        // The failure arrives with the key still down. Without a cancellation the listener would
        // wait for an up that never comes.
        rowHost.releaseHeld("listen", row.answer);
        executor.runUntilIdle();
        EXPECT_EQ(heard.events, (std::vector<std::string>{"temporaryAnnotate:down",
                                                          "temporaryAnnotate:cancelled"}))
            << row.code;

        const auto events = rowLogger->recentEvents(8);
        // One failed listen makes one record, and the cancelled hold adds none of its own.
        ASSERT_EQ(events.size(), 1U) << row.code;
        EXPECT_EQ(events[0].name(), "native.failure");
        const DiagnosticProperties expected{{"service", "hotkey"},
                                            {"operation", "listen"},
                                            {"code", row.code},
                                            {"recoverable", true}};
        EXPECT_EQ(events[0].properties(), expected) << row.code;
    }
}

}  // namespace
}  // namespace corvane
