// The host's replies as the App reads them: the input is the raw answer to every call the App's
// services make, through the real client on a real in-process link. Every call settles, with an
// error only when the answer is no envelope at all; an operation of several calls stops at the
// first step that fails; what the readers derive stays consistent whatever the host claims.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "native/MacOSNativeApplicationLifecycleService.h"
#include "native/MacOSNativeChannels.h"
#include "native/MacOSNativeClient.h"
#include "native/MacOSNativeDisplayTopologyService.h"
#include "native/MacOSNativeHotkeyService.h"
#include "native/MacOSNativeOverlayCompositorService.h"
#include "native/MacOSNativeOverlayInteractionService.h"
#include "native/MacOSNativeOverlayWindowService.h"
#include "native/MacOSNativePointerModeService.h"
#include "native/MacOSNativeRecordingService.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/LocalLink.h"
#include "toolkit/messaging/MethodCodec.h"

namespace {

using namespace corvane;

class FixedRandom final : public RandomSource {
  public:
    std::uint64_t uniformBelow(std::uint64_t) override { return 0; }
};

// The host's side: every call gets the same answer, except that the first `plainSuccesses`
// calls since the count was reset succeed without a value; counts the calls.
struct ScriptedHost {
    ScriptedHost(toolkit::BinaryMessenger& host, toolkit::Bytes reply) : answer(std::move(reply)) {
        host.setHandler(kMacOSNativeMethodChannel,
                        [this](toolkit::Bytes, const toolkit::Reply& reply) {
                            reply(calls++ < plainSuccesses ? plainSuccess : answer);
                        });
    }

    void restart(int successes) {
        calls = 0;
        plainSuccesses = successes;
    }

    toolkit::Bytes answer;
    toolkit::Bytes plainSuccess =
        toolkit::encodeSuccess(toolkit::Map{{"ok", true}, {"capability", "supported"}});
    int calls = 0;
    int plainSuccesses = 0;
};

struct Reading {
    toolkit::ManualExecutor& executor;
    // Whether the answer decodes as a reply envelope; an answer that does not may settle a call
    // with an error, nothing else may.
    bool envelope;

