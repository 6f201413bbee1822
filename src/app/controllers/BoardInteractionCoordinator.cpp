/*
 * Drives the host window from the session through coroutines that may overlap while they wait for
 * the host. A toggle, a hold start, a hold end and disposal each raise `generation`, and after a
 * host answer the coroutine compares its own number and the expected board state with the present
 * ones. If either differs, it gives up its outcome and `reconcileLatestInteraction` sends the host
 * the session's present state. `toggleVisibility` and `finishTemporaryAnnotating` change the
 * session before asking the host, while pointer mode and hold start change it only after the host
 * agreed.
 */
#include "app/controllers/BoardInteractionCoordinator.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/controllers/GuardedDiagnostics.h"
#include "toolkit/async/Task.h"

namespace corvane {

using toolkit::Future;
using toolkit::Task;

namespace {

// Compares just the three fields the host calls depend on, so a new stroke or another tool during
// a wait does not count as overtaking an interaction.
bool matchesState(const BoardState& a, const BoardState& b) {
    return a.visibility() == b.visibility() && a.interactionMode() == b.interactionMode() &&
           a.availability() == b.availability();
}

bool isVisible(const BoardState& state) {
    return state.visibility() == BoardVisibility::visible;
}

// The failures a host step is logged with: the host's method and the service it belongs to.
struct HostStep {
    // The order here is operation then service, the reverse of what
    // `DiagnosticEvent::nativeFailure` takes. Both point to string literals, so a copy stays valid
    // in a waiting coroutine.
    const char* operation;
    const char* service;
};

constexpr HostStep kSetBoardVisible{"setBoardVisible", "overlayWindow"};
constexpr HostStep kSetPointerModeEnabled{"setPointerModeEnabled", "pointerMode"};
constexpr HostStep kEnsureDisplayReady{"ensureDisplayReady", "displayTopology"};

}  // namespace

std::string_view boardInteractionUpdateText(BoardInteractionUpdate update) {
    switch (update) {
        case BoardInteractionUpdate::pointerStarting:
            return "BoardInteractionUpdate.pointerStarting";
        case BoardInteractionUpdate::pointerEntered:
            return "BoardInteractionUpdate.pointerEntered";
        case BoardInteractionUpdate::pointerFinished:
            return "BoardInteractionUpdate.pointerFinished";
        case BoardInteractionUpdate::suspended:
            return "BoardInteractionUpdate.suspended";
        case BoardInteractionUpdate::refreshNativeInk:
            return "BoardInteractionUpdate.refreshNativeInk";
        case BoardInteractionUpdate::visibilityChanged:
            return "BoardInteractionUpdate.visibilityChanged";
        case BoardInteractionUpdate::temporaryAnnotationChanged:
            // Leaves the switch so that the function ends in a return; a value outside the enum
            // would get this text too.
            break;
    }
    return "BoardInteractionUpdate.temporaryAnnotationChanged";
}

bool clickThroughRequired(const BoardState& state) {
    // Visible, idle and normal gives false, so the board takes the input. Changing any one part,
    // such as idle to pointer or visible to hidden, gives true.
    return !(isVisible(state) && state.interactionMode() != InteractionMode::pointer &&
             state.availability() == AvailabilityState::normal);
}

// Everything the interactions share. Each interaction is a coroutine of this state that holds
// it alive while it waits, so a late host answer finds the state even after the coordinator is
// gone; `disposed` then stops it before it touches the session or the page.
struct BoardInteractionCoordinator::State : std::enable_shared_from_this<State> {
    explicit State(Collaborators c) : collaborators(std::move(c)) {}

    Collaborators collaborators;
    // The number of the newest interaction. A coroutine keeps the value it started with and has
    // been overtaken once the two differ.
    std::int64_t generation = 0;
    // Generation of the pointer toggle in flight; while it is set, further pointer toggles are
    // ignored.
    std::optional<std::int64_t> pendingPointerRequest;
    // Generation of the hold start. It stays set after the hold has begun, until the hold ends or
    // another interaction clears it, so on its own it does not mean that the host is still being
    // awaited.
    std::optional<std::int64_t> pendingHoldRequest;
    // The board as it was before the hold, to return to at its end. Its presence also marks that a
    // hold exists: a start is refused with it, a finish without it.
    std::optional<BoardState> savedHoldState;
    bool disposed = false;

