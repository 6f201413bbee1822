#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "host/keys/HotkeyModifiers.h"

namespace corvane::host {

// A key with exactly these modifiers: what the hold key's filter withholds.
struct HoldKeyCombination {
    std::int64_t keyCode = 0;
    HotkeyModifiers modifiers;

    bool operator==(const HoldKeyCombination&) const = default;
};

enum class KeyEventType { keyDown, keyUp, flagsChanged };

// One key event as the window system reports it: a key going down or up, or a modifier key
// changing the modifier state (then `modifiers` is the new state).
struct ObservedKeyEvent {
    KeyEventType type = KeyEventType::keyDown;
    std::int64_t keyCode = 0;
    HotkeyModifiers modifiers;
    // The event's raw flags, passed on to the App as they are.
    std::int64_t modifierFlags = 0;
    // Seconds on the key capture's time base.
    double timestamp = 0;
    bool repeating = false;
};

// What the hotkey service needs of the window system. The program's is X11; tests use a fake.
// Everything is called on the UI thread.
class KeyCapture {
  public:
    virtual ~KeyCapture() = default;

    // Where the reports of the window system go: every key event while keys are watched, and
    // each change of applicationIsActive(). Empty handlers stop them.
    virtual void setHandlers(std::function<void(const ObservedKeyEvent& event)> onKeyEvent,
                             std::function<void()> onActivationChanged) = 0;

    // Seconds on the time base of key event timestamps; never decreases.
    virtual double uptime() = 0;
    // Whether the key with this key code is down on any keyboard of the session right now.
    virtual bool physicalKeyIsDown(std::int64_t keyCode) = 0;
    // Whether this program's window has the keyboard focus.
    virtual bool applicationIsActive() = 0;
    // Whether the session lets this program watch and filter every key.
    virtual bool hasAccessibilityPermission() = 0;

    // Observing every key of the session, withholding none. Idempotent.
    virtual void startKeyMonitors() = 0;
    virtual void removeKeyMonitors() = 0;
    // The filter through which the hold key can be withheld; false when it cannot be had (also
    // when `holdKey` is already withheld by another program).
    virtual bool createEventTap(const std::optional<HoldKeyCombination>& holdKey) = 0;
    virtual void destroyEventTap() = 0;
    // From now on withholds exactly `combination` (a key-down of it, its repeats and its key-up)
    // from other programs, or nothing; false when another program holds it. Only called while the
    // filter exists, and only when the combination changes.
    virtual bool withholdHoldKey(const std::optional<HoldKeyCombination>& combination) = 0;
};

}  // namespace corvane::host
