/*
 * Applies a display in two stages, first the overlay window's bounds and then the native ink
 * layer, and reports one yes or no for the whole. Requests go through a serial chain, so the steps
 * of two displays never interleave and the initialized flag is settled before the next request
 * reads it. Refusals by the host come back as results, while exceptions are turned into false at
 * the end of the chain.
 */
#include "app/controllers/OverlayDisplayCoordinator.h"

#include <exception>
#include <optional>
#include <utility>

#include "app/controllers/GuardedDiagnostics.h"
#include "app/controllers/SerialChain.h"
#include "time/Clock.h"
#include "toolkit/async/Task.h"

namespace corvane {

using toolkit::Future;
using toolkit::Task;

// Held by shared pointer and captured by each queued request, so work under way can finish after
// the coordinator is destroyed. The host services are plain pointers and get no such protection.
struct OverlayDisplayCoordinator::State : std::enable_shared_from_this<State> {
    explicit State(Collaborators c) : collaborators(std::move(c)) {}

    Collaborators collaborators;
    SerialChain updateChain;
    bool compositorInitialized = false;

    void recordDiagnostic(const DiagnosticEvent& event) const {
        recordIgnoringFailure(collaborators.logger.get(), event);
    }

    Task<bool> apply(DisplayInfo display) {
        // Keeps this state alive across the suspensions below, where its members are used again.
        auto self = shared_from_this();
        const PlatformCallResult<bool> moved =
            co_await collaborators.overlayWindow->setBounds(display.bounds);
        // A call that succeeds but answers false is a refusal too. The layer is then left where it
        // was, and no display event is recorded.
        if (!moved.isSuccess() || moved.value() != true) {
            co_return false;
        }

        // The layer follows the window: set up on the first display, resized afterwards.
        std::optional<PlatformCallResult<OverlayCompositorState>> step;
        // Named, not temporaries: the compiler mishandles aggregate temporaries across a
        // suspension in a branch.
        if (compositorInitialized) {
            const OverlayCompositorResize resize{.displayId = display.displayId,
                                                 .bounds = display.bounds,
                                                 .dpiScale = display.scaleFactor};
            step.emplace(co_await collaborators.compositor->resize(resize));
        } else {
            const OverlayCompositorConfiguration configuration{.displayId = display.displayId,
                                                               .bounds = display.bounds,
                                                               .dpiScale = display.scaleFactor};
            step.emplace(co_await collaborators.compositor->initialize(configuration));
        }
        // Taken before the topmost call on purpose: if only that call fails, the request answers
        // false but the layer still counts as set up, and the next display resizes it. A failed
        // resize clears the flag, so the next request initializes instead.
        compositorInitialized = step->isSuccess();
        if (step->isSuccess()) {
            step.emplace(co_await collaborators.compositor->setAlwaysOnTop());
        }

        // By now step holds the last call made: the topmost answer after a good setup or resize,
        // otherwise the failure of that setup or resize.
        const bool accepted = step->isSuccess();
        DiagnosticProperties properties;
        properties.emplace("displayId", display.displayId);
        properties.emplace("primary", display.primary);
        properties.emplace("dpiScale", display.scaleFactor);
        properties.emplace("width", display.bounds.width);
        properties.emplace("height", display.bounds.height);
        properties.emplace("accepted", accepted);
        recordDiagnostic(
            DiagnosticEvent(DiagnosticCategory::displayTopology, "display_topology.apply",
                            accepted ? DiagnosticSeverity::info : DiagnosticSeverity::warning,
                            systemNow(), std::move(properties)));
        co_return accepted;
    }
};

OverlayDisplayCoordinator::OverlayDisplayCoordinator(Collaborators collaborators)
    : state_(std::make_shared<State>(std::move(collaborators))) {}

OverlayDisplayCoordinator::~OverlayDisplayCoordinator() = default;

Future<bool> OverlayDisplayCoordinator::applyDisplay(const DisplayInfo& display) {
    if (!display.isUsable()) {
        return Future<bool>::ready(false, toolkit::Executor::requireCurrent());
    }
    auto state = state_;
    // The display is captured by value because the request may wait behind others long after the
    // caller's reference has gone. Recovering here gives the caller false instead of an exception.
    return state_->updateChain.enqueue([state, display] { return state->apply(display).future(); })
        .recover([state](const std::exception_ptr&) {
            state->recordDiagnostic(
                DiagnosticEvent::nativeFailure("displayTopology", "applyDisplay", "unexpected"));
            return false;
        });
}

bool OverlayDisplayCoordinator::compositorInitialized() const {
    return state_->compositorInitialized;
}

}  // namespace corvane