    BoardSessionController& sessions() const { return *collaborators.sessionController; }
    // Returned by value, so a caller can keep it across a wait and compare it after the session
    // has been replaced.
    BoardState current() const { return sessions().session()->state(); }

    void notify(BoardInteractionUpdate update) const {
        if (!disposed && collaborators.onUpdate) {
            collaborators.onUpdate(update);
        }
    }

    void recordDiagnostic(const DiagnosticEvent& event) const {
        recordIgnoringFailure(collaborators.logger.get(), event);
    }

    void recordRejected(const HostStep& step) const {
        recordDiagnostic(DiagnosticEvent::nativeFailure(step.service, step.operation, "rejected"));
    }

    bool matchesCurrentState(std::int64_t gen, const BoardState& state) const {
        // Both tests are needed. Hiding and showing again during a wait restores the same state
        // but moves the generation from 4 to 6, while a change made directly on the session
        // controller alters the state and leaves the generation alone.
        return gen == generation && matchesState(current(), state);
    }

    void clearTemporaryAnnotation() {
        pendingHoldRequest.reset();
        savedHoldState.reset();
    }

    void finishPointerRequest(std::int64_t gen, BoardInteractionUpdate update) {
        // Clears the request before notifying, so the page already sees no pending toggle when it
        // handles the update. Another toggle's request is left in place.
        if (pendingPointerRequest == gen) {
            pendingPointerRequest.reset();
        }
        notify(update);
    }

    // Awaits one host step; never raises. A refusal or a raise is recorded (unless disposed)
    // and answers false. Nothing is asked of the host once disposed.
    Task<bool> requestNativeBool(std::function<Future<bool>()> call, HostStep step) {
        // The frame owns `call`, a by-value parameter, and `self` keeps alive the state that its
        // lambda captured.
        auto self = shared_from_this();
        if (disposed) {
            co_return false;
        }
        bool answer = false;
        bool raised = false;
        try {
            // The call itself is inside the try, so a host function that is empty or throws before
            // returning a future also ends as false.
            answer = co_await call();
        } catch (...) {
            raised = true;
        }
        // An answer that comes after disposal is still returned, even when true, so callers must
        // test `disposed` themselves.
        if (!answer && !disposed) {
            recordDiagnostic(DiagnosticEvent::nativeFailure(step.service, step.operation,
                                                            raised ? "unexpected" : "rejected"));
        }
        co_return answer;
    }

    Task<bool> setBoardVisible(bool visible) {
        return requestNativeBool([this, visible] { return collaborators.setBoardVisible(visible); },
                                 kSetBoardVisible);
    }

    Task<bool> setPointerModeEnabled(bool enabled) {
        return requestNativeBool(
            [this, enabled] { return collaborators.setPointerModeEnabled(enabled); },
            kSetPointerModeEnabled);
    }

    Task<bool> ensureDisplayReady() {
        return requestNativeBool([this] { return collaborators.ensureDisplayReady(); },
                                 kEnsureDisplayReady);
    }

    // Makes the host match the session as it is now, starting over whenever a newer
    // interaction overtakes it. A refusal rolls the session back and reports suspended.
    Task<void> reconcileLatestInteraction() {
        auto self = shared_from_this();
        while (!disposed) {
            // Taken afresh on every round and not raised: reconciling is not an interaction of its
            // own and must not overtake one.
            const std::int64_t gen = generation;
            const BoardState state = current();
            const bool okVisible = co_await setBoardVisible(isVisible(state));
            if (disposed) {
                co_return;
            }
            // The host was just given an outdated value, so the round starts again. The refusal,
            // if there was one, belonged to the old state and is forgotten.
            if (!matchesCurrentState(gen, state)) {
                continue;
            }
            // Asked even when the visibility step was refused, so a refusal is judged once, after
            // both answers.
            const bool okPointer = co_await setPointerModeEnabled(clickThroughRequired(state));
            if (disposed) {
                co_return;
            }
            if (!matchesCurrentState(gen, state)) {
                continue;
            }
            if (okVisible && okPointer) {
                co_return;
            }
            // Read again from the session. With an availability other than these two the session
            // is left as it is, and the page is still told.
            const AvailabilityState availability = current().availability();
            if (availability == AvailabilityState::normal ||
                availability == AvailabilityState::suspended) {
                sessions().restoreAfterFailedInteraction(state);
            }
            notify(BoardInteractionUpdate::suspended);
            co_return;
        }
    }

