/*
 * Switches the overlay between taking clicks everywhere and passing them through outside its
 * interactive regions, keeping three host parts in step: the native regions, the compositor and
 * the pointer mode service. Region updates and switches share one serial chain, so each starts
 * from the state the previous one left. A switch that fails midway is rolled back to the previous
 * mode; if the rollback fails as well, needsResync holds region updates back until a later switch
 * succeeds. Board visibility alone is set outside the chain.
 */
#include "app/controllers/OverlayPointerInteractionCoordinator.h"

#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/controllers/GuardedDiagnostics.h"
#include "app/controllers/SerialChain.h"
#include "time/Clock.h"
#include "toolkit/async/Task.h"

namespace corvane {

using toolkit::Future;
using toolkit::Task;

namespace {

// These codes go into the transition event as its reasonCode and name the step that stopped a
// switch.
constexpr const char* kNativeRegionsFailed = "native_regions_failed";
constexpr const char* kCompositorPassthroughFailed = "compositor_passthrough_failed";
constexpr const char* kLegacyPointerModeFailed = "legacy_pointer_mode_failed";
constexpr const char* kNativeException = "native_exception";

// A host answer counts when it carries no failure and the service is usable (supported or
// degraded).
template <class T>
bool accepted(const PlatformCallResult<T>& result) {
    const CapabilityState capability = result.capability();
    return result.isSuccess() && capability != CapabilityState::permissionRequired &&
           capability != CapabilityState::temporarilyUnavailable &&
           capability != CapabilityState::unsupported;
}

// Zero, negative, infinite and not-a-number ratios all become 1.0, so the stored ratio is finite
// and above zero.
double usableRatio(double ratio) {
    return std::isfinite(ratio) && ratio > 0.0 ? ratio : 1.0;
}

}  // namespace

// Shared with the queued closures, so requests still waiting can run after the coordinator is
// destroyed. pointerModeEnabled holds the last mode that was fully applied, not the last one
// requested.
struct OverlayPointerInteractionCoordinator::State : std::enable_shared_from_this<State> {
    explicit State(Collaborators c) : collaborators(std::move(c)) {}

    Collaborators collaborators;
    SerialChain updateChain;
    bool pointerModeEnabled = false;
    bool needsResync = false;
    bool boardVisible = true;
    double devicePixelRatio = 1.0;
    Regions regions;

    void recordDiagnostic(const DiagnosticEvent& event) const {
        recordIgnoringFailure(collaborators.logger.get(), event);
    }

    void recordUnexpected(const char* operation) const {
        recordDiagnostic(
            DiagnosticEvent::nativeFailure("overlayInteraction", operation, "unexpected"));
    }

    // The region count and ratio are read from the state at the time of the call, so they describe
    // what the switch worked with. The rollback property is left out of successful transitions.
    void recordPointerTransition(bool wasAccepted, bool requestedEnabled,
                                 const char* reasonCode = nullptr,
                                 std::optional<bool> rollbackConfirmed = std::nullopt) const {
        DiagnosticProperties properties;
        properties.emplace("requestedEnabled", requestedEnabled);
        properties.emplace("accepted", wasAccepted);
        properties.emplace("interactiveRegionCount", regions.size());
        properties.emplace("devicePixelRatio", devicePixelRatio);
        if (reasonCode != nullptr) {
            properties.emplace("reasonCode", reasonCode);
        }
        if (rollbackConfirmed) {
            properties.emplace("rollbackConfirmed", *rollbackConfirmed);
        }
        recordDiagnostic(
            DiagnosticEvent(DiagnosticCategory::pointerMode, "pointer_mode.transition",
                            wasAccepted ? DiagnosticSeverity::info : DiagnosticSeverity::warning,
                            systemNow(), std::move(properties)));
    }

    // Runs `step` after every earlier request; a raise is recorded and answers false.
    Future<bool> enqueueNativeUpdate(const char* operation, std::function<Task<bool>()> step) {
        // The recovery handler holds the state as well, so a failure can still be recorded when
        // nothing else refers to it.
        auto self = shared_from_this();
        return updateChain.enqueue([step = std::move(step)] { return step().future(); })
            .recover([self, operation](const std::exception_ptr&) {
                self->recordUnexpected(operation);
                return false;
            });
    }

