/*
 * Checks how the permission state and the state of the key filter become the capability words and
 * maps reported to the App. A fake probe supplies the permissions, and a real hotkey service on a
 * fake key capture supplies the filter's state. The permission snapshot is built first and handed
 * to the hotkey and native input functions; capabilitySnapshot() yields the same words under its
 * own keys. The probe is read anew for each snapshot, so a test may change it after building the
 * object.
 */
#include "host/channel/CapabilitySnapshots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/support/FakeHostServices.h"
#include "host/support/FakeKeyCapture.h"

namespace corvane::host {
namespace {

using testing::FakeKeyCapture;
using testing::FakePermissionProbe;
using toolkit::Map;
using toolkit::Value;

// The hotkey engine after its last try at the key filter: the filter in force, refused for want
// of permission, or not tried yet.
struct HotkeyEngine {
    // Brings the real service into one of three states. With (true, false) accessibility is
    // granted and the filter starts; with (false, true) it is withheld and the start is refused;
    // with (false, false) the start is not tried, which leaves both flags down.
    HotkeyEngine(bool tapActive, bool filterPermissionRequired) {
        if (tapActive || filterPermissionRequired) {
            // Must be set before the monitor starts, because starting is what tries the filter.
            capture.accessibility = !filterPermissionRequired;
            service.startProductKeyMonitor();
        }
    }

    // Declared before the service, which is built from it and must be destroyed first.
    FakeKeyCapture capture;
    MacOSHotkeyService service{capture};
};

TEST(CapabilitySnapshotsTest, PermissionSnapshotFollowsTheSession) {
    FakePermissionProbe permissions;
    const HotkeyEngine hotkeys(false, false);
    const CapabilitySnapshots snapshots(permissions, hotkeys.service, false);

    // Set after the snapshots object was built and still seen by the call below.
    permissions.state = {true, "granted"};
    EXPECT_EQ(snapshots.permissionSnapshot(),
              (Map{{"accessibility", "granted"},
                   {"inputMonitoring", "granted"},
                   {"needsUserAction", false},
                   {"note",
                    "Global key monitoring and filtering can be attempted with current permission "
                    "state."}}));

    // A state the session cannot name reads "unknown" and counts as not granted.
    permissions.state = {false, "restricted"};
    EXPECT_EQ(
        snapshots.permissionSnapshot(),
        (Map{{"accessibility", "denied"},
             {"inputMonitoring", "unknown"},
             {"needsUserAction", true},
             {"note", "Temporary annotation key filtering requires Accessibility permission."}}));
    // Native input follows input monitoring alone. Here that reads "unknown", which counts as not
    // granted.
    EXPECT_EQ(CapabilitySnapshots::nativeInputCapability(snapshots.permissionSnapshot()),
              "permissionRequired");
}

TEST(CapabilitySnapshotsTest, HotkeyCapabilityWeighsTheKeyFilterAndThePermissions) {
    struct Case {
        const char* label;
        PermissionState state;
        bool tapActive;
        bool filterPermissionRequired;
        std::string hotkey;
        std::string nativeInput;
    };
    // The hotkey word is "supported" with the filter in force, and "permissionRequired" when the
    // filter was refused for permission or neither permission is granted. What remains is
    // "degraded". Native input ignores the filter: in the refused row it stays "supported",
    // because input monitoring is granted.
    const std::vector<Case> cases = {
        {"filter in force", {true, "granted"}, true, false, "supported", "supported"},
        {"observing only", {true, "granted"}, false, false, "degraded", "supported"},
        {"input monitoring alone", {false, "granted"}, false, false, "degraded", "supported"},
        {"filter refused for want of permission",
         {false, "granted"},
         false,
         true,
         "permissionRequired",
         "supported"},
        {"nothing granted",
         {false, "denied"},
         false,
         false,
         "permissionRequired",
         "permissionRequired"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakePermissionProbe permissions;
        permissions.state = c.state;
        const HotkeyEngine hotkeys(c.tapActive, c.filterPermissionRequired);
        // Confirms that the engine reached the state the row names; otherwise the words below
        // would be tested against the wrong input.
        ASSERT_EQ(hotkeys.service.productEventTapActive(), c.tapActive);
        ASSERT_EQ(hotkeys.service.activeFilterPermissionRequired(), c.filterPermissionRequired);
        // Native pen input is on here, so pressure input repeats the native input word.
        const CapabilitySnapshots snapshots(permissions, hotkeys.service, true);
        const Map snapshot = snapshots.permissionSnapshot();
        EXPECT_EQ(snapshots.hotkeyCapability(snapshot), c.hotkey);
        EXPECT_EQ(CapabilitySnapshots::nativeInputCapability(snapshot), c.nativeInput);
        const Map capabilities = snapshots.capabilitySnapshot();
        EXPECT_EQ(capabilities.get("globalHotkey"), Value(c.hotkey));
        EXPECT_EQ(capabilities.get("holdLifecycle"), Value(c.hotkey));
        EXPECT_EQ(capabilities.get("pressureInput"), Value(c.nativeInput));
        // Tells whether a tap is permitted and not whether one is running: the "observing only"
        // row reads "supported" although its filter is not in force.
        EXPECT_EQ(capabilities.get("eventTap"),
                  Value(c.state.accessibilityGranted ? "supported" : "permissionRequired"));
    }
}

TEST(CapabilitySnapshotsTest, CapabilitySnapshotHasItsNineEntriesInOrder) {
    FakePermissionProbe permissions;
    // The filter was not tried, so both hotkey entries read "degraded" although the event tap is
    // permitted.
    const HotkeyEngine hotkeys(false, false);
    // With native pen input off, pressure input is degraded whatever the permissions.
    EXPECT_EQ(CapabilitySnapshots(permissions, hotkeys.service, false).capabilitySnapshot(),
              (Map{{"transparentOverlay", "supported"},
                   {"alwaysOnTop", "supported"},
                   {"clickThrough", "supported"},
                   {"globalHotkey", "degraded"},
                   {"holdLifecycle", "degraded"},
                   {"displayTopology", "supported"},
                   {"eventTap", "supported"},
                   {"pressureInput", "degraded"},
                   {"note",
                    "macOS 1B uses the Vellum NSWindow as the overlay host. Spaces and permission "
                    "behavior must remain documented as product capability state."}}));
}

}  // namespace
}  // namespace corvane::host