    template <class T>
    std::optional<T> settle(const toolkit::Future<T>& future) const {
        executor.runUntilIdle();
        const auto* outcome = future.peek();
        FUZZ_CHECK(outcome != nullptr);
        if (!outcome->hasValue()) {
            FUZZ_CHECK(!envelope);
            return std::nullopt;
        }
        return outcome->value();
    }
};

void checkCapabilities(const OverlayCompositorCapabilities& capabilities) {
    const bool alpha = capabilities.supportsPerPixelAlpha;
    FUZZ_CHECK(capabilities.supportsPremultipliedAlpha == alpha);
    FUZZ_CHECK(!capabilities.supportsDirectComposition);
    FUZZ_CHECK(capabilities.fallbackReason.has_value() == !alpha);
    FUZZ_CHECK(capabilities.highlighterDegraded() == !alpha);
    FUZZ_CHECK(capabilities.capabilityState() ==
               (alpha ? CapabilityState::supported : CapabilityState::degraded));
}

void checkState(const std::optional<PlatformCallResult<OverlayCompositorState>>& result) {
    if (!result || !result->isSuccess()) {
        return;
    }
    const OverlayCompositorState& state = *result->value();
    checkCapabilities(state.capabilities);
    FUZZ_CHECK(state.hostWindowGlobalAlpha == 255 && !state.hostWindowUsesGlobalAlpha);
    FUZZ_CHECK(!state.nativeInkPaintingReady() || state.capabilities.supportsPerPixelAlpha);
    FUZZ_CHECK(!state.nativeInkVisiblePaintingReady() || state.nativeInkPaintingReady());
}

// An operation of several calls, run once for each step that the input answers first (the
// steps before it succeed): it makes every call and succeeds, or stops at that step.
template <class Operation>
void checkSteps(const Reading& reading, ScriptedHost& host, int steps, Operation operation) {
    for (int plain = 0; plain < steps; ++plain) {
        host.restart(plain);
        const auto result = reading.settle(operation());
        checkState(result);
        const bool succeeded = result && result->isSuccess();
        FUZZ_CHECK(host.calls == (succeeded ? steps : plain + 1));
    }
    host.restart(0);
}

void readCompositor(const Reading& reading, const MacOSNativeClient& client, ScriptedHost& host) {
    MacOSNativeOverlayCompositorService compositor(client);
    if (const auto capabilities = reading.settle(compositor.getCapabilities());
        capabilities && capabilities->isSuccess()) {
        checkCapabilities(*capabilities->value());
    }
    const DisplayBounds bounds{0, 0, 1280, 720};
    checkSteps(reading, host, 3, [&] { return compositor.initialize({"screen-0", bounds, 2.0}); });
    checkState(reading.settle(compositor.resize({"screen-0", bounds, 1.0})));
    checkState(reading.settle(compositor.setVisible(true)));
    checkState(reading.settle(compositor.clear()));
    checkSteps(reading, host, 3, [&] {
        return compositor.setPointerPassthrough(
            {true, {OverlayCompositorInteractiveRegion{0, 0, 4, 4}}});
    });
    checkSteps(reading, host, 2, [&] { return compositor.setAlwaysOnTop(); });
}

void checkFrame(const DisplayBounds& frame) {
    FUZZ_CHECK(std::isfinite(frame.x + frame.width) && std::isfinite(frame.y + frame.height));
    FUZZ_CHECK(frame.width > 0 && frame.height > 0);
}

void readWindowServices(const Reading& reading, const MacOSNativeClient& client) {
    reading.settle(MacOSNativeOverlayWindowService(client).configure({true, true, true, true}));
    reading.settle(MacOSNativeOverlayWindowService(client).setBounds({0, 0, 640, 480}));
    reading.settle(MacOSNativePointerModeService(client).setEnabled(true));
    reading.settle(MacOSNativeOverlayInteractionService(client).setInteractiveRegions(
        {MacOSNativeInteractiveRegion{0, 0, 10, 10}}, 1.0));
    reading.settle(MacOSNativeApplicationLifecycleService(client).requestTextInputFocus());

    if (const auto displays =
            reading.settle(MacOSNativeDisplayTopologyService(client).getDisplays());
        displays && displays->isSuccess()) {
        for (const DisplayInfo& display : *displays->value()) {
            // What the App would place a window on is a real frame.
            if (display.isUsable()) {
                checkFrame(display.bounds);
                checkFrame(display.visibleBounds);
                FUZZ_CHECK(std::isfinite(display.scaleFactor) && display.scaleFactor > 0);
            }
        }
    }
}

void readRecording(const Reading& reading, const MacOSNativeClient& client,
                   toolkit::BinaryMessenger& app) {
    MacOSNativeRecordingService recording(client, app);
    reading.settle(recording.permissionState());
    reading.settle(recording.getCapabilities());
    reading.settle(recording.start(RecordingConfig{.outputPath = "/nonexistent/take.mp4"}));
    reading.settle(recording.stop());
    reading.settle(recording.availableBytesForOutputPath("/nonexistent/take.mp4"));
}

void readHotkeys(const Reading& reading, const MacOSNativeClient& client,
                 toolkit::BinaryMessenger& app) {
    MacOSNativeHotkeyService hotkeys(client, app, std::make_shared<FixedRandom>(), nullptr);
    const auto registered = reading.settle(
        hotkeys.registerBinding(HotkeyBinding("Z", {HotkeyModifier::control}), HotkeyAction::undo));
    if (registered && registered->isSuccess() && registered->value()->registered) {
        // A registration that counts never carries the remark of one that does not.
        FUZZ_CHECK(registered->value()->reason != "invalidRegistrationIdentity" &&
                   registered->value()->reason != "unsupportedKeyCode");
    }
    reading.settle(hotkeys.unregisterBinding(HotkeyBinding("Z", {HotkeyModifier::control})));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    toolkit::Bytes reply(data, data + size);
    const bool envelope = reply.empty() || toolkit::decodeEnvelope(reply).ok();
    toolkit::ManualExecutor executor;
    toolkit::LocalLink link(executor);
    ScriptedHost host(link.host(), std::move(reply));
    const MacOSNativeClient client(link.app());
    const Reading reading{executor, envelope};

    readCompositor(reading, client, host);
    readWindowServices(reading, client);
    readRecording(reading, client, link.app());
    readHotkeys(reading, client, link.app());
    return 0;
}
