/*
 * Carries out overlay compositor operations as calls to the host. Resize, visibility, frames and
 * clearing are single calls whose reply is the ink layer's state map. Initialising, pointer
 * passthrough and always-on-top are coroutines that await their window or pointer steps in order,
 * stop at the first failure without undoing earlier steps, and end with an ink layer call that
 * supplies the state to return. Capabilities are derived from the window state instead.
 */
#include "native/MacOSNativeOverlayCompositorService.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "native/MacOSNativeInkRenderTargetState.h"
#include "native/MacOSNativeOverlayInteractionService.h"
#include "native/MacOSNativeOverlayWindowService.h"
#include "native/MacOSNativePointerModeService.h"
#include "native/MacOSNativeValueMappers.h"
#include "native/MacOSNativeWindowState.h"
#include "toolkit/async/Task.h"

namespace corvane {
namespace {

using StateResult = PlatformCallResult<OverlayCompositorState>;

// A failed window step ends the operation with that step's capability and failure unchanged.
template <class S>
StateResult stepFailure(const PlatformCallResult<S>& step) {
    // Dereferences the failure, so it may be called only after isSuccess() was found false.
    return StateResult::failed(*step.failure(), step.capability());
}

// Every ink operation: the host answers the layer's state map.
toolkit::Future<StateResult> renderTargetCall(const MacOSNativeClient* client, std::string method,
                                              std::optional<toolkit::Map> arguments = {}) {
    // The lambda below captures the method name by value because it runs after this function has
    // returned. The client is used before the return and is not captured.
    return client
        ->invoke<MacOSNativeInkRenderTargetState>(
            method, MacOSNativeInkRenderTargetState::fromObject,
            PlatformServiceKind::overlayCompositor, std::move(arguments))
        .then([method](const PlatformCallResult<MacOSNativeInkRenderTargetState>& result) {
            return macOSMapSuccess(
                result,
                [](const MacOSNativeInkRenderTargetState& state) {
                    return state.toOverlayCompositorState();
                },
                method, PlatformServiceKind::overlayCompositor);
        });
}

// Closes the sequences whose last window or pointer step does not answer an ink state.
toolkit::Future<StateResult> currentState(const MacOSNativeClient* client) {
    return renderTargetCall(client, "currentNativeInkRenderTargetState");
}

// Shared by initialise and resize, so both send the same keys for the layer's place and scale.
toolkit::Map placementArguments(const std::string& displayId, const DisplayBounds& bounds,
                                double dpiScale) {
    return toolkit::Map{{"displayId", displayId},
                        {"bounds", macOSDisplayBoundsMap(bounds)},
                        {"dpiScale", dpiScale}};
}

// The coroutines take the client by pointer and their requests by value: a frame outlives the
// call that started it.
toolkit::Task<StateResult> initializeSteps(const MacOSNativeClient* client,
                                           OverlayCompositorConfiguration configuration) {
    // The panel gets its frame first, and the ink layer is then initialised with the same bounds.
    // A failure here leaves the window configuration and the layer untouched.
    const auto framed =
        co_await MacOSNativeOverlayWindowService(*client).setBounds(configuration.bounds);
    if (!framed.isSuccess()) {
        co_return stepFailure(framed);
    }
    // Only failure matters here: the window state in a successful reply is dropped, since the last
    // call supplies the result.
    const auto configured = co_await MacOSNativeOverlayWindowService(*client).configure(
        OverlayWindowConfiguration{true, true, true, true});
    if (!configured.isSuccess()) {
        co_return stepFailure(configured);
    }
    co_return co_await renderTargetCall(
        client, "initializeNativeInkRenderTarget",
        placementArguments(configuration.displayId, configuration.bounds, configuration.dpiScale));
}

toolkit::Task<StateResult> passthroughSteps(const MacOSNativeClient* client,
                                            OverlayCompositorPointerPassthroughRequest request) {
    // The regions go out before the mode is switched, so the host already knows which rectangles
    // keep receiving clicks when pointer mode starts. Switching first would leave a gap in which
    // it worked with the old set.
    std::vector<MacOSNativeInteractiveRegion> regions;
    regions.reserve(request.regions.size());
    for (const OverlayCompositorInteractiveRegion& region : request.regions) {
        regions.push_back({region.left, region.top, region.right, region.bottom});
    }
    // A success whose value is false (the host kept no region) does not stop pointer mode.
    const auto published =
        co_await MacOSNativeOverlayInteractionService(*client).setInteractiveRegions(regions, 1.0);
    if (!published.isSuccess()) {
        co_return stepFailure(published);
    }
    // Reached only once the regions were accepted. The same path serves switching off:
    // request.enabled is passed on as it is, and the regions in the request are published either
    // way.
    const auto switched =
        co_await MacOSNativePointerModeService(*client).setEnabled(request.enabled);
    if (!switched.isSuccess()) {
        co_return stepFailure(switched);
    }
    co_return co_await currentState(client);
}

toolkit::Task<StateResult> alwaysOnTopSteps(const MacOSNativeClient* client) {
    // Built before the co_await: GCC 12 miscompiles braced lists of string literals inside one.
    toolkit::Map arguments{{"enabled", true}};
    // The reply describes the window, not the ink layer, so it is checked for success and the
    // layer's state is read with a second call.
    const auto raised = co_await client->invoke<MacOSNativeWindowState>(
        "setAlwaysOnTop", MacOSNativeWindowState::fromObject, PlatformServiceKind::overlayWindow,
        std::move(arguments));
    if (!raised.isSuccess()) {
        co_return stepFailure(raised);
    }
    co_return co_await currentState(client);
}

}  // namespace

OverlayCompositorService::Answer<OverlayCompositorCapabilities>
MacOSNativeOverlayCompositorService::getCapabilities() {
    // The call goes out as an overlayWindow request because the window answers it, while the
    // mapping to capabilities is labelled overlayCompositor.
    return client_
        ->invoke<MacOSNativeWindowState>("currentWindowState", MacOSNativeWindowState::fromObject,
                                         PlatformServiceKind::overlayWindow)
        .then([](const PlatformCallResult<MacOSNativeWindowState>& result) {
            return macOSMapSuccess(
                result,
                [](const MacOSNativeWindowState& state) {
                    return state.toOverlayCompositorCapabilities();
                },
                "currentWindowState", PlatformServiceKind::overlayCompositor);
        });
}

OverlayCompositorService::Answer<OverlayCompositorState>
MacOSNativeOverlayCompositorService::initialize(
    const OverlayCompositorConfiguration& configuration) {
    // The configuration is copied into the coroutine's frame, so the caller's object may go once
    // this returns. The frame holds the client pointer rather than this service, so it is the
    // client that must outlive the operation.
    return initializeSteps(client_, configuration);
}

OverlayCompositorService::Answer<OverlayCompositorState>
MacOSNativeOverlayCompositorService::resize(const OverlayCompositorResize& resize) {
    // Moves the ink layer alone; unlike initialise, it neither sets the panel's bounds nor
    // configures the window.
    return renderTargetCall(client_, "resizeNativeInkRenderTarget",
                            placementArguments(resize.displayId, resize.bounds, resize.dpiScale));
}

OverlayCompositorService::Answer<OverlayCompositorState>
MacOSNativeOverlayCompositorService::setVisible(bool visible) {
    return renderTargetCall(client_, "setNativeInkRenderTargetVisible",
                            toolkit::Map{{"visible", visible}});
}

OverlayCompositorService::Answer<OverlayCompositorState>
MacOSNativeOverlayCompositorService::submitFrame(const OverlayCompositorFrame& frame) {
    // The whole list is serialised before the host is called, so one command that cannot be
    // serialised keeps the entire frame back. With ten commands and a bad third one, none of the
    // ten is sent.
    toolkit::List commands;
    try {
        commands = OverlayCompositorCommandBridge::serialize(frame.commands);
    } catch (const std::invalid_argument&) {
        // A command that cannot be expressed is an ordinary failed result, which callers handle
        // like a failure reported by the host.
        return refusedFrame();
    } catch (const UnsupportedCommandError&) {
        return refusedFrame();
    } catch (...) {
        // Other exceptions, such as std::bad_alloc, become the future's error. They neither escape
        // to the caller directly nor pass for an unsupported frame.
        return toolkit::Future<StateResult>::failed(std::current_exception(), client_->executor());
    }
    // The sequence number travels with the commands in one message. The list is moved in, so it
    // must not be used after this call.
    return renderTargetCall(
        client_, "submitNativeInkFrame",
        toolkit::Map{{"sequence", frame.sequence}, {"commands", std::move(commands)}});
}

OverlayCompositorService::Answer<OverlayCompositorState>
MacOSNativeOverlayCompositorService::clear() {
    return renderTargetCall(client_, "clearNativeInkRenderTarget");
}

OverlayCompositorService::Answer<OverlayCompositorState>
MacOSNativeOverlayCompositorService::setPointerPassthrough(
    const OverlayCompositorPointerPassthroughRequest& request) {
    // The request, with its region list, is copied into the coroutine frame, as the steps read it
    // after suspending.
    return passthroughSteps(client_, request);
}

OverlayCompositorService::Answer<OverlayCompositorState>
MacOSNativeOverlayCompositorService::setAlwaysOnTop() {
    return alwaysOnTopSteps(client_);
}

// The future is already complete and holds a failed result rather than an error. It uses the
// client's executor, like the error path in submitFrame, so continuations are tied to the same
// executor in both cases.
OverlayCompositorService::Answer<OverlayCompositorState>
MacOSNativeOverlayCompositorService::refusedFrame() const {
    // Nothing was sent, so the host keeps what it drew before.
    return toolkit::Future<StateResult>::ready(
        StateResult::failed(
            NativeServiceFailure{PlatformServiceKind::overlayCompositor, "submitFrame",
                                 NativeFailureCode::unsupported, true,
                                 "macOS native ink requires serializable compositor commands."},
            CapabilityState::degraded),
        client_->executor());
}

}  // namespace corvane
