/*
 * Runs the hotkey engine against a fake key capture that supplies the clock, the keys held down,
 * the focus, the permission and the filter. Helpers feed key events into handleKeyEvent, whose
 * result says whether the event is withheld from other programs, and what the subscriber gets is
 * collected as texts. Product hotkeys fire once for a press, while the single hold binding sends a
 * key-down when the hold starts and a key-up when it ends. Nothing is sent without a subscription,
 * so tests that expect events subscribe before they press.
 */
#include "host/keys/MacOSHotkeyService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/support/FakeKeyCapture.h"

namespace corvane::host {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Platform key codes and the legacy codes the App registers them with.
constexpr std::int64_t kSpaceKeyCode = 49;
// Tests press with the platform code and register with the legacy one. Hotkey events answer with
// the legacy code (112 for F1), while hold events carry the platform code (49 for Space).
constexpr std::int64_t kF1 = 122;
constexpr std::int64_t kF1Legacy = 112;
constexpr std::int64_t kB = 11;
constexpr std::int64_t kBLegacy = 66;
constexpr std::int64_t kF = 3;
constexpr std::int64_t kFLegacy = 70;
constexpr std::int64_t kShiftKey = 56;
constexpr std::int64_t kQ = 12;

constexpr HotkeyModifiers kNone{};
// Control is the first flag and shift the second. In the event texts shift shows as 131072 and
// control as 262144, so both together give 393216.
constexpr HotkeyModifiers kShift{false, true, false, false};
constexpr HotkeyModifiers kControl{true, false, false, false};
constexpr HotkeyModifiers kControlShift{true, true, false, false};

// Flattens an event to one text, so that a test compares all five fields at once. The lookups are
// dereferenced unchecked, so an event has to carry each of these fields.
std::string describe(const toolkit::Map& event) {
    const auto number = [&](const char* key) { return std::to_string(*event.get(key).asInt()); };
    return *event.get("type").asString() + " key=" + number("keyCode") +
           " flags=" + number("modifierFlags") + " sub=" + number("subscription") +
           " reg=" + number("registration");
}

class HotkeyServiceTest : public ::testing::Test {
  protected:
    // Replaces the service but keeps the capture. The number given becomes the registration of the
    // built-in hold binding, and later bindings count on from it.
    void recreate(std::int64_t firstRegistration) {
        service = std::make_unique<MacOSHotkeyService>(capture, firstRegistration);
    }

    void subscribe(std::int64_t subscription = 7) {
        ASSERT_TRUE(service->listenKeys(subscription, [this](const toolkit::Map& event) {
            events.push_back(describe(event));
        }));
    }

    // Each key event happens one second after the previous step, so it lies above every floor
    // set so far.
    double tick() { return capture.now += 1; }

    // Keeps the set of held keys in step with the events, because the service asks the capture as
    // well; a modifier change leaves the set alone. The time is a parameter, so that a test can
    // send old or impossible timestamps.
    bool key(KeyEventType type, std::int64_t code, HotkeyModifiers modifiers, bool repeating,
             double at) {
        if (type == KeyEventType::keyDown) {
            capture.keysDown.insert(code);
        } else if (type == KeyEventType::keyUp) {
            capture.keysDown.erase(code);
        }
        return service->handleKeyEvent(
            ObservedKeyEvent{type, code, modifiers, modifierFlags(modifiers), at, repeating});
    }
    bool press(std::int64_t code, HotkeyModifiers modifiers = kNone) {
        return key(KeyEventType::keyDown, code, modifiers, false, tick());
    }
    bool repeat(std::int64_t code, HotkeyModifiers modifiers = kNone) {
        return key(KeyEventType::keyDown, code, modifiers, true, tick());
    }
    bool release(std::int64_t code, HotkeyModifiers modifiers = kNone) {
        return key(KeyEventType::keyUp, code, modifiers, false, tick());
    }
    // The argument is the complete new modifier set, not the change. The key code is Shift's
    // whichever modifier changes.
    void modifiersBecome(HotkeyModifiers modifiers) {
        key(KeyEventType::flagsChanged, kShiftKey, modifiers, false, tick());
    }