    // After a host answer: whether the interaction that asked still owns the host. Not after
    // dispose; and not once a newer interaction or a session change overtook it, in which case
    // the host is first reconciled with the session as it is now.
    Task<bool> stillOwnsHost(std::int64_t gen, BoardState state) {
        auto self = shared_from_this();
        if (disposed) {
            co_return false;
        }
        // The caller must simply return on false: by then the host has been dealt with, or the
        // state is disposed. `state` is what the session should still hold, which for a pointer
        // toggle is the state before it.
        if (!matchesCurrentState(gen, state)) {
            co_await reconcileLatestInteraction();
            co_return false;
        }
        co_return true;
    }

    Task<void> toggleVisibility() {
        auto self = shared_from_this();
        if (disposed) {
            co_return;
        }
        const BoardState before = current();
        // Raised before the session changes, so an interaction already waiting finds itself
        // overtaken at its next check.
        const std::int64_t gen = ++generation;
        // Drops a running or starting hold, so the later key release finds no saved state and does
        // not undo this toggle.
        clearTemporaryAnnotation();
        const bool target = !isVisible(before);
        sessions().setVisibility(target);
        // Read back from the session instead of being worked out from `target`, because the later
        // checks compare with exactly what the transition produced.
        const BoardState after = current();
        notify(BoardInteractionUpdate::visibilityChanged);

        const bool okVisible = co_await setBoardVisible(target);
        if (!co_await stillOwnsHost(gen, after)) {
            co_return;
        }
        const bool okPointer = co_await setPointerModeEnabled(clickThroughRequired(after));
        if (disposed) {
            co_return;
        }
        if (!matchesCurrentState(gen, after)) {
            co_await reconcileLatestInteraction();
        } else if (!okVisible || !okPointer) {
            // Rolls back first and reconciles last, so the host, which may have carried out one of
            // the two steps, is sent the state after the rollback.
            sessions().restoreAfterFailedInteraction(before);
            recordRejected({"toggleVisibility", "overlayInteraction"});
            notify(BoardInteractionUpdate::visibilityChanged);
            notify(BoardInteractionUpdate::suspended);
            co_await reconcileLatestInteraction();
        } else if (target) {
            notify(BoardInteractionUpdate::refreshNativeInk);
        }
    }

    Task<void> togglePointerMode() {
        auto self = shared_from_this();
        if (disposed || pendingPointerRequest) {
            co_return;
        }
        // Needed after the toggle has finished or failed: it decides the direction, serves as the
        // expected state during the waits and is what a refusal returns to.
        const BoardState before = current();
        if (before.availability() != AvailabilityState::normal &&
            before.availability() != AvailabilityState::suspended) {
            co_return;
        }
        const std::int64_t gen = ++generation;
        clearTemporaryAnnotation();
        pendingPointerRequest = gen;

        // The exception is kept until the request is cleared and the page told, then raised again
        // for the caller.
        std::exception_ptr error;
        try {
            co_await switchPointerMode(gen, before);
        } catch (...) {
            error = std::current_exception();
        }
        // However the toggle ended, the next one must not be shut out.
        if (pendingPointerRequest == gen) {
            // Reached when the toggle was overtaken or raised before `finishPointerRequest` ran.
            // The comparison also protects a new toggle that the update handler started from
            // inside that call.
            pendingPointerRequest.reset();
            notify(BoardInteractionUpdate::pointerFinished);
        }
        if (error) {
            std::rethrow_exception(error);
        }
    }

