/*
 * Queues each registration as a coroutine on the chain, so that runs do not interleave their
 * changes to `approved_`, the state carried from one run to the next. A run pairs actions with
 * bindings, stops on duplicates, frees combinations that change owner and then registers every
 * pair. `approved_` links the runs: it records which combination the host accepted for which
 * action, and the freeing step of the next run works from it. Exceptions from the host become
 * failed answers, so the steps only have to judge results.
 */
#include "app/controllers/HotkeySettingsRegistrar.h"

#include <algorithm>

namespace corvane {

namespace {

using Field = HotkeySettings::Field;
using RegistrationAnswer = PlatformCallResult<HotkeyRegistrationResult>;

// Either sign is enough: a call refused with permissionDenied counts even when the capability
// reports something else.
bool asksForPermission(CapabilityState capability,
                       const std::optional<NativeServiceFailure>& failure) {
    return capability == CapabilityState::permissionRequired ||
           (failure && failure->code == NativeFailureCode::permissionDenied);
}

// A degraded capability is not listed, so a successful answer that carries it can still be
// accepted.
bool serviceUnavailable(CapabilityState capability) {
    return capability == CapabilityState::unsupported ||
           capability == CapabilityState::temporarilyUnavailable;
}

}  // namespace

const std::array<HotkeySettingsRegistrar::Row, HotkeySettings::kFieldCount>&
HotkeySettingsRegistrar::registrationOrder() {
    // Host calls and failed actions follow this order. More rows than kFieldCount do not compile,
    // but fewer would silently leave value-initialised rows at the end, so a new settings field
    // needs its row here.
    static const std::array<Row, HotkeySettings::kFieldCount> kOrder = {{
        {HotkeyAction::boardToggle, Field::boardToggle},
        {HotkeyAction::menuToggle, Field::menuToggle},
        {HotkeyAction::pointerToggle, Field::pointerToggle},
        {HotkeyAction::selectPen, Field::pen},
        {HotkeyAction::selectHighlighter, Field::highlighter},
        {HotkeyAction::selectLine, Field::line},
        {HotkeyAction::selectRectangle, Field::rectangle},
        {HotkeyAction::selectEllipse, Field::ellipse},
        {HotkeyAction::selectEraser, Field::eraser},
        {HotkeyAction::selectLaser, Field::laser},
        {HotkeyAction::selectFadingInk, Field::fadingInk},
        {HotkeyAction::selectTransparentBoard, Field::transparentBoard},
        {HotkeyAction::selectWhiteboard, Field::whiteboard},
        {HotkeyAction::selectBlackboard, Field::blackboard},
        {HotkeyAction::temporaryAnnotate, Field::temporaryAnnotateHold},
        {HotkeyAction::undo, Field::undo},
        {HotkeyAction::clear, Field::clear},
    }};
    return kOrder;
}

bool HotkeySettingsRegistrar::accepted(const RegistrationAnswer& result) {
    // Success alone is not enough: the value must be present before it is read, and it may still
    // say that nothing was registered.
    return result.isSuccess() && result.value() && result.value()->registered &&
           !serviceUnavailable(result.capability());
}

std::shared_ptr<HotkeySettingsRegistrar> HotkeySettingsRegistrar::create(
    std::shared_ptr<HotkeyService> hotkeys, OnRegistration onRegistration) {
    // make_shared needs a public constructor, and the private Token keeps others from calling it.
    // Every registrar is thus owned by a shared_ptr, which shared_from_this relies on.
    return std::make_shared<HotkeySettingsRegistrar>(Token{}, std::move(hotkeys),
                                                     std::move(onRegistration));
}

HotkeySettingsRegistrar::HotkeySettingsRegistrar(Token, std::shared_ptr<HotkeyService> hotkeys,
                                                 OnRegistration onRegistration)
    : hotkeys_(std::move(hotkeys)), onRegistration_(std::move(onRegistration)) {}

toolkit::Future<HotkeySettingsRegistrationResult> HotkeySettingsRegistrar::registerCoreHotkeys(
    HotkeySettings hotkeys) {
    // Captured by the queued call, this keeps the registrar alive while the run waits its turn.
    // The bindings are fixed by the snapshot at the time of the call, not when the run starts.
    auto self = shared_from_this();
    return chain_.enqueue(
        [self, hotkeys = hotkeys.snapshot()] { return self->run(hotkeys).future(); });
}

toolkit::Task<HotkeySettingsRegistrationResult> HotkeySettingsRegistrar::run(
    HotkeySettings hotkeys) {
    // Held in the coroutine frame, so members stay valid across each co_await even if the queued
    // lambda is gone.
    const auto self = shared_from_this();

    // 1. The seventeen pairs in registration order.
    std::vector<std::pair<HotkeyAction, HotkeyBinding>> pairs;
    pairs.reserve(registrationOrder().size());
    for (const Row& row : registrationOrder()) {
        pairs.emplace_back(row.action, hotkeys.binding(row.field));
    }
    // Skipping the same action keeps a pair from matching itself. In step 3 it also means that an
    // action keeping its combination is left alone.
    const auto takenByAnother = [&pairs](HotkeyAction action, const HotkeyBinding& binding) {
        return std::any_of(pairs.begin(), pairs.end(), [&](const auto& pair) {
            return pair.first != action && pair.second == binding;
        });
    };

    // 2. The host could serve only one of two actions on one combination: refuse before asking.
    HotkeySettingsRegistrationResult result;
    for (const auto& [action, binding] : pairs) {
        // Both sides of a clash are reported: undo and clear on one combination give {undo,
        // clear}. The run then ends with `approved_` and the host's registrations untouched.
        if (takenByAnother(action, binding)) {
            result.failedActions.push_back(action);
        }
    }
    if (!result.succeeded()) {
        co_return result;
    }

    // 3. Free the combinations that move to another action, so that its registration is not
    // refused as taken. Combinations nobody else takes stay registered until replaced.
    for (std::size_t index = 0; index < approved_.size();) {
        // A copy, so nothing refers into `approved_` across the co_await below.
        const auto [action, binding] = approved_[index];
        // If pen held A and line held B, and the settings now swap them, each old combination is
        // wanted by the other action. Both are freed here before either is registered again.
        if (!takenByAnother(action, binding)) {
            ++index;
            continue;
        }
        const PlatformCallResult<void> freed = co_await unregister(binding);
        result.permissionRequired =
            result.permissionRequired || asksForPermission(freed.capability(), freed.failure());
        // Ends the run before anything is registered and names only the action that held the
        // combination. Its entry stays in `approved_`, so a later run can try to free it again;
        // entries freed earlier in this loop are already gone.
        if (!freed.isSuccess() || serviceUnavailable(freed.capability())) {
            result.failedActions = {action};
            co_return result;
        }
        // Erased only after the host let go. The next entry slides into this index, so the index
        // does not advance.
        approved_.erase(approved_.begin() + static_cast<std::ptrdiff_t>(index));
    }

    // 4. Every pair, also after refusals, so that one refused key does not cost the others.
    for (const auto& [action, binding] : pairs) {
        const RegistrationAnswer answer = co_await registerOne(binding, action);
        result.permissionRequired =
            result.permissionRequired || asksForPermission(answer.capability(), answer.failure());
        // Called before `approve`, so an observer that reads `approved()` does not yet see this
        // answer's effect.
        if (onRegistration_) {
            try {
                onRegistration_(action, binding, answer);
            } catch (...) {
                // The observer's trouble is not the registration's.
            }
        }
        if (accepted(answer)) {
            approve(action, binding);
        } else {
            // An earlier entry of a refused action stays in `approved_`, so a later run can still
            // free that combination.
            result.failedActions.push_back(action);
        }
    }
    co_return result;
}

toolkit::Task<PlatformCallResult<void>> HotkeySettingsRegistrar::unregister(HotkeyBinding binding) {
    // Awaiting inside the try also catches what is raised while the call is pending, not only what
    // is raised when it starts.
    try {
        co_return co_await hotkeys_->unregisterBinding(binding);
    } catch (...) {
    }
    // The unexpected code and degraded capability make this a plain failure: it stops the freeing
    // step without setting `permissionRequired`.
    co_return PlatformCallResult<void>::failed(
        NativeServiceFailure{PlatformServiceKind::hotkey, "unregisterGlobalHotkey",
                             NativeFailureCode::unexpected, true, "Hotkey unregistration failed."},
        CapabilityState::degraded);
}

toolkit::Task<RegistrationAnswer> HotkeySettingsRegistrar::registerOne(HotkeyBinding binding,
                                                                       HotkeyAction action) {
    try {
        co_return co_await hotkeys_->registerBinding(binding, action);
    } catch (...) {
    }
    // Counts as a refusal of this one key, so the loop in `run` goes on to the next pair.
    co_return RegistrationAnswer::failed(
        NativeServiceFailure{PlatformServiceKind::hotkey, "registerGlobalHotkey",
                             NativeFailureCode::unexpected, true, "Hotkey registration failed."},
        CapabilityState::degraded);
}

// An action accepted again keeps its place in the order.
void HotkeySettingsRegistrar::approve(HotkeyAction action, const HotkeyBinding& binding) {
    // Looked up by action, so each action has at most one entry and a new binding overwrites its
    // old one.
    const auto found = std::find_if(approved_.begin(), approved_.end(),
                                    [action](const auto& entry) { return entry.first == action; });
    if (found != approved_.end()) {
        found->second = binding;
    } else {
        approved_.emplace_back(action, binding);
    }
}

}  // namespace corvane
