/*
 * Turns observed key events into event maps for one subscriber: product hotkeys being pressed, and
 * a hold key going down and up. Events arrive from the key capture either through passive monitors
 * or through a filter that can withhold the hold key from other programs; they are checked against
 * time floors, matched to the bindings and sent to the sink. A filter starts as a candidate and
 * becomes the product filter once startProductKeyMonitor succeeds. Changing the source or the
 * subscription starts a new observation period, so older events no longer count. The sink may call
 * back into the service, so state is settled before it is called.
 */
#include "host/keys/MacOSHotkeyService.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "host/keys/LegacyKeyCode.h"

namespace corvane::host {

namespace {

// The action follows this prefix, as in hotkey:undo; the hold key's types are fixed strings.
constexpr std::string_view kHotkeyTypePrefix = "hotkey:";
constexpr std::string_view kHoldDown = "poll:keyDown";
constexpr std::string_view kHoldUp = "poll:keyUp";
constexpr std::string_view kUnmapped = "eventTap:unmapped";

}  // namespace

// Unset fields are left out, so a missing requiresAccessibility differs from false: it means the
// attempt ended before the permission was looked at.
toolkit::Map EventTapStartResult::toMap() const {
    toolkit::Map map{{"started", started}};
    if (requiresAccessibility) {
        map.set("requiresAccessibility", *requiresAccessibility);
    }
    if (note) {
        map.set("note", *note);
    }
    return map;
}

MacOSHotkeyService::MacOSHotkeyService(KeyCapture& capture, std::int64_t firstRegistration)
    : capture_(capture), lastRegistration_(firstRegistration) {
    // Space without modifiers is the hold key from the start and takes firstRegistration as its
    // number, so the next new binding gets firstRegistration + 1.
    holdBinding_ =
        RegisteredMacHotkey{std::string(kHoldKeyAction), kSpaceLegacyKeyCode, kSpaceKeyCode, {},
                            firstRegistration,           capture_.uptime()};
    capture_.setHandlers([this](const ObservedKeyEvent& event) { handleKeyEvent(event); },
                         [this] { applicationActivationChanged(); });
}

MacOSHotkeyService::~MacOSHotkeyService() {
    // The handlers hold a plain pointer to this object, so they must be gone before it is. The
    // capture is kept by reference and has to outlive the service.
    capture_.setHandlers({}, {});
}

// Every public operation ends by bringing what the filter withholds in line with the state it
// left, so the filter never withholds a key that would not start a hold.

bool MacOSHotkeyService::registerGlobalHotkey(std::string_view action, std::int64_t legacyKeyCode,
                                              HotkeyModifiers modifiers) {
    const bool registered = registerBinding(action, legacyKeyCode, modifiers);
    syncWithholding();
    return registered;
}

void MacOSHotkeyService::unregisterGlobalHotkey(std::int64_t legacyKeyCode,
                                                HotkeyModifiers modifiers) {
    // Removal goes by combination and not by action. Two actions may be registered on the same
    // keys, and then both go.
    std::erase_if(registeredHotkeys_, [&](const auto& entry) {
        return entry.second.legacyKeyCode == legacyKeyCode && entry.second.modifiers == modifiers;
    });
    if (holdBinding_ && holdBinding_->legacyKeyCode == legacyKeyCode &&
        holdBinding_->modifiers == modifiers) {
        // The hold ends while its binding still exists, so the key-up carries that binding's key
        // code and registration.
        releaseHold();
        holdBinding_.reset();
    }
    syncWithholding();
}

std::optional<std::int64_t> MacOSHotkeyService::registrationIdentity(
    std::string_view action) const {
    if (action == kHoldKeyAction) {
        if (holdBinding_) {
            return holdBinding_->registration;
        }
        return std::nullopt;
    }
    const auto found = registeredHotkeys_.find(action);
    if (found == registeredHotkeys_.end()) {
        return std::nullopt;
    }
    return found->second.registration;
}

void MacOSHotkeyService::startKeyMonitor() {
    startMonitors();
    syncWithholding();
}

void MacOSHotkeyService::removeKeyMonitors() {
    removeMonitors();
    syncWithholding();
}

bool MacOSHotkeyService::startProductKeyMonitor() {
    const bool started = startProductTap();
    syncWithholding();
    return started;
}

EventTapStartResult MacOSHotkeyService::startEventTapCandidate() {
    EventTapStartResult result = startTapCandidate();
    syncWithholding();
    return result;
}

bool MacOSHotkeyService::stopEventTapCandidate(bool force) {
    const bool stopped = stopTapCandidate(force);
    syncWithholding();
    return stopped;
}

void MacOSHotkeyService::teardown() {
    // With force the stop skips its one way to refuse, so the monitors are removed in every case.
    // It also ends the subscription and drops the sink.
    if (stopTapCandidate(true)) {
        removeMonitors();
        releaseHold();
    }
    syncWithholding();
}

bool MacOSHotkeyService::handleKeyEvent(const ObservedKeyEvent& event) {
    // One path per event: while a filter exists it alone sees the keys, so a key-down never
    // reaches the state machine twice (once as observed, once as filtered).
    bool withhold = false;
    if (eventTapActive_) {
        // A press may be consumed only if the capture is withholding exactly this combination at
        // the moment; otherwise the key is not being kept from other programs.
        const bool canConsume = productEventTapActive_ && withheld_ &&
                                withheld_->keyCode == event.keyCode &&
                                withheld_->modifiers == event.modifiers;
        withhold = sendMappedKeyEvent(event, canConsume, Source::eventTap);
    } else if (monitorsActive_) {
        sendMappedKeyEvent(event, false, Source::monitors);
    }
    syncWithholding();
    return withhold;
}

void MacOSHotkeyService::releaseHoldIfNeeded() {
    releaseHold();
    syncWithholding();
}

void MacOSHotkeyService::applicationActivationChanged() {
    // Focus is one of the conditions in holdKeyToWithhold: nothing is withheld while this
    // program's own window is active, so each change has to be weighed again.
    syncWithholding();
}

bool MacOSHotkeyService::listenKeys(std::int64_t subscription, KeyEventSink sink) {
    if (subscription <= 0) {
        return false;
    }
    // Listening again under the current number succeeds but keeps the earlier sink; the one passed
    // now is ignored.
    if (keySubscription_ == subscription) {
        return true;
    }
    // The old subscriber gets its key-up first, under its own number. Its sink may listen or
    // cancel from within that call; the subscription it leaves then wins, and this request is
    // refused.
    const auto before = keySubscription_;
    releaseHold();
    if (keySubscription_ != before) {
        syncWithholding();
        return false;
    }
    keySubscription_ = subscription;
    releaseHold();
    keyEventSink_ = std::move(sink);
    // Presses from before this moment must not reach the new subscriber, and a hold key that is
    // already down has to be released before it can start a hold.
    beginKeyObservation();
    syncWithholding();
    return true;
}

bool MacOSHotkeyService::cancelKeys(std::int64_t subscription) {
    if (subscription <= 0) {
        return false;
    }
    // A number that is not current counts as already cancelled.
    if (keySubscription_ != subscription) {
        return true;
    }
    releaseHold();
    // The sink may have changed the subscription while taking the key-up. What is current now
    // belongs to another request and is left alone.
    if (keySubscription_ != subscription) {
        syncWithholding();
        return true;
    }
    keySubscription_.reset();
    releaseHold();
    keyEventSink_ = nullptr;
    beginKeyObservation();
    syncWithholding();
    return true;
}

std::vector<std::string> MacOSHotkeyService::registeredProductActions() const {
    std::vector<std::string> actions;
    actions.reserve(registeredHotkeys_.size());
    for (const auto& entry : registeredHotkeys_) {
        actions.push_back(entry.first);
    }
    return actions;
}

bool MacOSHotkeyService::registerBinding(std::string_view action, std::int64_t legacyKeyCode,
                                         HotkeyModifiers modifiers) {
    const auto macKeyCode = macOSKeyCodeForLegacyKeyCode(legacyKeyCode);
    if (!macKeyCode) {
        return false;
    }
    if (action == kHoldKeyAction) {
        // Registering the same binding again keeps its number and its start time, and does not
        // disturb a hold in progress.
        const bool unchanged = holdBinding_ && holdBinding_->legacyKeyCode == legacyKeyCode &&
                               holdBinding_->modifiers == modifiers;
        if (!unchanged) {
            const auto registration = nextRegistration();
            if (!registration) {
                return false;
            }
            // The hold in progress ends under the binding that started it.
            releaseHold();
            holdBinding_ =
                RegisteredMacHotkey{std::string(action), legacyKeyCode, *macKeyCode,
                                    modifiers,           *registration, capture_.uptime()};
            // The tracked state belonged to the previous key, so it is read afresh for the new
            // one. If that key is already down, its next key-down is not a new press and starts no
            // hold.
            holdPrimaryDown_ = capture_.physicalKeyIsDown(*macKeyCode);
            holdPrimaryEventAt_ = capture_.uptime();
        }
    } else if (!isProductHotkeyAction(action)) {
        return false;
    } else {
        const auto existing = registeredHotkeys_.find(action);
        const bool unchanged = existing != registeredHotkeys_.end() &&
                               existing->second.legacyKeyCode == legacyKeyCode &&
                               existing->second.modifiers == modifiers;
        if (!unchanged) {
            const auto registration = nextRegistration();
            if (!registration) {
                return false;
            }
            // A changed hotkey replaces the old entry under the same action with a new number,
            // which lets the receiver tell its events from those of the earlier binding.
            registeredHotkeys_.insert_or_assign(
                std::string(action),
                RegisteredMacHotkey{std::string(action), legacyKeyCode, *macKeyCode, modifiers,
                                    *registration, capture_.uptime()});
        }
    }
    // A candidate filter does not count as observing for hotkeys; startMonitors stops it before
    // the monitors start.
    if (!productEventTapActive_ && !monitorsActive_) {
        startMonitors();
    }
    return true;
}

std::optional<std::int64_t> MacOSHotkeyService::nextRegistration() {
    // Numbers are never reused: once they run out every new or changed binding is refused.
    if (lastRegistration_ == std::numeric_limits<std::int64_t>::max()) {
        return std::nullopt;
    }
    return ++lastRegistration_;
}

void MacOSHotkeyService::startMonitors() {
    // The filter has to go first, because handleKeyEvent ignores the monitors while one exists. If
    // a withheld key is still down, the filter stays and nothing is changed.
    if (!stopTapCandidate(false)) {
        return;
    }
    removeMonitors();
    releaseHold();
    capture_.startKeyMonitors();
    monitorsActive_ = true;
    beginKeyObservation();
}

void MacOSHotkeyService::removeMonitors() {
    if (monitorsActive_) {
        capture_.removeKeyMonitors();
        monitorsActive_ = false;
    }
}

bool MacOSHotkeyService::startProductTap() {
    if (productEventTapActive_) {
        return true;
    }
    // The monitors run before the filter is tried and are removed only after it has started, so a
    // failed attempt leaves the keys observed.
    if (!monitorsActive_) {
        startMonitors();
    }
    const EventTapStartResult result = startTapCandidate();
    activeFilterPermissionRequired_ = result.requiresAccessibility.value_or(false);
    if (!result.started) {
        return false;
    }
    removeMonitors();
    // This flag makes the candidate the product filter: from here on the hold key may be withheld,
    // and unmatched keys are no longer reported.
    productEventTapActive_ = true;
    beginKeyObservation();
    return true;
}

EventTapStartResult MacOSHotkeyService::startTapCandidate() {
    if (productEventTapActive_) {
        return {true, std::nullopt, std::nullopt};
    }
    if (!stopTapCandidate(false)) {
        return {false, std::nullopt, std::nullopt};
    }
    if (!capture_.hasAccessibilityPermission()) {
        return {false, true,
                "Accessibility permission is required to filter temporary annotation keys."};
    }
    std::optional<HoldKeyCombination> holdKey;
    // The combination is offered at creation so that a conflict with another program shows up
    // here. Nothing is withheld yet; that begins with syncWithholding, and only for a product
    // filter.
    if (holdBinding_) {
        holdKey = HoldKeyCombination{holdBinding_->macKeyCode, holdBinding_->modifiers};
    }
    if (!capture_.createEventTap(holdKey)) {
        return {false, false, "CGEvent tap could not be created."};
    }
    eventTapActive_ = true;
    return {true, false, "CGEvent tap is ready for selective temporary annotation key filtering."};
}

bool MacOSHotkeyService::stopTapCandidate(bool force) {
    if (!force) {
        // A key whose release never arrived (a lost event, a grab that ended elsewhere) would
        // otherwise refuse every stop until it is pressed again.
        std::erase_if(consumedHoldKeys_, [this](const auto& entry) {
            return !capture_.physicalKeyIsDown(entry.first);
        });
        // Other programs never saw this key go down, so the filter must stay until its repeats and
        // its key-up have been withheld too.
        if (!consumedHoldKeys_.empty()) {
            return false;
        }
    }
    // The hold ends while the subscription and the sink are still in place, so the subscriber gets
    // its key-up even on a forced stop.
    releaseHold();
    productEventTapActive_ = false;
    if (eventTapActive_) {
        capture_.destroyEventTap();
        eventTapActive_ = false;
        withheld_.reset();
    }
    if (force) {
        consumedHoldKeys_.clear();
        holdPrimaryDown_ = false;
        keySubscription_.reset();
        releaseHold();
        keyEventSink_ = nullptr;
        beginKeyObservation();
    }
    return true;
}

// Ends a hold without a key event, which is why the modifier flags sent are 0. The state is
// cleared before sending, so a sink that calls back finds no hold and the key-up goes out once.
// The key stays in consumedHoldKeys_, so its remaining repeats and its real key-up are still
// withheld. Returns whether there was a hold to end.
bool MacOSHotkeyService::releaseHold() {
    if (!spaceDown_) {
        return false;
    }
    spaceDown_ = false;
    holdStartedAt_ = 0;
    send(std::string(kHoldUp), holdCode(), 0, holdBinding_ ? holdBinding_->registration : 0);
    return true;
}

// Opens a new observation period: the floor for all bindings moves to now, and the physical state
// of the hold key is read anew. A key held across the change is recorded as down, so its next
// key-down does not look like a fresh press.
void MacOSHotkeyService::beginKeyObservation() {
    holdPrimaryDown_ = capture_.physicalKeyIsDown(holdCode());
    keyObservationAfter_ = capture_.uptime();
    holdPrimaryEventAt_ = keyObservationAfter_;
}

bool MacOSHotkeyService::sendMappedKeyEvent(const ObservedKeyEvent& event, bool canConsume,
                                            Source source) {
    // 1. Only real times: a zero or broken stamp would slip under every floor.
    if (!std::isfinite(event.timestamp) || event.timestamp <= 0) {
        return false;
    }
    // 2. A modifier change ends a hold whose binding no longer matches.
    if (event.type == KeyEventType::flagsChanged) {
        // A delayed change from before the press must not end the hold, hence both time tests.
        // With plain Space as the hold key, pressing Shift during the hold ends it here.
        if (spaceDown_ && holdBinding_ && event.timestamp > floorOf(*holdBinding_) &&
            event.timestamp >= holdStartedAt_ && event.modifiers != holdBinding_->modifiers) {
            releaseHold();
        }
        return false;
    }
    // 3. Events older than a withheld key-down of the same key are stale.
    const auto consumed = consumedHoldKeys_.find(event.keyCode);
    // With a key withheld at 5.0, an event stamped 4.9 is dropped, while one stamped exactly 5.0
    // is handled.
    if (consumed != consumedHoldKeys_.end() && consumed->second > event.timestamp) {
        return false;
    }
    const bool withheld = consumed != consumedHoldKeys_.end();
    // 4. Track the hold key's physical state.
    const bool current = isCurrentForHoldKey(event);
    // Keeps the state from before this event, since step 9 starts a hold only on a change from up
    // to down.
    bool wasDown = false;
    if (current) {
        wasDown = holdPrimaryDown_;
        holdPrimaryDown_ = event.type == KeyEventType::keyDown;
        holdPrimaryEventAt_ = event.timestamp;
    }
    // 5. Key-up: ends the hold; a withheld key-down has its key-up withheld too.
    if (event.type == KeyEventType::keyUp) {
        // The entry can go now because withheld was read before; the key-up itself is still
        // reported as withheld.
        consumedHoldKeys_.erase(event.keyCode);
        // If a modifier change or releaseHold has already ended the hold, spaceDown_ is false and
        // no second key-up is sent.
        if (current && spaceDown_ && event.timestamp >= holdStartedAt_) {
            spaceDown_ = false;
            holdStartedAt_ = 0;
            send(std::string(kHoldUp), event.keyCode, event.modifierFlags,
                 holdBinding_ ? holdBinding_->registration : 0);
        }
        return withheld;
    }
    // 6. Repeats of a withheld key stay withheld.
    if (withheld) {
        // The stamp moves along with the repeats, so the staleness test in step 3 measures against
        // the latest one.
        consumedHoldKeys_[event.keyCode] = event.timestamp;
        return true;
    }
    // 7.
    if (event.repeating) {
        return false;
    }
    // 8. Product hotkeys are reported and never withheld.
    for (const auto& [action, binding] : registeredHotkeys_) {
        // The first match ends the search, and it comes before the hold key: if a product hotkey
        // has the same combination, the hotkey is reported and no hold starts.
        if (binding.macKeyCode == event.keyCode && binding.modifiers == event.modifiers &&
            floorOf(binding) < event.timestamp) {
            send(std::string(kHotkeyTypePrefix) + action, binding.legacyKeyCode,
                 event.modifierFlags, binding.registration);
            return false;
        }
    }
    // 9. The hold key going down.
    if (holdBinding_ && current) {
        if (wasDown || spaceDown_ || !keyEventSink_ || event.keyCode != holdBinding_->macKeyCode ||
            event.modifiers != holdBinding_->modifiers) {
            return false;
        }
        // While this program's window is active, the hold starts and the key also goes on to that
        // window. Otherwise the press has to be withheld; if it cannot be, as with the monitors,
        // no hold starts, because another program receives the key.
        const bool consume = !capture_.applicationIsActive();
        if (consume && !canConsume) {
            return false;
        }
        // Set before sending, so a sink that calls back in sees the hold as started and can end
        // it.
        spaceDown_ = true;
        holdStartedAt_ = event.timestamp;
        if (consume) {
            consumedHoldKeys_[event.keyCode] = event.timestamp;
        }
        send(std::string(kHoldDown), holdBinding_->macKeyCode, event.modifierFlags,
             holdBinding_->registration);
        return consume;
    }
    // 10. What a bare filter sees and nothing matched.
    if (source == Source::eventTap && !productEventTapActive_) {
        send(std::string(kUnmapped), event.keyCode, event.modifierFlags, 0);
    }
    return false;
}

void MacOSHotkeyService::send(std::string type, std::int64_t keyCode, std::int64_t modifierFlags,
                              std::int64_t registration) {
    if (keyEventSink_) {
        // Subscriptions are positive, so 0 can only mean that none is set.
        keyEventSink_(toolkit::Map{{"type", std::move(type)},
                                   {"keyCode", keyCode},
                                   {"modifierFlags", modifierFlags},
                                   {"subscription", keySubscription_.value_or(0)},
                                   {"registration", registration}});
    }
}

// Falls back to Space so that the physical state can be tracked even without a binding.
std::int64_t MacOSHotkeyService::holdCode() const {
    return holdBinding_ ? holdBinding_->macKeyCode : kSpaceKeyCode;
}

// Callers accept only times strictly above this floor. With a binding made at 12.0 and observation
// begun at 10.0, events at 11.5 and 12.0 are ignored and one at 12.1 counts.
double MacOSHotkeyService::floorOf(const RegisteredMacHotkey& binding) const {
    return std::max(binding.acceptedAfter, keyObservationAfter_);
}

double MacOSHotkeyService::holdFloor() const {
    return holdBinding_ ? floorOf(*holdBinding_) : std::max(0.0, keyObservationAfter_);
}

bool MacOSHotkeyService::isCurrentForHoldKey(const ObservedKeyEvent& event) const {
    // Events may share the stamp of the last tracked one but not precede it, so a late event
    // cannot turn the tracked state back.
    return event.keyCode == holdCode() && event.timestamp >= holdPrimaryEventAt_ &&
           event.timestamp > holdFloor();
}

std::optional<HoldKeyCombination> MacOSHotkeyService::holdKeyToWithhold() const {
    // Exactly when a press of the hold key would start a hold that is to be withheld.
    if (!productEventTapActive_ || !holdBinding_ || !keyEventSink_ || spaceDown_ ||
        holdPrimaryDown_ || capture_.applicationIsActive()) {
        return std::nullopt;
    }
    return HoldKeyCombination{holdBinding_->macKeyCode, holdBinding_->modifiers};
}

void MacOSHotkeyService::syncWithholding() {
    if (!eventTapActive_) {
        return;
    }
    const auto wanted = holdKeyToWithhold();
    // Calls the capture only on a real change, as withholdHoldKey requires; most key events end
    // here or above.
    if (wanted == withheld_) {
        return;
    }
    if (capture_.withholdHoldKey(wanted)) {
        withheld_ = wanted;
        return;
    }
    // Another program holds the combination: the filter is of no use, so the key monitors take
    // over and the capability reports the filter unavailable.
    withheld_.reset();
    releaseHold();
    productEventTapActive_ = false;
    capture_.destroyEventTap();
    eventTapActive_ = false;
    capture_.startKeyMonitors();
    monitorsActive_ = true;
    // Sets a new floor, so events from the filter's time are not matched again when the monitors
    // report them.
    beginKeyObservation();
}

}  // namespace corvane::host
