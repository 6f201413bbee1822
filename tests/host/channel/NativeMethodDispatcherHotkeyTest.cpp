/*
 * Calls the hotkey methods by name through the host harness and compares the reply maps with
 * expected ones, while the fake key capture and permission state are set by hand to choose the
 * outcome. A reply is judged on two levels: its capability tells how well the keys can be served,
 * its value or failure tells what became of the call. Registration, key filter, monitor and hold
 * share state inside one host, so the order of calls within a test matters: a key event counts as
 * a hold after the monitor has been started, and a stop succeeds after the release.
 */
#include "host/channel/NativeMethodDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/support/HostHarness.h"

namespace corvane::host {
namespace {

using testing::HostHarness;
using toolkit::List;
using toolkit::Map;
using toolkit::Value;

// Builds the complete failure reply, with the capability repeated at the top and inside the
// failure map. The tests compare whole maps, so an added, missing or changed entry in the real
// reply fails them.
Map failure(const char* method, const char* code, const char* capability, const char* message) {
    return Map{{"ok", false},
               {"capability", capability},
               {"failure", Map{{"service", "hotkey"},
                               {"operation", method},
                               {"code", code},
                               {"capability", capability},
                               {"recoverable", true},
                               {"message", message}}}};
}

class HotkeyMethodsTest : public ::testing::Test {
  protected:
    // Another program has the focus; the session grants what it is asked for.
    HostHarness host;
};

// Also covers the refusals, which answer an ordinary value with registered false and registration
// 0 instead of a failure map.
TEST_F(HotkeyMethodsTest, RegisteringReadsLenientlyAndAnswersTheRegistrationWithTheCapability) {
    // 49.0 reads as the legacy code 49 (the digit 1) and 1 as true.
    const Map reply =
        host.call("registerGlobalHotkey",
                  Map{{"action", "undo"}, {"keyCode", 49.0}, {"control", 1}, {"shift", "true"}});
    EXPECT_EQ(reply.get("capability"), Value("supported"));
    // The key code sent as the double 49.0 comes back as the integer 49. The first registration
    // made here gets identity 2, and the modifiers are not echoed.
    EXPECT_EQ(reply.get("value"), Value(Map{{"registered", true},
                                            {"registration", 2},
                                            {"action", "undo"},
                                            {"keyCode", 49},
                                            {"reason", ""}}));
    // Registering tried the key filter, which is now in force.
    EXPECT_TRUE(host.hotkeys.productEventTapActive());
    EXPECT_EQ(host.hotkeys.registrationIdentity("undo"), 2);

    // In turn: an action that is already registered with a key code that is refused, a blank
    // action, an unknown action, a list where a map belongs, and no arguments. All five give the
    // same reason, so a caller can't tell them apart by it.
    for (const Value& arguments :
         {Value(Map{{"action", "undo"}, {"keyCode", 124}}), Value(Map{{"action", "  "}}),
          Value(Map{{"action", "scribble"}, {"keyCode", 65}}), Value(List{}), Value()}) {
        const Map refused = host.call("registerGlobalHotkey", arguments);
        EXPECT_EQ(refused.get("capability"), Value("degraded")) << arguments;
        const Map& value = *refused.get("value").asMap();
        EXPECT_EQ(value.get("registered"), Value(false));
        EXPECT_EQ(value.get("registration"), Value(0));
        EXPECT_EQ(value.get("reason"), Value("nativeRegistrationFailed"));
    }
    // The first refused call named undo as well. A failed attempt to register an action again must
    // leave its earlier registration in force, so the identity is still 2.
    EXPECT_EQ(host.hotkeys.registrationIdentity("undo"), 2);
}

// Covers two ways to lack the filter, told apart by capability: degraded when the capture is
// refused although permission is there, permissionRequired when permission is missing. The second
// call gives the same action a new key code, 67 after 66.
TEST_F(HotkeyMethodsTest, WithoutTheKeyFilterARegistrationSaysWhy) {
    // Permission to watch keys, but another program holds the hold key.
    host.keyCapture.withholdingRefused = true;
    const Map degraded =
        host.call("registerGlobalHotkey", Map{{"action", "boardToggle"}, {"keyCode", 66}});
    EXPECT_EQ(degraded.get("capability"), Value("degraded"));
    EXPECT_EQ(degraded.get("value").asMap()->get("reason"), Value("eventTapUnavailable"));

    // No permission: the filter was refused for want of it.
    host.keyCapture.withholdingRefused = false;
    // The capture and the permission report are separate switches in the harness, so both are set
    // to describe one host without permission.
    host.keyCapture.accessibility = false;
    host.permissions.state = {false, "denied"};
    const Map refused =
        host.call("registerGlobalHotkey", Map{{"action", "boardToggle"}, {"keyCode", 67}});
    EXPECT_EQ(refused.get("capability"), Value("permissionRequired"));
    // The action counts as registered and the reason is empty even though the permission is
    // missing. A caller has to read the capability too, as registered alone does not show that
    // something is wanting.
    EXPECT_EQ(refused.get("value").asMap()->get("registered"), Value(true));
    EXPECT_EQ(refused.get("value").asMap()->get("reason"), Value(""));
}

// Registering reads its arguments leniently, but unregistering demands all five fields in their
// exact types, so that a half-read identity can't remove a binding.
TEST_F(HotkeyMethodsTest, UnregisteringNeedsTheExactIdentity) {
    ASSERT_EQ(host.valueOf("registerGlobalHotkey",
                           Map{{"action", "undo"}, {"keyCode", 90}, {"control", true}})
                  .asMap()
                  ->get("registered"),
              Value(true));
    // Registration named just control. The modifiers it left out count as false, and here they
    // must be spelled out as such.
    const Map exact{
        {"keyCode", 90}, {"control", true}, {"shift", false}, {"alt", false}, {"meta", false}};
    // The capability stays supported: the arguments are at fault, not the ability to serve
    // hotkeys.
    const Map invalid = failure("unregisterGlobalHotkey", "invalidConfig", "supported",
                                "Hotkey identity is invalid.");
    // The first five each leave out one field. The next two have every field but one wrong type:
    // 90.0 is a double and 1 is an integer, both of which registering would accept. The last sends
    // nothing at all.
    const std::vector<Value> malformed = {
        Map{{"control", true}, {"shift", false}, {"alt", false}, {"meta", false}},
        Map{{"keyCode", 90}, {"shift", false}, {"alt", false}, {"meta", false}},
        Map{{"keyCode", 90}, {"control", true}, {"alt", false}, {"meta", false}},
        Map{{"keyCode", 90}, {"control", true}, {"shift", false}, {"meta", false}},
        Map{{"keyCode", 90}, {"control", true}, {"shift", false}, {"alt", false}},
        Map{{"keyCode", 90.0},
            {"control", true},
            {"shift", false},
            {"alt", false},
            {"meta", false}},
        Map{{"keyCode", 90}, {"control", 1}, {"shift", false}, {"alt", false}, {"meta", false}},
        Value(),
    };
    for (const Value& arguments : malformed) {
        EXPECT_EQ(host.call("unregisterGlobalHotkey", arguments), invalid) << arguments;
    }
    // None of the malformed calls may remove the binding on the way to its refusal.
    EXPECT_EQ(host.hotkeys.registrationIdentity("undo"), 2);

    const Map removed = host.call("unregisterGlobalHotkey", exact);
    // Success carries a value entry that is present but null, and the whole-map comparison insists
    // on it.
    EXPECT_EQ(removed, (Map{{"ok", true}, {"capability", "supported"}, {"value", Value()}}));
    EXPECT_EQ(host.hotkeys.registrationIdentity("undo"), std::nullopt);
}

TEST_F(HotkeyMethodsTest, StoppingIsRefusedWhileTheWithheldHoldKeyIsDown) {
    // The listener and the monitor are set up before the key event. These steps are asserted,
    // because the refusals below mean nothing unless a hold has really begun.
    ASSERT_TRUE(host.hotkeys.listenKeys(7, [](const Map&) {}));
    const Value monitor = host.valueOf("startGlobalHotkeyMonitor");
    ASSERT_NE(monitor.asMap(), nullptr);
    ASSERT_EQ(monitor.asMap()->get("holdPolling"), Value(true));
    // The clock, the set of keys that are down and the event are moved together, so that the event
    // and the polled key state tell the same story. The release below does the same in reverse.
    host.keyCapture.now += 1;
    host.keyCapture.keysDown.insert(49);
    ASSERT_TRUE(
        host.hotkeys.handleKeyEvent({KeyEventType::keyDown, 49, {}, 0, host.keyCapture.now}));

    EXPECT_EQ(host.call("stopGlobalHotkeyMonitor"),
              failure("stopGlobalHotkeyMonitor", "temporarilyUnavailable", "degraded",
                      "Key monitoring cannot stop while an adopted key is held."));
    EXPECT_EQ(host.call("stopEventTapCandidate"),
              failure("stopEventTapCandidate", "temporarilyUnavailable", "degraded",
                      "Key filtering cannot stop while an adopted key is held."));
    // The two refused stops must leave the hold as it was.
    EXPECT_TRUE(host.hotkeys.isHolding());

    host.keyCapture.now += 1;
    host.keyCapture.keysDown.erase(49);
    host.hotkeys.handleKeyEvent({KeyEventType::keyUp, 49, {}, 0, host.keyCapture.now});
    // After the release the same calls succeed. The filter is stopped first and the monitor
    // second, each with its own effect checked.
    EXPECT_EQ(host.valueOf("stopEventTapCandidate"), Value(Map{{"stopped", true}}));
    EXPECT_FALSE(host.hotkeys.productEventTapActive());
    EXPECT_EQ(host.valueOf("stopGlobalHotkeyMonitor"), Value(Map{{"stopped", true}}));
    EXPECT_FALSE(host.keyCapture.monitoring);
}

// Registers one action, yet the reply lists temporaryAnnotate too, which the monitor brings with
// it. The permission state "restricted" is answered as "unknown" and does not lower the
// capability.
TEST_F(HotkeyMethodsTest, StartingReportsTheBindingsTheFilterAndThePermissions) {
    host.call("registerGlobalHotkey", Map{{"action", "pointerToggle"}, {"keyCode", 80}});
    host.permissions.state = {true, "restricted"};
    const Map reply = host.call("startGlobalHotkeyMonitor");
    EXPECT_EQ(reply.get("capability"), Value("supported"));
    EXPECT_EQ(reply.get("value"),
              Value(Map{{"started", true},
                        {"boardToggleRegistered", false},
                        {"pointerToggleRegistered", true},
                        {"holdPolling", true},
                        {"registeredHotkeys", List{"pointerToggle", "temporaryAnnotate"}},
                        {"accessibility", "granted"},
                        {"inputMonitoring", "unknown"},
                        {"note",
                         "Temporary annotation key filtering requires an active event tap. "
                         "NSEvent fallback preserves ordinary input."}}));
}

// The bare filter answers started and a note instead of a registration. Flipping the capture's
// accessibility alone turns the refusal into a start.
TEST_F(HotkeyMethodsTest, ABareFilterAnswersItsOwnResult) {
    host.keyCapture.accessibility = false;
    const Map refused = host.call("startEventTapCandidate");
    EXPECT_EQ(refused.get("capability"), Value("permissionRequired"));
    EXPECT_EQ(refused.get("value"),
              Value(Map{{"started", false},
                        {"requiresAccessibility", true},
                        {"note",
                         "Accessibility permission is required to filter temporary annotation "
                         "keys."}}));
    host.keyCapture.accessibility = true;
    const Map started = host.call("startEventTapCandidate");
    EXPECT_EQ(started.get("capability"), Value("supported"));
    // Starting the bare filter does not count as the product's filter being active, unlike
    // registering a hotkey, which does switch that on.
    EXPECT_FALSE(host.hotkeys.productEventTapActive());
}

}  // namespace
}  // namespace corvane::host
