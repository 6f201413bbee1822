/*
 * Lets tests run the macOS services without a native side: the services share one client, whose
 * link leads to a host that answers by method name. The constructor gives the overlay methods
 * their usual replies, failNthCall changes one of them, and calls and events read back what
 * happened. The link is built on a manual executor, which the test has to run itself.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "diagnostics/InMemoryDiagnosticLogger.h"
#include "native/MacOSNativeApplicationLifecycleService.h"
#include "native/MacOSNativeClient.h"
#include "native/MacOSNativeDisplayTopologyService.h"
#include "native/MacOSNativeOverlayCompositorService.h"
#include "native/MacOSNativeOverlayInteractionService.h"
#include "native/MacOSNativeOverlayWindowService.h"
#include "native/MacOSNativePointerModeService.h"
#include "native/support/FakeNativeHost.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/LocalLink.h"

namespace corvane::testing {

// The real services over the real link to the fake host, every overlay method answering success
// until a test scripts it otherwise, and a logger whose events the tests read.
struct HostFixture {
    HostFixture() {
        // The members are initialized before this body runs, so host is ready although it is
        // declared further down.
        for (const char* method :
             {"setOverlayBounds", "configureOverlay", "setAlwaysOnTop", "setClickThrough",
              "currentWindowState", "setInteractiveRegions", "requestTextInputFocus",
              "initializeNativeInkRenderTarget", "resizeNativeInkRenderTarget",
              "setNativeInkRenderTargetVisible", "currentNativeInkRenderTargetState"}) {
            host.answer(method, usualAnswer(method));
        }
    }

    // Every later call of `method` answers as before, except its nth (from 1) call from now.
    void failNthCall(const std::string& method, int nth, HostAnswer failure) {
        const HostAnswer usual = usualAnswer(method);
        // The counter is shared because the lambda cannot change its own captures, and copies of
        // it must count together. With nth = 2 the calls get the usual answer, then the failure,
        // then the usual answer again. A second failNthCall for the same method replaces this
        // script and starts a new count.
        auto count = std::make_shared<int>(0);
        host.answer(method,
                    [=](const toolkit::Value&) { return ++*count == nth ? failure : usual; });
    }

    // The method channel's calls in order, with the switch of "setClickThrough" and
    // "setNativeInkRenderTargetVisible" and the visibility of "configureOverlay" spelled out.
    std::vector<std::string> calls() const {
        std::vector<std::string> calls;
        for (const HostCall& call : host.calls()) {
            const toolkit::Map* arguments = call.arguments.asMap();
            const char* key = call.method == "setClickThrough"                   ? "enabled"
                              : call.method == "configureOverlay"                ? "visible"
                              : call.method == "setNativeInkRenderTargetVisible" ? "visible"
                                                                                 : nullptr;
            const toolkit::Value* flag =
                key != nullptr && arguments != nullptr ? arguments->find(key) : nullptr;
            // A call without the argument, or with one that is not a boolean, is listed by its
            // bare name. Otherwise a click-through switched on reads "setClickThrough:on".
            if (flag != nullptr && flag->asBool() != nullptr) {
                calls.push_back(call.method + (*flag->asBool() ? ":on" : ":off"));
            } else {
                calls.push_back(call.method);
            }
        }
        return calls;
    }

    // The logger is also built with 200; change the two numbers together.
    std::vector<DiagnosticEvent> events() const { return logger->recentEvents(200); }

    HostAnswer usualAnswer(const std::string& method) const {
        if (method == "setInteractiveRegions" || method == "requestTextInputFocus") {
            return HostAnswer::success(true);
        }
        // Matches the four ink target methods by the part of the name they share. Their reply
        // wraps the window state in a map, while the remaining methods return that state directly.
        if (method.find("NativeInkRenderTarget") != std::string::npos) {
            return HostAnswer::success(toolkit::Map{
                {"visible", true}, {"surfaceInitialized", true}, {"windowState", windowState()}});
        }
        return HostAnswer::success(windowState());
    }

    // A fixed reply that does not follow the calls: clickThrough stays false even after a test has
    // switched it on.
    static toolkit::Map windowState() {
        return toolkit::Map{{"visible", true},     {"transparent", true},
                            {"nonOpaque", true},   {"clearBackground", true},
                            {"layerBacked", true}, {"clickThrough", false}};
    }

    // Keep this order: the link needs the executor, the host and client need the link, and the
    // services need the client. Destruction runs the other way, so no member outlives what it was
    // built on.
    toolkit::ManualExecutor executor;
    toolkit::LocalLink link{executor};
    FakeNativeHost host{link.host()};
    MacOSNativeClient client{link.app()};
    MacOSNativePointerModeService pointerMode{client};
    MacOSNativeOverlayWindowService overlayWindow{client};
    MacOSNativeOverlayCompositorService compositor{client};
    MacOSNativeOverlayInteractionService interaction{client};
    MacOSNativeDisplayTopologyService topology{client};
    MacOSNativeApplicationLifecycleService lifecycle{client};
    std::shared_ptr<InMemoryDiagnosticLogger> logger =
        std::make_shared<InMemoryDiagnosticLogger>(200);
};

}  // namespace corvane::testing