    Task<void> switchPointerMode(std::int64_t gen, BoardState before) {
        auto self = shared_from_this();
        // Any mode other than pointer leads into pointer mode, temporary annotating included.
        const bool target = before.interactionMode() != InteractionMode::pointer;
        const bool recovering = before.availability() == AvailabilityState::suspended;
        notify(BoardInteractionUpdate::pointerStarting);

        bool ok = true;
        if (recovering) {
            ok = co_await ensureDisplayReady();
            if (!co_await stillOwnsHost(gen, before)) {
                co_return;
            }
        }
        // A visible board with normal availability skips this call. A suspended one is shown again
        // even if the session says visible.
        if (ok && (recovering || !isVisible(before))) {
            ok = co_await setBoardVisible(true);
            if (!co_await stillOwnsHost(gen, before)) {
                co_return;
            }
        }
        if (ok) {
            ok = co_await setPointerModeEnabled(target);
            if (!co_await stillOwnsHost(gen, before)) {
                co_return;
            }
        }
        // The session changes only now, with every needed host step granted. For a suspended, idle
        // board the order is: displays ready, window shown, click-through on, session recovered,
        // pointer mode entered. Recovery comes first, as it would otherwise put the board back to
        // idle.
        if (ok) {
            if (recovering) {
                sessions().recoverToVisibleIdle();
            }
            sessions().setPointerMode(target);
            finishPointerRequest(gen, target ? BoardInteractionUpdate::pointerEntered
                                             : BoardInteractionUpdate::pointerFinished);
            co_return;
        }
        sessions().restoreAfterFailedInteraction(before);
        finishPointerRequest(gen, BoardInteractionUpdate::pointerFinished);
        // The host may have shown the window for this toggle before a later step was refused, so a
        // board that was hidden needs its host state sent again.
        if (!isVisible(before)) {
            co_await reconcileLatestInteraction();
        }
    }

    Task<void> startTemporaryAnnotating() {
        auto self = shared_from_this();
        // Repeated key-down events end here, so they cannot replace the saved state with one taken
        // during the hold.
        if (disposed || savedHoldState) {
            co_return;
        }
        const BoardState hold = current();
        if (hold.availability() != AvailabilityState::normal ||
            hold.interactionMode() == InteractionMode::temporaryAnnotating) {
            co_return;
        }
        const std::int64_t gen = ++generation;
        pendingHoldRequest = gen;
        // Saved before the first wait, so a key released while the host is still answering finds a
        // hold to finish.
        savedHoldState = hold;
        notify(BoardInteractionUpdate::temporaryAnnotationChanged);

        bool ok = true;
        // A board that is already visible needs no host call, and `ok` stays true.
        if (!isVisible(hold)) {
            ok = co_await setBoardVisible(true);
        }
        if (disposed) {
            co_return;
        }
        // `finishTemporaryAnnotating` clears the request and raises the generation, so a short key
        // press fails this test and annotating does not begin after the release.
        if (pendingHoldRequest == gen && matchesCurrentState(gen, hold)) {
            if (ok) {
                // Click-through off, so the board receives the pen.
                ok = co_await setPointerModeEnabled(false);
            }
            if (disposed) {
                co_return;
            }
            if (pendingHoldRequest == gen && matchesCurrentState(gen, hold)) {
                if (ok) {
                    sessions().startTemporaryAnnotating();
                    notify(BoardInteractionUpdate::temporaryAnnotationChanged);
                    co_return;
                }
                // The session has not been changed yet, so there is nothing to roll back. The host
                // may have shown the window or switched click-through, which the reconcile
                // corrects.
                clearTemporaryAnnotation();
                recordRejected({"startTemporaryAnnotating", "overlayInteraction"});
                co_await reconcileLatestInteraction();
                co_return;
            }
        }
        // Ended or overtaken while the host answered: only bring the host in line.
        if (pendingHoldRequest == gen) {
            // Only its own request may be cleared. If start 7 was followed by a release, 8, and a
            // new start, 9, the late answer to 7 finds 9 here and leaves that hold alone.
            clearTemporaryAnnotation();
        }
        co_await reconcileLatestInteraction();
    }

