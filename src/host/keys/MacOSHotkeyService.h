#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys/HotkeyModifiers.h"
#include "host/keys/KeyCapture.h"
#include "toolkit/messaging/Value.h"

namespace corvane::host {

// One accepted binding. `acceptedAfter` is on the key capture's time base: key events stamped at
// or before it are not matched against the binding.
struct RegisteredMacHotkey {
    std::string action;
    std::int64_t legacyKeyCode = 0;
    std::int64_t macKeyCode = 0;
    HotkeyModifiers modifiers;
    std::int64_t registration = 0;
    double acceptedAfter = 0;
};

// The answer of startEventTapCandidate; `requiresAccessibility` and `note` are absent only when
// the filter could not even be replaced because a withheld key is still down.
struct EventTapStartResult {
    bool started = false;
    std::optional<bool> requiresAccessibility;
    std::optional<std::string> note;

    bool operator==(const EventTapStartResult&) const = default;
    // "started", then "requiresAccessibility" and "note" when present.
    toolkit::Map toMap() const;
};

// Receives one key-event map per key event, in the order the events were made: "type",
// "keyCode", "modifierFlags", "subscription" (0 without one), "registration" (0 when no binding
// matched).
using KeyEventSink = std::function<void(const toolkit::Map& keyEvent)>;

// The global hotkeys and the hold key: keeps the App's bindings, watches every key of the session
// through the key capture (key monitors, or the filter that can withhold the hold key) and reports
// hotkeys and holds to the subscribed sink. A key event is decided from its own state alone,
// without waiting on anything. UI thread only.
class MacOSHotkeyService {
  public:
    // Starts with the built-in hold binding (Space, no modifiers) as registration
    // `firstRegistration`; later registrations count on from it. Takes the capture's reports
    // until it goes; the capture must outlive it.
    explicit MacOSHotkeyService(KeyCapture& capture, std::int64_t firstRegistration = 1);
    ~MacOSHotkeyService();
    MacOSHotkeyService(const MacOSHotkeyService&) = delete;
    MacOSHotkeyService& operator=(const MacOSHotkeyService&) = delete;

    // Binds `action` (a product action or the hold key's) to the key with the legacy code and
    // exactly these modifiers; false for a key or action that cannot be bound, and once the
    // registration numbers are used up. Binding the same key again keeps the registration.
    bool registerGlobalHotkey(std::string_view action, std::int64_t legacyKeyCode,
                              HotkeyModifiers modifiers);
    // Removes every binding, the hold key's included, of that key with exactly these modifiers.
    void unregisterGlobalHotkey(std::int64_t legacyKeyCode, HotkeyModifiers modifiers);
    std::optional<std::int64_t> registrationIdentity(std::string_view action) const;

    // Watches keys without withholding any; does nothing while a withheld key is down.
    void startKeyMonitor();
    void removeKeyMonitors();
    // Puts the filter that withholds the hold key in force; false leaves the key monitors.
    bool startProductKeyMonitor();
    EventTapStartResult startEventTapCandidate();
    // Removes the filter; without `force` refuses (false) while a withheld key is down. A forced
    // stop also ends the subscription.
    bool stopEventTapCandidate(bool force);
    // The window going away: a forced stop, then no key monitors and no hold.
    void teardown();

    // Every key event of the session, once; the answer tells whether it is withheld.
    bool handleKeyEvent(const ObservedKeyEvent& event);
    // Ends a hold in progress with "poll:keyUp".
    void releaseHoldIfNeeded();
    // The program gained or lost the keyboard focus: the hold key is withheld only without it.
    void applicationActivationChanged();

    // Makes `subscription` the one that receives events through `sink` (a hold of the earlier
    // one ends first, reported to it); false for a number that is not positive.
    bool listenKeys(std::int64_t subscription, KeyEventSink sink);
    // Ends `subscription` when it is the one in force; false for a number that is not positive.
    bool cancelKeys(std::int64_t subscription);

    bool productEventTapActive() const { return productEventTapActive_; }
    bool activeFilterPermissionRequired() const { return activeFilterPermissionRequired_; }
    bool hasHoldBinding() const { return holdBinding_.has_value(); }
    // The product actions that have a binding, in name order.
    std::vector<std::string> registeredProductActions() const;
    bool isHolding() const { return spaceDown_; }
    std::optional<std::int64_t> keySubscription() const { return keySubscription_; }

  private:
    // Whether an event came through the key monitors or through the filter.
    enum class Source { monitors, eventTap };

    bool registerBinding(std::string_view action, std::int64_t legacyKeyCode,
                         HotkeyModifiers modifiers);
    void startMonitors();
    void removeMonitors();
    bool startProductTap();
    EventTapStartResult startTapCandidate();
    bool stopTapCandidate(bool force);
    bool releaseHold();
    void beginKeyObservation();
    bool sendMappedKeyEvent(const ObservedKeyEvent& event, bool canConsume, Source source);
    void send(std::string type, std::int64_t keyCode, std::int64_t modifierFlags,
              std::int64_t registration);
    std::optional<std::int64_t> nextRegistration();

    std::int64_t holdCode() const;
    double floorOf(const RegisteredMacHotkey& binding) const;
    double holdFloor() const;
    bool isCurrentForHoldKey(const ObservedKeyEvent& event) const;
    std::optional<HoldKeyCombination> holdKeyToWithhold() const;
    void syncWithholding();

    KeyCapture& capture_;
    KeyEventSink keyEventSink_;
    bool monitorsActive_ = false;
    bool eventTapActive_ = false;
    bool productEventTapActive_ = false;
    bool activeFilterPermissionRequired_ = false;
    bool spaceDown_ = false;
    bool holdPrimaryDown_ = false;
    std::map<std::int64_t, double> consumedHoldKeys_;
    double keyObservationAfter_ = 0;
    double holdPrimaryEventAt_ = 0;
    double holdStartedAt_ = 0;
    std::optional<std::int64_t> keySubscription_;
    std::int64_t lastRegistration_;
    std::optional<RegisteredMacHotkey> holdBinding_;
    std::map<std::string, RegisteredMacHotkey, std::less<>> registeredHotkeys_;
    // What the filter withholds right now.
    std::optional<HoldKeyCombination> withheld_;
};

}  // namespace corvane::host
