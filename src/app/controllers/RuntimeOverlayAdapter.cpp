/*
 * Turns the user interface's calls into host service calls and reduces the host's answers to a
 * bool, a list or a stream of empty notices. No state is held here: each function works on the
 * service it is given. Display values cross in both directions through `toDisplayInfo` and
 * `toOverlayDisplayInfo`. Showing and hiding the board is the one operation with several awaited
 * steps, and their order matters.
 */
#include "app/controllers/RuntimeOverlayAdapter.h"

#include "toolkit/async/Task.h"

namespace corvane {

using toolkit::Future;
using toolkit::Task;

namespace {

// In other states callers that test this answer false or an empty list, even when the call itself
// succeeded.
bool usable(CapabilityState capability) {
    return capability == CapabilityState::supported || capability == CapabilityState::degraded;
}

OverlayDisplayBounds toOverlayBounds(const DisplayBounds& bounds) {
    return {.x = bounds.x, .y = bounds.y, .width = bounds.width, .height = bounds.height};
}

DisplayBounds toDisplayBounds(const OverlayDisplayBounds& bounds) {
    return {.x = bounds.x, .y = bounds.y, .width = bounds.width, .height = bounds.height};
}

// The window and the compositor are used again after each wait, so both must live until the
// returned future settles. A failed step does not stop the later ones; `ok` only remembers it.
Task<bool> setBoardVisibleSteps(OverlayWindowService& overlayWindow, bool visible,
                                OverlayCompositorService* compositor) {
    bool ok = true;
    if (!visible && compositor != nullptr) {
        ok = (co_await compositor->setVisible(false)).isSuccess();
    }
    const OverlayWindowConfiguration configuration{
        .visible = visible, .borderless = true, .transparent = true, .alwaysOnTop = true};
    const auto configured = co_await overlayWindow.configure(configuration);
    ok = ok && configured.isSuccess();
    if (compositor != nullptr) {
        if (visible) {
            // The awaited call stands to the left of `&&` so that it runs even after an earlier
            // failure. If the window refused its configuration, `ok` is already false, yet the ink
            // layer is still shown and the answer is false.
            ok = (co_await compositor->setVisible(true)).isSuccess() && ok;
        }
        ok = (co_await compositor->setAlwaysOnTop()).isSuccess() && ok;
    }
    co_return ok;
}

}  // namespace

Future<bool> RuntimeOverlayAdapter::setBoardVisible(OverlayWindowService& overlayWindow,
                                                    bool visible,
                                                    OverlayCompositorService* compositor) {
    return setBoardVisibleSteps(overlayWindow, visible, compositor);
}

Future<bool> RuntimeOverlayAdapter::setNativeInteractiveRegions(
    const MacOSNativeOverlayInteractionService& interaction,
    const std::vector<OverlayInteractiveRegion>& regions, double devicePixelRatio) {
    std::vector<MacOSNativeInteractiveRegion> nativeRegions;
    nativeRegions.reserve(regions.size());
    for (const OverlayInteractiveRegion& region : regions) {
        // Filled by position with four edges, not an origin and a size, so the order here must
        // match the native struct.
        nativeRegions.push_back({region.left, region.top, region.right, region.bottom});
    }
    return interaction.setInteractiveRegions(nativeRegions, devicePixelRatio)
        .then([](const PlatformCallResult<bool>& result) {
            // An empty value does not equal true, so a success without a value counts as a
            // refusal.
            return result.isSuccess() && result.value() == true && usable(result.capability());
        });
}

Future<std::vector<OverlayDisplayInfo>> RuntimeOverlayAdapter::getOverlayDisplays(
    DisplayTopologyService& topology) {
    return topology.getDisplays().then(
        [](const PlatformCallResult<std::vector<DisplayInfo>>& result) {
            std::vector<OverlayDisplayInfo> displays;
            // All three checks come before the list is dereferenced; a caller cannot tell a
            // refusal from a host with no displays.
            if (!result.isSuccess() || !usable(result.capability()) || !result.value()) {
                return displays;
            }
            displays.reserve(result.value()->size());
            for (const DisplayInfo& display : *result.value()) {
                displays.push_back(toOverlayDisplayInfo(display));
            }
            return displays;
        });
}

Future<bool> RuntimeOverlayAdapter::setOverlayDisplay(OverlayDisplayCoordinator& coordinator,
                                                      const OverlayDisplayInfo& display) {
    return coordinator.applyDisplay(toDisplayInfo(display));
}

Future<bool> RuntimeOverlayAdapter::requestTextInputFocus(
    const MacOSNativeApplicationLifecycleService& lifecycle) {
    return lifecycle.requestTextInputFocus().then([](const PlatformCallResult<bool>& result) {
        // Only the call's outcome and its value count here; the capability is not consulted.
        return result.isSuccess() && result.value() == true;
    });
}

toolkit::Stream<std::monostate> RuntimeOverlayAdapter::holdInterruptions(InputService& input) {
    // Dropping the event keeps the host's input types out of the user interface.
    return input.cancellations().map([](const InputCancelEvent&) { return std::monostate{}; });
}

toolkit::Stream<std::monostate> RuntimeOverlayAdapter::displayTopologyChanges(InputService& input) {
    return input.cancellations()
        .where([](const InputCancelEvent& event) {
            return event.reason == InputCancelReason::displayChanged;
        })
        .map([](const InputCancelEvent&) { return std::monostate{}; });
}

// The reverse of `toOverlayDisplayInfo`. A field added to one conversion must be added to the
// other, or it is lost on the way there and back.
DisplayInfo RuntimeOverlayAdapter::toDisplayInfo(const OverlayDisplayInfo& display) {
    return {.displayId = display.id,
            .bounds = toDisplayBounds(display.bounds),
            .visibleBounds = toDisplayBounds(display.visibleBounds),
            .scaleFactor = display.scaleFactor,
            .primary = display.primary};
}

OverlayDisplayInfo RuntimeOverlayAdapter::toOverlayDisplayInfo(const DisplayInfo& display) {
    return {.id = display.displayId,
            .bounds = toOverlayBounds(display.bounds),
            .visibleBounds = toOverlayBounds(display.visibleBounds),
            .scaleFactor = display.scaleFactor,
            .primary = display.primary};
}

}  // namespace corvane