    // Empties the list as well, so the next check sees only later events.
    std::vector<std::string> takeEvents() { return std::exchange(events, {}); }

    // The product filter in force, the App subscribed, another program focused.
    void withholdingReady() {
        subscribe();
        ASSERT_TRUE(service->startProductKeyMonitor());
        ASSERT_TRUE(service->productEventTapActive());
    }

    // The service works on this very object, since tests change it afterwards and see the effect.
    // It must stay declared above the service, so that it is built first and destroyed last.
    testing::FakeKeyCapture capture;
    std::unique_ptr<MacOSHotkeyService> service = std::make_unique<MacOSHotkeyService>(capture);
    std::vector<std::string> events;
};

TEST_F(HotkeyServiceTest, RegistrationNumbersCountFromTheBuiltInHoldBindingAndAreNeverReused) {
    // The built-in hold binding is Space without modifiers, registration 1.
    EXPECT_TRUE(service->registerGlobalHotkey("temporaryAnnotate", 32, kNone));
    // The same key and modifiers as the built-in binding are no change, so the number stays 1.
    EXPECT_EQ(service->registrationIdentity("temporaryAnnotate"), 1);

    EXPECT_TRUE(service->registerGlobalHotkey("boardToggle", kBLegacy, kControl));
    EXPECT_EQ(service->registrationIdentity("boardToggle"), 2);
    // The same key again keeps the number; another modifier set is a new binding.
    EXPECT_TRUE(service->registerGlobalHotkey("boardToggle", kBLegacy, kControl));
    EXPECT_EQ(service->registrationIdentity("boardToggle"), 2);
    EXPECT_TRUE(service->registerGlobalHotkey("boardToggle", kBLegacy, kControlShift));
    EXPECT_EQ(service->registrationIdentity("boardToggle"), 3);
    // Going back to the first form does not bring its number back.
    EXPECT_TRUE(service->registerGlobalHotkey("boardToggle", kBLegacy, kControl));
    EXPECT_EQ(service->registrationIdentity("boardToggle"), 4);

    EXPECT_TRUE(service->registerGlobalHotkey("temporaryAnnotate", kFLegacy, kNone));
    // Both kinds of binding draw on one counter: 2, 3 and 4 went to boardToggle, so the changed
    // hold binding gets 5.
    EXPECT_EQ(service->registrationIdentity("temporaryAnnotate"), 5);
    EXPECT_EQ(service->registrationIdentity("undo"), std::nullopt);
    // The hold binding is not listed among the product actions.
    EXPECT_THAT(service->registeredProductActions(), ElementsAre("boardToggle"));
}

TEST_F(HotkeyServiceTest, KeysOutsideTheTableAndUnknownActionsAreRefusedWithoutChange) {
    struct Case {
        std::string action;
        std::int64_t legacyKeyCode;
    };
    const std::vector<Case> refused = {
        {"boardToggle", 124},  // F13
        {"boardToggle", 135},  // F24
        {"boardToggle", 44},   // comma
        {"boardToggle", 31},   // just below Space
        {"boardToggle", 0},
        {"boardToggle", -32},
        {"temporaryAnnotate", 9},  // Tab
        {"toggleEverything", kBLegacy},
        {"", kBLegacy},
        {"BoardToggle", kBLegacy},  // names are compared exactly
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(service->registerGlobalHotkey(c.action, c.legacyKeyCode, kNone))
            << c.action << " " << c.legacyKeyCode;
    }
    // A refusal has to come before the capture is touched, so no request for monitors or
    // withholding is left behind.
    EXPECT_THAT(capture.requests, IsEmpty());
    EXPECT_EQ(service->registrationIdentity("temporaryAnnotate"), 1);
    EXPECT_TRUE(service->registeredProductActions().empty());
    // The refusals used no number.
    EXPECT_TRUE(service->registerGlobalHotkey("undo", 90, kNone));
    EXPECT_EQ(service->registrationIdentity("undo"), 2);
}

TEST_F(HotkeyServiceTest, TheLastRegistrationNumberRefusesEveryNewOrChangedBinding) {
    // The hold binding takes the maximum minus 1 and boardToggle the maximum itself. One more
    // number would overflow, so a new or changed binding is refused; numbers do not wrap or
    // repeat.
    recreate(std::numeric_limits<std::int64_t>::max() - 1);
    ASSERT_TRUE(service->registerGlobalHotkey("boardToggle", kBLegacy, kNone));
    EXPECT_EQ(service->registrationIdentity("boardToggle"),
              std::numeric_limits<std::int64_t>::max());

    EXPECT_FALSE(service->registerGlobalHotkey("menuToggle", kFLegacy, kNone));
    EXPECT_FALSE(service->registerGlobalHotkey("boardToggle", kBLegacy, kShift));
    EXPECT_FALSE(service->registerGlobalHotkey("temporaryAnnotate", kFLegacy, kNone));
    // Unchanged bindings still answer true, and the refused ones left everything as it was.
    EXPECT_TRUE(service->registerGlobalHotkey("boardToggle", kBLegacy, kNone));
    EXPECT_TRUE(service->registerGlobalHotkey("temporaryAnnotate", 32, kNone));
    EXPECT_EQ(service->registrationIdentity("boardToggle"),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(service->registrationIdentity("temporaryAnnotate"),
              std::numeric_limits<std::int64_t>::max() - 1);
    EXPECT_EQ(service->registrationIdentity("menuToggle"), std::nullopt);
}

TEST_F(HotkeyServiceTest, AProductHotkeyFiresOnceWithItsLegacyCodeOnlyAboveItsFloor) {
    subscribe();
    ASSERT_TRUE(service->registerGlobalHotkey("boardToggle", kF1Legacy, kNone));
    // Registering the hotkey switched the monitors on by itself; no test step asked for them.
    EXPECT_EQ(capture.requests, std::vector<std::string>{"monitors on"});
    // The clock has not moved since the registration, so this value is the floor itself, and only
    // a later timestamp may match.
    const double acceptedAfter = capture.now;

    // Stamped at or before the moment of registration: not matched.
    key(KeyEventType::keyDown, kF1, kNone, false, acceptedAfter);
    key(KeyEventType::keyDown, kF1, kNone, false, acceptedAfter - 0.5);
    // Timestamps that are not real times are ignored whatever they hold.
    key(KeyEventType::keyDown, kF1, kNone, false, std::numeric_limits<double>::quiet_NaN());
    // NaN needs care: comparisons such as "at or below the floor" are false for it, so such a
    // check alone would let it through.
    key(KeyEventType::keyDown, kF1, kNone, false, 0);
    EXPECT_THAT(takeEvents(), IsEmpty());

    EXPECT_FALSE(press(kF1));  // never withheld
    EXPECT_THAT(takeEvents(), ElementsAre("hotkey:boardToggle key=112 flags=0 sub=7 reg=2"));
    // Repeats and other modifier sets do nothing.
    repeat(kF1);
    release(kF1);
    // Modifier sets must match exactly: F1 with Shift is not the F1 registered above.
    press(kF1, kShift);
    release(kF1, kShift);
    EXPECT_THAT(takeEvents(), IsEmpty());
    // The key has gone up since, so a new press fires again under the same registration.
    press(kF1);
    EXPECT_THAT(takeEvents(), ElementsAre("hotkey:boardToggle key=112 flags=0 sub=7 reg=2"));
}

TEST_F(HotkeyServiceTest, NothingIsSentAndNoHoldStartsWithoutASubscription) {
    ASSERT_TRUE(service->registerGlobalHotkey("undo", 90, kNone));
    capture.active = true;
    // Platform code 6 is the Z key registered above as 90, so this press would fire "undo" if
    // anyone had subscribed.
    press(6);
    press(kSpaceKeyCode);
    // This program is active and the key is pressed, so the missing subscription is all that
    // prevents the hold.
    EXPECT_FALSE(service->isHolding());
    release(kSpaceKeyCode);
    // A subscription made now sees later presses only.
    subscribe();
    press(kSpaceKeyCode);
    EXPECT_TRUE(service->isHolding());
    EXPECT_THAT(takeEvents(), ElementsAre("poll:keyDown key=49 flags=0 sub=7 reg=1"));
}

TEST_F(HotkeyServiceTest, WithKeyMonitorsAHoldStartsOnlyWhileThisProgramIsActive) {
    subscribe();
    // The binding itself stays as it was. The call matters because registering also starts the
    // monitors, as the next line checks.
    ASSERT_TRUE(service->registerGlobalHotkey("temporaryAnnotate", 32, kNone));
    ASSERT_TRUE(capture.monitoring);

    // Another program has the focus and the key cannot be withheld: nothing at all.
    EXPECT_FALSE(press(kSpaceKeyCode));
    EXPECT_FALSE(release(kSpaceKeyCode));
    EXPECT_THAT(takeEvents(), IsEmpty());

    capture.active = true;
    service->applicationActivationChanged();
    EXPECT_FALSE(press(kSpaceKeyCode));
    EXPECT_FALSE(repeat(kSpaceKeyCode));
    // Shift went down during the hold. The key-up is matched by its key alone, so the hold still
    // ends, and 131072 in its text is Shift.
    EXPECT_FALSE(release(kSpaceKeyCode, kShift));
    // The key-up carries the event's own code and flags.
    EXPECT_THAT(takeEvents(), ElementsAre("poll:keyDown key=49 flags=0 sub=7 reg=1",
                                          "poll:keyUp key=49 flags=131072 sub=7 reg=1"));
    // Monitors can only watch, so no key may be marked for withholding while they are in use.
    EXPECT_FALSE(capture.withheld.has_value());
}

TEST_F(HotkeyServiceTest, TheFilterWithholdsTheHoldKeyDownRepeatsAndUpWhileAnotherProgramIsActive) {
    withholdingReady();
    // Starting the filter is enough to arm it for the built-in hold binding; no key has been
    // pressed yet.
    EXPECT_EQ(capture.withheld, (HoldKeyCombination{kSpaceKeyCode, kNone}));

    // Each event of the press must be withheld. Otherwise the other program would get repeats or a
    // key-up without the key-down before it. The App still gets just one key-down and one key-up.
    EXPECT_TRUE(press(kSpaceKeyCode));
    EXPECT_TRUE(repeat(kSpaceKeyCode));
    EXPECT_TRUE(repeat(kSpaceKeyCode));
    // A press that is not a repeat while the key is down (a second keyboard) changes nothing.
    EXPECT_TRUE(press(kSpaceKeyCode));
    EXPECT_TRUE(release(kSpaceKeyCode));
    EXPECT_THAT(takeEvents(), ElementsAre("poll:keyDown key=49 flags=0 sub=7 reg=1",
                                          "poll:keyUp key=49 flags=0 sub=7 reg=1"));
    // Withholding pauses while the key is down, so that it ends with the key, and comes back.
    EXPECT_EQ(capture.withheld, (HoldKeyCombination{kSpaceKeyCode, kNone}));
    EXPECT_THAT(capture.requests, ::testing::Contains("withhold nothing"));

    // While this program is active the key is not withheld and still holds.
    capture.active = true;
    // The service is told of the change of focus here, and withholding is off afterwards.
    service->applicationActivationChanged();
    EXPECT_EQ(capture.withheld, std::nullopt);
    EXPECT_FALSE(press(kSpaceKeyCode));
    EXPECT_FALSE(release(kSpaceKeyCode));
    EXPECT_THAT(takeEvents(), ElementsAre("poll:keyDown key=49 flags=0 sub=7 reg=1",
                                          "poll:keyUp key=49 flags=0 sub=7 reg=1"));
}

TEST_F(HotkeyServiceTest, AKeyAlreadyDownWhenObservationBeginsStartsNoHoldUntilPressedAgain) {
    capture.active = true;
    // Set directly and not through press(), because the service has seen no event for this press.
    capture.keysDown.insert(kSpaceKeyCode);
    subscribe();
    ASSERT_TRUE(service->startProductKeyMonitor());
    // Not withheld either: a press now would be the key already held.
    EXPECT_EQ(capture.withheld, std::nullopt);
    repeat(kSpaceKeyCode);
    // Even an event without the repeat mark starts no hold, as the key has not been seen to go up.
    key(KeyEventType::keyDown, kSpaceKeyCode, kNone, false, tick());
    EXPECT_THAT(takeEvents(), IsEmpty());
    release(kSpaceKeyCode);
    press(kSpaceKeyCode);
    EXPECT_THAT(takeEvents(), ElementsAre("poll:keyDown key=49 flags=0 sub=7 reg=1"));
}

TEST_F(HotkeyServiceTest, TheHoldEndsWithFlagsZeroWhenItsModifiersChangeOrItIsReleased) {
    capture.active = true;
    subscribe();
    ASSERT_TRUE(service->registerGlobalHotkey("temporaryAnnotate", kFLegacy, kControl));
    const auto holdRegistration =
        std::to_string(*service->registrationIdentity("temporaryAnnotate"));

    press(kF, kControl);
    // Shift joins Control, so the set no longer equals the binding's. The hold ends at once with
    // flags 0, not with the flags now in force.
    modifiersBecome(kControlShift);
    EXPECT_FALSE(service->isHolding());
    release(kF, kControlShift);
    // A modifier change that keeps the binding's set does not end it; releasing from outside does.
    press(kF, kControl);
    modifiersBecome(kControl);
    EXPECT_TRUE(service->isHolding());
    service->releaseHoldIfNeeded();
    // The second call finds no hold and sends nothing, so two holds give exactly four events
    // below.
    service->releaseHoldIfNeeded();
    EXPECT_THAT(takeEvents(),
                ElementsAre("poll:keyDown key=3 flags=262144 sub=7 reg=" + holdRegistration,
                            "poll:keyUp key=3 flags=0 sub=7 reg=" + holdRegistration,
                            "poll:keyDown key=3 flags=262144 sub=7 reg=" + holdRegistration,
                            "poll:keyUp key=3 flags=0 sub=7 reg=" + holdRegistration));
    // The key-up after a release sends nothing more.
    release(kF, kControl);
    EXPECT_THAT(takeEvents(), IsEmpty());
}

TEST_F(HotkeyServiceTest, ReplacingOrRemovingTheHoldBindingEndsTheHoldUnderTheOldOne) {
    capture.active = true;
    subscribe();
    service->startKeyMonitor();
    press(kSpaceKeyCode);
    // Space is still down, so its hold must end under key 49 and registration 1 before the new
    // binding applies.
    ASSERT_TRUE(service->registerGlobalHotkey("temporaryAnnotate", kFLegacy, kNone));
    EXPECT_THAT(takeEvents(), ElementsAre("poll:keyDown key=49 flags=0 sub=7 reg=1",
                                          "poll:keyUp key=49 flags=0 sub=7 reg=1"));
    release(kSpaceKeyCode);
    press(kSpaceKeyCode);
    EXPECT_THAT(takeEvents(), IsEmpty());
    // A key already down when it became the hold key must be pressed anew.
    capture.keysDown.insert(kQ);
    // Legacy code 81 is the key with platform code 12. The F binding took number 2, so this one
    // gets 3, as the event text below shows.
    ASSERT_TRUE(service->registerGlobalHotkey("temporaryAnnotate", 81, kNone));
    repeat(kQ);
    key(KeyEventType::keyDown, kQ, kNone, false, tick());
    EXPECT_THAT(takeEvents(), IsEmpty());
    release(kQ);
    press(kQ);
    EXPECT_THAT(takeEvents(), ElementsAre("poll:keyDown key=12 flags=0 sub=7 reg=3"));

    // Removing it ends the hold; afterwards no key holds.
    service->unregisterGlobalHotkey(81, kNone);
    // Unregistering goes by key and modifiers, not by action, so it reaches the hold binding too.
    // The built-in Space binding does not come back in its place.
    EXPECT_FALSE(service->hasHoldBinding());
    release(kQ);
    press(kQ);
    press(kSpaceKeyCode);
    EXPECT_THAT(takeEvents(), ElementsAre("poll:keyUp key=12 flags=0 sub=7 reg=3"));
}

TEST_F(HotkeyServiceTest, UnregisteringRemovesEveryBindingOfThatKeyAndModifierSetOnly) {
    subscribe();
    // Two actions may share one key and modifier set. The single unregister call below removes
    // both, while the same key with Shift added stays.
    ASSERT_TRUE(service->registerGlobalHotkey("undo", kBLegacy, kControl));
    ASSERT_TRUE(service->registerGlobalHotkey("clear", kBLegacy, kControl));
    ASSERT_TRUE(service->registerGlobalHotkey("selectPen", kBLegacy, kControlShift));
    service->unregisterGlobalHotkey(kBLegacy, kControl);
    EXPECT_THAT(service->registeredProductActions(), ElementsAre("selectPen"));
    EXPECT_TRUE(service->hasHoldBinding());
    // Sends nothing now that both of its actions are gone. The next press fires selectPen with
    // registration 4, since 2 and 3 went to the removed bindings and are not given out again.
    press(kB, kControl);
    press(kB, kControlShift);
    EXPECT_THAT(takeEvents(), ElementsAre("hotkey:selectPen key=66 flags=393216 sub=7 reg=4"));
}

TEST_F(HotkeyServiceTest, StoppingIsRefusedWhileAWithheldKeyIsDownAndTheHoldStays) {
    withholdingReady();
    ASSERT_TRUE(press(kSpaceKeyCode));
    // Stopping now would let the rest of this press through, and the other program would get a
    // key-up without its key-down. The answer is therefore false until the key is released.
    EXPECT_FALSE(service->stopEventTapCandidate(false));
    // Asking for plain monitors must not end the filter during the press either: hold and filter
    // are both still there afterwards.
    service->startKeyMonitor();
    EXPECT_TRUE(service->isHolding());
    EXPECT_TRUE(service->productEventTapActive());
    EXPECT_TRUE(release(kSpaceKeyCode));
    // The same call succeeds once the key is up.
    EXPECT_TRUE(service->stopEventTapCandidate(false));
    EXPECT_FALSE(service->productEventTapActive());
    EXPECT_FALSE(capture.tap);
    EXPECT_THAT(takeEvents(), ElementsAre("poll:keyDown key=49 flags=0 sub=7 reg=1",
                                          "poll:keyUp key=49 flags=0 sub=7 reg=1"));
}

TEST_F(HotkeyServiceTest, AWithheldKeyWhoseReleaseWasLostDoesNotBlockStopping) {
    withholdingReady();
    ASSERT_TRUE(press(kSpaceKeyCode));
    // The key went up, but its release never reached us.
    capture.keysDown.erase(kSpaceKeyCode);
    // The capture is asked whether the key is really still down. Going by the events alone, one
    // lost release would block stopping for good. Stopping also sends the key-up that is still
    // owed to the App.
    EXPECT_TRUE(service->stopEventTapCandidate(false));
    EXPECT_THAT(takeEvents(), ElementsAre("poll:keyDown key=49 flags=0 sub=7 reg=1",
                                          "poll:keyUp key=49 flags=0 sub=7 reg=1"));
}

TEST_F(HotkeyServiceTest, AForcedStopEndsTheHoldAndTheSubscription) {
    withholdingReady();
    ASSERT_TRUE(press(kSpaceKeyCode));
    // Does not wait for the key, unlike the stop that was refused above. The hold has to end while
    // the subscription still exists, or the App would not get its key-up.
    service->teardown();
    EXPECT_FALSE(capture.tap);
    EXPECT_FALSE(capture.monitoring);
    EXPECT_EQ(service->keySubscription(), std::nullopt);
    EXPECT_THAT(takeEvents(), ElementsAre("poll:keyDown key=49 flags=0 sub=7 reg=1",
                                          "poll:keyUp key=49 flags=0 sub=7 reg=1"));
    release(kSpaceKeyCode);
    press(kSpaceKeyCode);
    EXPECT_THAT(takeEvents(), IsEmpty());
}

TEST_F(HotkeyServiceTest, EachKeyEventIsHandledOnceAlsoWithMonitorsAndABareFilter) {
    subscribe();
    ASSERT_TRUE(service->registerGlobalHotkey("undo", 90, kControl));
    // Started this way, the filter runs beside the monitors and does not count as the product
    // filter. Each press below must still give one event.
    const EventTapStartResult started = service->startEventTapCandidate();
    ASSERT_TRUE(started.started);
    ASSERT_TRUE(capture.monitoring);
    ASSERT_FALSE(service->productEventTapActive());

    press(6, kControl);  // Z
    // This key has no binding. The bare filter reports it with its platform code and with
    // registration 0, as there is no binding to name.
    press(kQ);
    EXPECT_THAT(takeEvents(), ElementsAre("hotkey:undo key=90 flags=262144 sub=7 reg=2",
                                          "eventTap:unmapped key=12 flags=0 sub=7 reg=0"));
    // The product filter reports no unmapped keys.
    ASSERT_TRUE(service->startProductKeyMonitor());
    press(kQ);
    EXPECT_THAT(takeEvents(), IsEmpty());
}

TEST_F(HotkeyServiceTest, TheFilterNeedsPermissionAndAvailabilityAndOtherwiseTheMonitorsStay) {
    // The name only labels a failure. The expected result lists, in this order, whether the filter
    // started, whether permission is missing, and the note; swapping the first two would still
    // compile.
    struct Case {
        const char* name;
        bool accessibility;
        bool tapAvailable;
        EventTapStartResult expected;
    };
    const std::vector<Case> cases = {
        {"no permission",
         false,
         true,
         {false, true,
          "Accessibility permission is required to filter temporary annotation keys."}},
        {"no filter", true, false, {false, false, "CGEvent tap could not be created."}},
        {"ready",
         true,
         true,
         {true, false, "CGEvent tap is ready for selective temporary annotation key filtering."}},
    };
    for (const Case& c : cases) {
        // Assigned in place, because the service works on this object. The service made next then
        // starts without bindings, a subscription or a permission result from the case before.
        capture = testing::FakeKeyCapture{};
        capture.accessibility = c.accessibility;
        capture.tapAvailable = c.tapAvailable;
        recreate(1);
        EXPECT_EQ(service->startEventTapCandidate(), c.expected) << c.name;

        // A new service again, so that the first start cannot influence the second.
        recreate(1);
        // This call tries the filter and falls back on the monitors, so monitoring is on exactly
        // when the filter did not start. Permission is reported as required only when it is
        // missing, not when the filter could not be created.
        EXPECT_EQ(service->startProductKeyMonitor(), c.expected.started) << c.name;
        EXPECT_EQ(service->activeFilterPermissionRequired(), !c.accessibility) << c.name;
        EXPECT_EQ(capture.monitoring, !c.expected.started) << c.name;
    }
    EXPECT_EQ((EventTapStartResult{false, true, "n"}.toMap()),
              (toolkit::Map{{"started", false}, {"requiresAccessibility", true}, {"note", "n"}}));
}

TEST_F(HotkeyServiceTest, AHoldKeyThatAnotherProgramWithholdsLeavesTheKeyMonitors) {
    subscribe();
    ASSERT_TRUE(service->startProductKeyMonitor());
    // Set while the filter already runs, so the refusal comes with the new hold key below and not
    // at the start.
    capture.withholdingRefused = true;
    // Registering still answers true: the binding is kept although its key cannot be withheld, and
    // the filter gives way to the monitors.
    ASSERT_TRUE(service->registerGlobalHotkey("temporaryAnnotate", 123, kNone));  // F12
    EXPECT_FALSE(service->productEventTapActive());
    // Tells this fallback apart from the one caused by a missing permission.
    EXPECT_FALSE(service->activeFilterPermissionRequired());
    EXPECT_FALSE(capture.tap);
    EXPECT_TRUE(capture.monitoring);
    // Trying the filter again, as every registration does, cannot make it withhold either.
    EXPECT_FALSE(service->startProductKeyMonitor());
    EXPECT_FALSE(service->productEventTapActive());
    // The failed attempt must not switch the monitors off, or the service would be left without a
    // source of key events.
    EXPECT_TRUE(capture.monitoring);
}

}  // namespace
}  // namespace corvane::host