    // A raise is folded into false, so callers have a single failure path, and the rollback can
    // call this outside its try blocks.
    Task<bool> applyNativeRegions() {
        auto self = shared_from_this();
        try {
            co_return co_await collaborators.setNativeRegions(regions, devicePixelRatio);
        } catch (...) {
            co_return false;
        }
    }

    Task<bool> setCompositorPointerPassthrough(bool enabled) {
        auto self = shared_from_this();
        // Without a compositor there is nothing to switch, so this step counts as done and does
        // not fail the whole change.
        if (collaborators.compositor == nullptr) {
            co_return true;
        }
        OverlayCompositorPointerPassthroughRequest request{.enabled = enabled, .regions = {}};
        // The regions are sent with a disable request too. They go out unscaled here, whereas the
        // native region call receives the pixel ratio beside them.
        request.regions.reserve(regions.size());
        for (const OverlayInteractiveRegion& region : regions) {
            request.regions.push_back({region.left, region.top, region.right, region.bottom});
        }
        co_return accepted(co_await collaborators.compositor->setPointerPassthrough(request));
    }

    Task<bool> setLegacyPointerMode(bool enabled) {
        auto self = shared_from_this();
        co_return accepted(co_await collaborators.pointerModeService->setEnabled(enabled));
    }

    // The answers of both calls are ignored, so a reported failure does not undo a switch. A raise
    // does: it reaches the handler in applyPointerMode while the new mode is not yet committed.
    Task<void> reapplyTopmost() {
        auto self = shared_from_this();
        if (collaborators.compositor != nullptr) {
            co_await collaborators.compositor->setAlwaysOnTop();
        }
        const OverlayWindowConfiguration configuration{
            .visible = boardVisible, .borderless = true, .transparent = true, .alwaysOnTop = true};
        co_await collaborators.overlayWindow->configure(configuration);
    }

    Task<bool> applyRegions(Regions next, double ratio) {
        auto self = shared_from_this();
        // Stored before anything is sent, and kept even when the sending fails, so a later switch
        // or rollback works with the newest regions.
        regions = std::move(next);
        devicePixelRatio = usableRatio(ratio);
        if (needsResync) {
            // The next successful switch sends them.
            co_return false;
        }
        if (!co_await applyNativeRegions()) {
            co_return false;
        }
        // The compositor holds its own copy of the regions, which matters only while clicks pass
        // through; with the mode off, the native call is enough.
        if (pointerModeEnabled) {
            co_return co_await setCompositorPointerPassthrough(true);
        }
        co_return true;
    }

    // Enabling sends the regions and prepares the compositor before the window starts to pass
    // clicks through; disabling takes the window back first and the compositor after it. A request
    // for the mode already in force is not skipped: it runs all the steps again, which is how a
    // lost state can be recovered.
    Task<bool> applyPointerMode(bool enabled) {
        auto self = shared_from_this();
        // Read before the first suspension as the target of a rollback. The member itself changes
        // only after the last step has succeeded.
        const bool previous = pointerModeEnabled;
        bool legacyTouched = false;
        bool compositorTouched = false;
        const char* rejection = nullptr;
        try {
            // The loop runs once and exists only so that break can leave the sequence from any
            // step and land on the rollback below.
            do {
                if (enabled) {
                    if (!co_await applyNativeRegions()) {
                        rejection = kNativeRegionsFailed;
                        break;
                    }
                    // Set before the call, not after it: a call that fails or raises may still
                    // have changed something, so it has to be undone as well.
                    compositorTouched = true;
                    if (!co_await setCompositorPointerPassthrough(true)) {
                        rejection = kCompositorPassthroughFailed;
                        break;
                    }
                }
                legacyTouched = true;
                if (!co_await setLegacyPointerMode(enabled)) {
                    rejection = kLegacyPointerModeFailed;
                    break;
                }
                if (enabled) {
                    // The window now passes clicks through: send the regions once more.
                    if (!co_await applyNativeRegions()) {
                        rejection = kNativeRegionsFailed;
                        break;
                    }
                } else {
                    compositorTouched = true;
                    if (!co_await setCompositorPointerPassthrough(false)) {
                        rejection = kCompositorPassthroughFailed;
                        break;
                    }
                }
                co_await reapplyTopmost();
                // The mode is committed and the resync mark dropped only here, once all three
                // parts have accepted and the topmost calls have returned.
                pointerModeEnabled = enabled;
                needsResync = false;
                recordPointerTransition(true, enabled);
                co_return true;
            } while (false);
        } catch (...) {
            recordUnexpected("setPointerModeEnabled");
            // The handler only notes the reason, because a coroutine may not suspend inside a
            // catch block; the rollback that needs co_await follows after it.
            rejection = kNativeException;
        }

        // If the very first region call was refused, neither flag is set and this answers true
        // without a host call.
        const bool restored =
            co_await restorePointerState(previous, compositorTouched, legacyTouched);
        if (!restored) {
            needsResync = true;
        }
        // A successful rollback does not clear a mark left by an earlier failure. With needsResync
        // already true and restored true, the event still says that the rollback is not confirmed.
        recordPointerTransition(false, enabled, rejection, restored && !needsResync);
        co_return false;
    }

