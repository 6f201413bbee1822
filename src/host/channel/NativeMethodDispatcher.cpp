/*
 * Carries each method call from the App to the main window and its services and sends the reply.
 * handle() wraps the arguments, finds the row with the called name and runs it; the row reads its
 * arguments, changes the window, the ink target or the hotkey service, and answers, often with the
 * state read after the change. A refusal travels as a successful channel reply holding a failure
 * envelope, so the App must look at "ok". handle() sends nothing once a row has run, so a row must
 * see to an answer on every path.
 */
#include "host/channel/NativeMethodDispatcher.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "host/channel/ChannelArguments.h"
#include "host/channel/HostReplies.h"
#include "host/keys/LegacyKeyCode.h"
#include "host/keys/MacOSHotkeyService.h"
#include "host/window/MainVellumWindow.h"

namespace corvane::host {

// The rows in the order the method name is compared.
const NativeMethodDispatcher::Entry NativeMethodDispatcher::kTable[] = {
    {"configureOverlay", &NativeMethodDispatcher::configureOverlay},
    {"showOverlay", &NativeMethodDispatcher::showOverlay},
    {"hideOverlay", &NativeMethodDispatcher::hideOverlay},
    {"setBorderless", &NativeMethodDispatcher::setBorderless},
    {"setAlwaysOnTop", &NativeMethodDispatcher::setAlwaysOnTop},
    {"setTransparent", &NativeMethodDispatcher::setTransparent},
    {"setClickThrough", &NativeMethodDispatcher::setClickThrough},
    {"setInteractiveRegions", &NativeMethodDispatcher::setInteractiveRegions},
    {"requestTextInputFocus", &NativeMethodDispatcher::requestTextInputFocus},
    {"setOverlayBounds", &NativeMethodDispatcher::setOverlayBounds},
    {"currentWindowState", &NativeMethodDispatcher::currentWindowState},
    {"initializeNativeInkRenderTarget", &NativeMethodDispatcher::initializeNativeInk},
    {"resizeNativeInkRenderTarget", &NativeMethodDispatcher::resizeNativeInk},
    {"setNativeInkRenderTargetVisible", &NativeMethodDispatcher::setNativeInkVisible},
    {"submitNativeInkFrame", &NativeMethodDispatcher::submitNativeInkFrame},
    {"submitNativeInkCommands", &NativeMethodDispatcher::submitNativeInkCommands},
    {"clearNativeInkRenderTarget", &NativeMethodDispatcher::clearNativeInk},
    {"disposeNativeInkRenderTarget", &NativeMethodDispatcher::disposeNativeInk},
    {"currentNativeInkRenderTargetState", &NativeMethodDispatcher::currentNativeInkState},
    {"startGlobalHotkeyMonitor", &NativeMethodDispatcher::startGlobalHotkeyMonitor},
    {"registerGlobalHotkey", &NativeMethodDispatcher::registerGlobalHotkey},
    {"unregisterGlobalHotkey", &NativeMethodDispatcher::unregisterGlobalHotkey},
    {"stopGlobalHotkeyMonitor", &NativeMethodDispatcher::stopGlobalHotkeyMonitor},
    {"startEventTapCandidate", &NativeMethodDispatcher::startEventTapCandidate},
    {"stopEventTapCandidate", &NativeMethodDispatcher::stopEventTapCandidate},
    {"getCapabilities", &NativeMethodDispatcher::getCapabilities},
    {"getPermissionSnapshot", &NativeMethodDispatcher::getPermissionSnapshot},
    {"requestAccessibilityPermission", &NativeMethodDispatcher::requestAccessibilityPermission},
    {"getDisplayTopology", &NativeMethodDispatcher::getDisplayTopology},
    {"getVirtualDesktopBounds", &NativeMethodDispatcher::getVirtualDesktopBounds},
    {"getRecordingCapabilities", &NativeMethodDispatcher::recording},
    {"getRecordingPermissionState", &NativeMethodDispatcher::recording},
    {"currentRecordingStatus", &NativeMethodDispatcher::recording},
    {"getRecordingAvailableBytes", &NativeMethodDispatcher::recording},
    {"startRecording", &NativeMethodDispatcher::recording},
    {"stopRecording", &NativeMethodDispatcher::recording},
    {"pauseRecording", &NativeMethodDispatcher::recording},
    {"resumeRecording", &NativeMethodDispatcher::recording},
};

namespace {

using Reply = toolkit::PendingReply;

// Wraps `value` in the success envelope. Rows whose answer depends on a permission or on the event
// tap can pass their own word instead of "supported".
void answer(const Reply& reply, toolkit::Value value,
            std::string_view capability = capability::kSupported) {
    reply.success(successResult(std::move(value), capability));
}

// The refusal of a hotkey method that would stop watching keys while a withheld key is down.
void answerKeyStillHeld(const Reply& reply, std::string_view method, const char* message) {
    // The channel call itself succeeds and the refusal sits inside the envelope. It is marked
    // recoverable because letting go of the key removes its cause.
    reply.success(failureResult(HostFailure{"hotkey", std::string(method), "temporarilyUnavailable",
                                            std::string(capability::kDegraded), true, message}));
}

// A snapshot entry that is a text, else "unknown".
toolkit::Value textOr(const toolkit::Map& map, std::string_view key) {
    const std::string* text = map.get(key).asString();
    return text != nullptr ? toolkit::Value(*text) : toolkit::Value("unknown");
}

}  // namespace

void NativeMethodDispatcher::handle(const toolkit::MethodCall& call, toolkit::PendingReply reply) {
    // This is a view of the call's arguments and ends with handle(). A row that answers later may
    // keep a copy of the reply, but not the arguments.
    const ChannelArguments arguments(call.arguments);
    for (const Entry& entry : kTable) {
        // The match is exact, letter case included. The row is given the table's own name, which
        // lives as long as the table.
        if (entry.method == call.method) {
            (this->*entry.row)(arguments, entry.method, reply);
            return;
        }
    }
    // An unknown name gets the channel's own not-implemented answer, not a failure envelope.
    reply.notImplemented();
}

// The state is read at the moment of answering, so a row calls this after its last change.
void NativeMethodDispatcher::answerWindowState(const Reply& reply) const {
    answer(reply, window_->windowState());
}

void NativeMethodDispatcher::answerNativeInkState(const Reply& reply) const {
    answer(reply, window_->nativeInkState());
}

// Switching off only lowers the level: the space behavior set earlier is not taken back and the
// window is not reordered.
void NativeMethodDispatcher::bringForwardWhenOnTop(bool onTop) const {
    window_->setLevel(onTop ? MainVellumWindow::kOverlayLevel : MainVellumWindow::kNormalLevel);
    if (onTop) {
        window_->applySpaceBehavior();
        // Ordering a hidden window to the front would show it, so it only gets the new level and
        // space behavior.
        if (window_->isVisible()) {
            window_->orderFrontRegardless();
        }
    }
}

// Missing arguments read as true, so an empty call gives a visible, borderless, transparent window
// on top. Visibility is settled first because bringForwardWhenOnTop() looks at it: with "visible"
// false and "alwaysOnTop" true, the level rises but the window stays hidden.
void NativeMethodDispatcher::configureOverlay(const ChannelArguments& arguments, std::string_view,
                                              const Reply& reply) {
    if (arguments.boolean("visible", true)) {
        window_->orderFrontRegardless();
    } else {
        window_->orderOut();
    }
    window_->setBorderless(arguments.boolean("borderless", true));
    window_->setTransparent(arguments.boolean("transparent", true));
    bringForwardWhenOnTop(arguments.boolean("alwaysOnTop", true));
    // The helper above skips this step when "alwaysOnTop" is false, and the overlay needs it in
    // both cases.
    window_->applySpaceBehavior();
    answerWindowState(reply);
}

void NativeMethodDispatcher::showOverlay(const ChannelArguments&, std::string_view,
                                         const Reply& reply) {
    window_->orderFrontRegardless();
    answerWindowState(reply);
}

void NativeMethodDispatcher::hideOverlay(const ChannelArguments&, std::string_view,
                                         const Reply& reply) {
    window_->orderOut();
    answerWindowState(reply);
}

// A missing "enabled" reads as false in the single setters, whereas configureOverlay() takes its
// missing flags as true.
void NativeMethodDispatcher::setBorderless(const ChannelArguments& arguments, std::string_view,
                                           const Reply& reply) {
    window_->setBorderless(arguments.boolean("enabled", false));
    answerWindowState(reply);
}

void NativeMethodDispatcher::setAlwaysOnTop(const ChannelArguments& arguments, std::string_view,
                                            const Reply& reply) {
    bringForwardWhenOnTop(arguments.boolean("enabled", false));
    answerWindowState(reply);
}

void NativeMethodDispatcher::setTransparent(const ChannelArguments& arguments, std::string_view,
                                            const Reply& reply) {
    window_->setTransparent(arguments.boolean("enabled", false));
    answerWindowState(reply);
}

void NativeMethodDispatcher::setClickThrough(const ChannelArguments& arguments, std::string_view,
                                             const Reply& reply) {
    window_->setPointerMode(arguments.boolean("enabled", false));
    answerWindowState(reply);
}

// The answer is true whatever was passed. A list with one entry that is not a map reaches the
// window as no regions at all, and regions dropped as empty are not reported.
void NativeMethodDispatcher::setInteractiveRegions(const ChannelArguments& arguments,
                                                   std::string_view, const Reply& reply) {
    window_->setInteractiveRegions(arguments.interactiveRegions());
    answer(reply, true);
}

void NativeMethodDispatcher::requestTextInputFocus(const ChannelArguments&, std::string_view,
                                                   const Reply& reply) {
    // The callback holds its own copy of the reply, since the window may call it after this row
    // has returned and the reference is gone.
    window_->requestTextInputFocus([reply](bool focused) { answer(reply, focused); });
}

void NativeMethodDispatcher::setOverlayBounds(const ChannelArguments& arguments, std::string_view,
                                              const Reply& reply) {
    // Only the top-level numbers are read here, not a "bounds" map, and there is no lower limit: a
    // width of 0 is passed on as 0, where bounds() would give 1.
    window_->setFrameFromChannel({arguments.number("x", 0), arguments.number("y", 0),
                                  arguments.number("width", 1), arguments.number("height", 1)});
    answerWindowState(reply);
}

void NativeMethodDispatcher::currentWindowState(const ChannelArguments&, std::string_view,
                                                const Reply& reply) {
    answerWindowState(reply);
}

// Makes the window a transparent overlay on top before the ink target is set up. Window and target
// get the same rectangle, which is at least 1 by 1, and the content view is handed over only after
// the window has its new frame.
void NativeMethodDispatcher::initializeNativeInk(const ChannelArguments& arguments,
                                                 std::string_view, const Reply& reply) {
    const Rect bounds = arguments.bounds();
    window_->setFrameFromChannel(bounds);
    window_->setTransparent(true);
    bringForwardWhenOnTop(true);
    window_->applySpaceBehavior();
    // A missing or blank display name becomes "unknown", and a missing scale becomes 1.
    window_->nativeInkRenderTarget().initialize(arguments.text("displayId", "unknown"), bounds,
                                                arguments.number("dpiScale", 1),
                                                window_->contentView());
    answerNativeInkState(reply);
}

// The window takes its new frame first, so the target is resized against a content view whose
// window already has that frame. Transparency, level and space behavior stay as initialization
// left them.
void NativeMethodDispatcher::resizeNativeInk(const ChannelArguments& arguments, std::string_view,
                                             const Reply& reply) {
    const Rect bounds = arguments.bounds();
    window_->setFrameFromChannel(bounds);
    window_->nativeInkRenderTarget().resize(bounds, arguments.number("dpiScale", 1),
                                            window_->contentView());
    answerNativeInkState(reply);
}

// The window and the ink target are switched together, so hiding the ink takes the whole window
// off the screen. A missing "visible" means show.
void NativeMethodDispatcher::setNativeInkVisible(const ChannelArguments& arguments,
                                                 std::string_view, const Reply& reply) {
    const bool visible = arguments.boolean("visible", true);
    if (visible) {
        window_->orderFrontRegardless();
    } else {
        window_->orderOut();
    }
    window_->nativeInkRenderTarget().setVisible(visible);
    answerNativeInkState(reply);
}

void NativeMethodDispatcher::submitNativeInkFrame(const ChannelArguments& arguments,
                                                  std::string_view method, const Reply& reply) {
    // The arguments are read inside the lambda, so an exception thrown while reading them is
    // caught by submitNativeInk() as well. Capturing by reference works because the lambda runs
    // before this row returns.
    submitNativeInk(method, reply, "macOS native ink failed to parse submitted frame.", [&] {
        // A missing sequence reads as 0. One command that is not a map empties the whole list, so
        // the readable ones are not submitted alone.
        return window_->nativeInkRenderTarget().submitFrame(arguments.integer("sequence", 0),
                                                            arguments.commandPayloads());
    });
}

// Takes the same path as a frame, but passes no sequence number to the target.
void NativeMethodDispatcher::submitNativeInkCommands(const ChannelArguments& arguments,
                                                     std::string_view method, const Reply& reply) {
    submitNativeInk(method, reply, "macOS native ink failed to parse submitted commands.", [&] {
        return window_->nativeInkRenderTarget().submitCommands(arguments.commandPayloads());
    });
}

// Runs one submission and turns its outcome into a single reply. An empty result from `submit`
// means it was accepted and answers with the ink state. An error it returns and an exception it
// throws both end in the refusal at the bottom, but only the exception uses `unreadableMessage`.
void NativeMethodDispatcher::submitNativeInk(
    std::string_view method, const Reply& reply, const char* unreadableMessage,
    const std::function<std::optional<NativeInkRenderTargetError>()>& submit) {
    std::optional<NativeInkRenderTargetError> refusal;
    try {
        refusal = submit();
    } catch (const std::exception&) {
        // Whatever else went wrong, the frame could not be read.
        refusal = NativeInkRenderTargetError::invalidConfig(unreadableMessage);
    }
    if (!refusal) {
        answerNativeInkState(reply);
        return;
    }
    // The target records the refusal before the App hears of it, so a state call made in response
    // to the reply comes after the record.
    window_->nativeInkRenderTarget().recordSubmitFailure(*refusal);
    reply.success(failureResult(NativeInkRenderTargetOwner::submitFailure(*refusal, method)));
}

void NativeMethodDispatcher::clearNativeInk(const ChannelArguments&, std::string_view,
                                            const Reply& reply) {
    window_->nativeInkRenderTarget().clear();
    answerNativeInkState(reply);
}

// Disposes the ink target without setting back the frame, level or transparency that
// initialization gave the window. The state is read afterwards, so the nativeInkState() call must
// still work on a disposed target.
void NativeMethodDispatcher::disposeNativeInk(const ChannelArguments&, std::string_view,
                                              const Reply& reply) {
    window_->nativeInkRenderTarget().dispose();
    answerNativeInkState(reply);
}

void NativeMethodDispatcher::currentNativeInkState(const ChannelArguments&, std::string_view,
                                                   const Reply& reply) {
    answerNativeInkState(reply);
}

void NativeMethodDispatcher::startGlobalHotkeyMonitor(const ChannelArguments&, std::string_view,
                                                      const Reply& reply) {
    MacOSHotkeyService& hotkeys = window_->hotkeys();
    // The start comes before everything that is read below, so the reply describes the situation
    // after this attempt. The one permission snapshot then serves both permission texts and the
    // capability word, which keeps them consistent.
    const bool started = hotkeys.startProductKeyMonitor();
    const toolkit::Map snapshot = window_->capabilities().permissionSnapshot();
    toolkit::List registered;
    // The names are moved out of the list, which suits a list made for this call; a list that the
    // service keeps would lose its texts.
    for (std::string& action : hotkeys.registeredProductActions()) {
        registered.emplace_back(std::move(action));
    }
    // The hold key is asked for separately from the product actions and so comes last in the list.
    if (hotkeys.hasHoldBinding()) {
        registered.emplace_back(kHoldKeyAction);
    }
    // "started" is what the start call returned, while "holdPolling" tells whether the event tap
    // is active, so the two need not be equal.
    answer(
        reply,
        toolkit::Map{
            {"started", started},
            {"boardToggleRegistered", hotkeys.registrationIdentity("boardToggle").has_value()},
            {"pointerToggleRegistered", hotkeys.registrationIdentity("pointerToggle").has_value()},
            {"holdPolling", hotkeys.productEventTapActive()},
            {"registeredHotkeys", std::move(registered)},
            {"accessibility", textOr(snapshot, "accessibility")},
            {"inputMonitoring", textOr(snapshot, "inputMonitoring")},
            {"note",
             "Temporary annotation key filtering requires an active event tap. "
             "NSEvent fallback preserves ordinary input."}},
        window_->capabilities().hotkeyCapability(snapshot));
}

void NativeMethodDispatcher::registerGlobalHotkey(const ChannelArguments& arguments,
                                                  std::string_view, const Reply& reply) {
    // A missing action or key code does not end the call. The fallback goes to the service, and
    // its answer decides.
    const std::string action = arguments.text("action", "");
    const std::int64_t keyCode = arguments.integer("keyCode", 0);
    // Modifiers are read loosely here, so the number 1 counts as pressed and 0 as not pressed.
    // unregisterGlobalHotkey() takes booleans only.
    const auto flag = [&](std::string_view key) {
        return readBoolLoosely(arguments.at(key)).value_or(false);
    };
    MacOSHotkeyService& hotkeys = window_->hotkeys();
    const bool registered = hotkeys.registerGlobalHotkey(
        action, keyCode, {flag("control"), flag("shift"), flag("alt"), flag("meta")});
    // These values describe a failed registration and stay unless the service accepts the key.
    // Even then the reply has "ok" true, so the App must look at "registered".
    std::string_view word = capability::kDegraded;
    std::string_view reason = "nativeRegistrationFailed";
    std::int64_t registration = 0;
    if (registered) {
        // Every registration tries the key filter again: permission may have come meanwhile.
        hotkeys.startProductKeyMonitor();
        // The word is read after the start attempt, because an event tap that has just become
        // active raises it to "supported".
        word =
            window_->capabilities().hotkeyCapability(window_->capabilities().permissionSnapshot());
        // With no active tap, accessibility granted and no filter waiting for permission, the word
        // is "degraded" and the reason "eventTapUnavailable".
        reason = word == capability::kDegraded ? "eventTapUnavailable" : "";
        // An accepted action without an identity reports 0, the same number as a failed
        // registration.
        registration = hotkeys.registrationIdentity(action).value_or(0);
    }
    answer(reply,
           toolkit::Map{{"registered", registered},
                        {"registration", registration},
                        {"action", action},
                        {"keyCode", keyCode},
                        {"reason", reason}},
           word);
}

void NativeMethodDispatcher::unregisterGlobalHotkey(const ChannelArguments& arguments,
                                                    std::string_view method, const Reply& reply) {
    // No fallbacks here: a binding is removed only when the App names it exactly.
    const std::int64_t* keyCode = arguments.at("keyCode").asInt();
    const bool* control = arguments.at("control").asBool();
    const bool* shift = arguments.at("shift").asBool();
    const bool* alt = arguments.at("alt").asBool();
    const bool* meta = arguments.at("meta").asBool();
    // All five parts must be there in their exact kind: a missing "alt" or a "shift" of 1 refuses
    // the call. This check must stay ahead of the dereferences below.
    if (keyCode == nullptr || control == nullptr || shift == nullptr || alt == nullptr ||
        meta == nullptr) {
        // The capability stays "supported" because the arguments are at fault, not what the host
        // can do.
        reply.success(failureResult(HostFailure{"hotkey", std::string(method), "invalidConfig",
                                                std::string(capability::kSupported), true,
                                                "Hotkey identity is invalid."}));
        return;
    }
    window_->hotkeys().unregisterGlobalHotkey(*keyCode, {*control, *shift, *alt, *meta});
    // The value is null in any case, so the App does not learn whether such a binding existed.
    answer(reply, toolkit::Value());
}

void NativeMethodDispatcher::stopGlobalHotkeyMonitor(const ChannelArguments&,
                                                     std::string_view method, const Reply& reply) {
    MacOSHotkeyService& hotkeys = window_->hotkeys();
    // The event tap goes first because its stop is the one that can be refused. Returning here
    // leaves the key monitors and the hold untouched, so nothing is half stopped.
    if (!hotkeys.stopEventTapCandidate(false)) {
        answerKeyStillHeld(reply, method,
                           "Key monitoring cannot stop while an adopted key is held.");
        return;
    }
    hotkeys.removeKeyMonitors();
    // With the tap and the monitors gone, the release of a hold key could go unnoticed, so a hold
    // still in progress is ended here.
    hotkeys.releaseHoldIfNeeded();
    answer(reply, toolkit::Map{{"stopped", true}});
}

// A tap that does not start is no failure envelope: the App gets the result map with
// "permissionRequired" as the capability, whatever the cause.
void NativeMethodDispatcher::startEventTapCandidate(const ChannelArguments&, std::string_view,
                                                    const Reply& reply) {
    const EventTapStartResult result = window_->hotkeys().startEventTapCandidate();
    answer(reply, result.toMap(),
           result.started ? capability::kSupported : capability::kPermissionRequired);
}

// Stops the event tap alone. The key monitors stay and no hold is released here, unlike in
// stopGlobalHotkeyMonitor().
void NativeMethodDispatcher::stopEventTapCandidate(const ChannelArguments&, std::string_view method,
                                                   const Reply& reply) {
    if (!window_->hotkeys().stopEventTapCandidate(false)) {
        answerKeyStillHeld(reply, method,
                           "Key filtering cannot stop while an adopted key is held.");
        return;
    }
    answer(reply, toolkit::Map{{"stopped", true}});
}

void NativeMethodDispatcher::getCapabilities(const ChannelArguments&, std::string_view,
                                             const Reply& reply) {
    // The envelope says "supported" for the query itself; the real state of each feature is in the
    // map.
    answer(reply, window_->capabilities().capabilitySnapshot());
}

void NativeMethodDispatcher::getPermissionSnapshot(const ChannelArguments&, std::string_view,
                                                   const Reply& reply) {
    toolkit::Map snapshot = window_->capabilities().permissionSnapshot();
    // The word is worked out before the snapshot is moved into the reply. Inside one call the
    // order of the two would be open, and the map could be read after the move.
    const std::string_view word = window_->capabilities().hotkeyCapability(snapshot);
    answer(reply, std::move(snapshot), word);
}

void NativeMethodDispatcher::requestAccessibilityPermission(const ChannelArguments& arguments,
                                                            std::string_view method,
                                                            const Reply& reply) {
    // The reply holds the state read right after the request. A permission granted later shows
    // only in a new query, so "denied" here is not final.
    window_->permissions().requestAccessibility();
    getPermissionSnapshot(arguments, method, reply);
}

void NativeMethodDispatcher::getDisplayTopology(const ChannelArguments&, std::string_view,
                                                const Reply& reply) {
    answer(reply, window_->displayService().displayTopology());
}

void NativeMethodDispatcher::getVirtualDesktopBounds(const ChannelArguments&, std::string_view,
                                                     const Reply& reply) {
    answer(reply, window_->displayService().virtualDesktopBounds());
}

// Eight table rows lead here, so the method name is passed on to tell the recording side which one
// was called. That side also takes over the duty to answer, and must copy any argument it needs
// after this call.
void NativeMethodDispatcher::recording(const ChannelArguments& arguments, std::string_view method,
                                       const Reply& reply) {
    window_->recording().handle(method, arguments, reply);
}

}  // namespace corvane::host