    Task<void> finishTemporaryAnnotating() {
        auto self = shared_from_this();
        if (disposed || !savedHoldState) {
            co_return;
        }
        // Copied out first, because `clearTemporaryAnnotation` empties the optional.
        const BoardState hold = *savedHoldState;
        const BoardState now = current();
        clearTemporaryAnnotation();
        // Makes a start that still waits for the host give up, so it cannot enter the hold after
        // this.
        ++generation;
        // With another availability the session is not touched, but the hold is over all the same
        // and the host is still reconciled.
        if (now.availability() == AvailabilityState::normal) {
            if (now.interactionMode() == InteractionMode::temporaryAnnotating) {
                sessions().finishTemporaryAnnotating();
            }
            // A board that was hidden is hidden again. Otherwise the mode is set only if it
            // differs: a hold begun in pointer mode goes back there unless the session has already
            // returned to it.
            if (!isVisible(hold)) {
                sessions().setVisibility(false);
            } else if (current().interactionMode() != hold.interactionMode()) {
                sessions().setPointerMode(hold.interactionMode() == InteractionMode::pointer);
            }
        }
        notify(BoardInteractionUpdate::temporaryAnnotationChanged);
        co_await reconcileLatestInteraction();
    }

    Task<void> publishInitialVisible() {
        auto self = shared_from_this();
        if (disposed || !isVisible(current())) {
            co_return;
        }
        // The generation is read, not raised, so an interaction that starts during the wait takes
        // precedence over this one.
        const std::int64_t gen = generation;
        const BoardState state = current();
        const bool ok = co_await setBoardVisible(true);
        if (disposed) {
            co_return;
        }
        if (matchesCurrentState(gen, state)) {
            if (ok) {
                notify(BoardInteractionUpdate::refreshNativeInk);
                co_return;
            }
            sessions().restoreAfterFailedInteraction(state);
            notify(BoardInteractionUpdate::suspended);
        }
        // Reached both after a refusal, to send the host the rolled-back state, and after being
        // overtaken, to send it the newer one.
        co_await reconcileLatestInteraction();
    }

    Task<void> activateExistingWindow() {
        auto self = shared_from_this();
        if (disposed || isVisible(current())) {
            co_return;
        }
        // The test above leaves only a hidden board, so this toggle can only show it.
        co_await toggleVisibility();
    }
};

BoardInteractionCoordinator::BoardInteractionCoordinator(Collaborators collaborators)
    : state_(std::make_shared<State>(std::move(collaborators))) {
    // A hold already running when the coordinator is built ends in the mode it came from.
    const BoardSession& session = *state_->sessions().session();
    if (session.interactionMode() == InteractionMode::temporaryAnnotating) {
        // Marked visible, so the end of the hold leaves the board shown. No request is set, since
        // no host answer is awaited; without the saved state the key release would be ignored.
        state_->savedHoldState.emplace(
            BoardVisibility::visible, session.temporaryReturnMode().value_or(InteractionMode::idle),
            session.availability());
    }
}

BoardInteractionCoordinator::~BoardInteractionCoordinator() {
    dispose();
}

Future<void> BoardInteractionCoordinator::toggleVisibility() {
    return state_->toggleVisibility();
}

Future<void> BoardInteractionCoordinator::togglePointerMode() {
    return state_->togglePointerMode();
}

Future<void> BoardInteractionCoordinator::startTemporaryAnnotating() {
    return state_->startTemporaryAnnotating();
}

Future<void> BoardInteractionCoordinator::finishTemporaryAnnotating() {
    return state_->finishTemporaryAnnotating();
}

Future<void> BoardInteractionCoordinator::publishInitialVisible() {
    return state_->publishInitialVisible();
}

Future<void> BoardInteractionCoordinator::activateExistingWindow() {
    return state_->activateExistingWindow();
}

bool BoardInteractionCoordinator::temporaryAnnotationPending() const {
    // The mode test separates a starting hold from a running one, as both have the request and the
    // saved state set. `disposed` comes first, so the session controller is not read once it may
    // be gone.
    return !state_->disposed && state_->pendingHoldRequest && state_->savedHoldState &&
           state_->sessions().session()->interactionMode() != InteractionMode::temporaryAnnotating;
}

bool BoardInteractionCoordinator::pointerRequestPending() const {
    return !state_->disposed && state_->pendingPointerRequest.has_value();
}

void BoardInteractionCoordinator::dispose() {
    State& state = *state_;
    if (state.disposed) {
        return;
    }
    // Waiting coroutines are not cancelled; each finds this flag when its answer arrives and
    // stops. The session keeps its present state, even in the middle of a hold.
    state.disposed = true;
    ++state.generation;
    state.pendingPointerRequest.reset();
    state.clearTemporaryAnnotation();
}

}  // namespace corvane