    // Undoes the steps a failed switch took; false when any undo failed.
    Task<bool> restorePointerState(bool previous, bool compositorTouched, bool legacyTouched) {
        auto self = shared_from_this();
        bool restored = true;
        if (legacyTouched) {
            // Each undo has its own guard, so a failure in the pointer mode service does not keep
            // the compositor from being restored.
            try {
                restored = co_await setLegacyPointerMode(previous);
            } catch (...) {
                restored = false;
            }
            // Going back to the enabled mode turns click-through on again, so the regions are sent
            // after it, as in a normal switch.
            if (previous && !co_await applyNativeRegions()) {
                restored = false;
            }
        }
        if (compositorTouched) {
            bool compositorRestored = false;
            try {
                compositorRestored = co_await setCompositorPointerPassthrough(previous);
            } catch (...) {
                compositorRestored = false;
            }
            if (!compositorRestored) {
                restored = false;
            }
        }
        co_return restored;
    }
};

OverlayPointerInteractionCoordinator::OverlayPointerInteractionCoordinator(
    Collaborators collaborators)
    : state_(std::make_shared<State>(std::move(collaborators))) {}

OverlayPointerInteractionCoordinator::~OverlayPointerInteractionCoordinator() = default;

Future<bool> OverlayPointerInteractionCoordinator::setInteractiveRegions(Regions regions,
                                                                         double devicePixelRatio) {
    // The closure moves its regions out when it runs, so it is good for a single call.
    // applyRegions takes them by value, which keeps them in the coroutine's own frame after the
    // closure is gone.
    return state_->enqueueNativeUpdate(
        "setInteractiveRegions",
        [state = state_, regions = std::move(regions), devicePixelRatio]() mutable {
            return state->applyRegions(std::move(regions), devicePixelRatio);
        });
}

Future<bool> OverlayPointerInteractionCoordinator::setPointerModeEnabled(bool enabled) {
    return state_->enqueueNativeUpdate("setPointerModeEnabled", [state = state_, enabled] {
        return state->applyPointerMode(enabled);
    });
}

// Makes no host call and does not wait for the chain. The value is used when a later topmost step
// configures the window, and a switch already under way picks it up if it has not reached that
// step.
void OverlayPointerInteractionCoordinator::rememberBoardVisible(bool visible) {
    state_->boardVisible = visible;
}

bool OverlayPointerInteractionCoordinator::pointerModeEnabled() const {
    return state_->pointerModeEnabled;
}

bool OverlayPointerInteractionCoordinator::needsResync() const {
    return state_->needsResync;
}

const OverlayPointerInteractionCoordinator::Regions& OverlayPointerInteractionCoordinator::regions()
    const {
    return state_->regions;
}

double OverlayPointerInteractionCoordinator::devicePixelRatio() const {
    return state_->devicePixelRatio;
}

}  // namespace corvane
