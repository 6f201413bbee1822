/*
 * Sends one board frame to the host's overlay compositor as native ink, and clears it again. A
 * submit passes through cheap checks, command building, routing and the host call, and stops at
 * the first stage that refuses. Refusals come back as ordinary results with a reason code;
 * exceptions while building or routing come back as a failed future. The host's answer is then
 * condensed into the same result type, with the compositor state added as diagnostics.
 */
#include "app/runtime/RuntimeNativeInk.h"

#include <exception>

#include "app/controllers/NativeInkSubmitPolicy.h"
#include "app/runtime/OverlayCompositorStatus.h"
#include "platform/ink/MacOSTextureInkFrameRouter.h"
#include "rendering/BoardRenderCommandBuilder.h"
#include "rendering/FrameLifetimes.h"

namespace corvane {

namespace {

// Sets only the count and the reason, leaving the other fields at their defaults. The count is 0
// when the refusal comes before the commands are built.
NativeInkSubmitResult notSubmitted(std::int64_t commandCount, std::string reasonCode,
                                   std::optional<std::string> message = std::nullopt) {
    NativeInkSubmitResult result;
    result.commandCount = commandCount;
    result.reasonCode = std::move(reasonCode);
    result.reasonMessage = std::move(message);
    return result;
}

// The steps build on each other: the submit outcome feeds the painting decision, and both feed the
// final reason code. A successful call alone therefore does not settle that native ink is
// painting.
NativeInkSubmitResult resultOf(const PlatformCallResult<OverlayCompositorState>& answer,
                               std::int64_t commandCount) {
    const std::optional<OverlayCompositorState>& state = answer.value();
    const std::optional<NativeServiceFailure>& failure = answer.failure();
    NativeInkSubmitResult result;
    result.submitted = answer.isSuccess();
    result.nativePainting =
        NativeInkSubmitPolicy::shouldUseNativePaintingAfterSubmit(state, result.submitted);
    result.commandCount = commandCount;
    std::optional<std::string> reasonCode;
    // The most specific source comes first: the renderer's code, then the parser's, and the call's
    // failure code only when the state names neither.
    if (state && state->lastRendererReasonCode) {
        reasonCode = state->lastRendererReasonCode;
    } else if (state && state->lastParserReasonCode) {
        reasonCode = state->lastParserReasonCode;
    } else if (failure) {
        reasonCode = std::string(nativeFailureCodeName(failure->code));
    }
    // The policy has the last word on the code, since it also sees the state, the submit outcome
    // and the painting decision.
    result.reasonCode = NativeInkSubmitPolicy::nativePaintingRejectionReasonCode(
        std::move(reasonCode), state, result.submitted, result.nativePainting);
    // Picked in the same order as the code but on its own, so a renderer code without a message
    // can appear beside the parser's message.
    if (state && state->lastRendererReasonMessage) {
        result.reasonMessage = state->lastRendererReasonMessage;
    } else if (state && state->lastParserReasonMessage) {
        result.reasonMessage = state->lastParserReasonMessage;
    } else if (failure) {
        result.reasonMessage = failure->message;
    }
    if (state) {
        result.diagnostics = nativeInkStateDiagnostics(*state);
    }
    return result;
}

}  // namespace

DiagnosticProperties nativeInkStateDiagnostics(const OverlayCompositorState& state) {
    const OverlayCompositorCapabilities& capabilities = state.capabilities;
    DiagnosticProperties properties;
    properties.emplace("fallbackKind",
                       overlayCompositorFallbackKindName(capabilities.fallbackKind));
    properties.emplace("capabilityState", capabilityStateName(capabilities.capabilityState()));
    // Needs both abilities: per-pixel alpha without premultiplied alpha gives false.
    properties.emplace("hasProductAlphaPath", capabilities.supportsPerPixelAlpha &&
                                                  capabilities.supportsPremultipliedAlpha);
    properties.emplace("nativeInkPaintingReady", state.nativeInkPaintingReady());
    properties.emplace("nativeInkVisiblePaintingReady", state.nativeInkVisiblePaintingReady());
    properties.emplace("surfaceInitialized", state.surfaceInitialized);
    properties.emplace("transparentClearSucceeded", state.transparentClearSucceeded);
    properties.emplace("commandDrawingSucceeded", state.commandDrawingSucceeded);
    properties.emplace("presentCommitSucceeded", state.presentCommitSucceeded);
    properties.emplace("hostWindowVisible", state.hostWindowVisible);
    // This host composes the window without a global alpha.
    properties.emplace("hostWindowGlobalAlpha", 255);
    properties.emplace("hostWindowUsesGlobalAlpha", false);
    properties.emplace("lastFrameAccepted", state.lastFrameAccepted);
    properties.emplace("lastCommandCount", state.lastCommandCount);
    properties.emplace("lastParsedCommandCount", state.lastParsedCommandCount);
    properties.emplace("lastDrawnCommandCount", state.lastDrawnCommandCount);
    properties.emplace("lastUnsupportedCommandCount", state.lastUnsupportedCommandCount);
    return properties;
}

// Needs a current executor on the calling thread, even for answers that are ready at once. The
// arguments are read before the return, and the continuation attached here keeps only the command
// count.
toolkit::Future<NativeInkSubmitResult> runtimeSubmitMacOSNativeInkFrame(
    OverlayCompositorService& compositor, const NativeInkFrame& frame, const InkEngine& pipeline,
    const TextureTileFrameEngine& tileEngine, bool nativeCompositorInk,
    TextureTileFrameCache* tileCache) {
    toolkit::Executor& executor = toolkit::Executor::requireCurrent();
    using Answer = toolkit::Future<NativeInkSubmitResult>;
    // A missing session gets the same code as an opaque board, and the null test must come first
    // because the second test dereferences the pointer.
    if (frame.session == nullptr ||
        frame.session->backgroundMode() != BoardBackgroundMode::transparent) {
        return Answer::ready(notSubmitted(0, "non_transparent_board"), executor);
    }
    // Written as a negated "greater than" so that NaN is refused too; "width <= 0.0" is false for
    // NaN and would let it through.
    if (!(frame.width > 0.0) || !(frame.height > 0.0)) {
        return Answer::ready(notSubmitted(0, "invalid_viewport"), executor);
    }
    BoardRenderCommandList commands;
    MacOSTextureInkRoutingResult routed;
    // Turns an exception into a failed future, so a caller meets errors from these two steps in
    // the same place as those of the host call.
    try {
        commands = BoardRenderCommandBuilder::instance().build(
            *frame.session, FadingInkLifetime(frame.fadingInkLifetime),
            LaserTrailLifetime(frame.laserTrailLifetime), frame.timestamp, frame.currentItem,
            frame.laserTrail);
        routed = MacOSTextureInkFrameRouter::route(commands, pipeline, frame.sequence, tileEngine,
                                                   nativeCompositorInk, tileCache);
    } catch (...) {
        return Answer::failed(std::current_exception(), executor);
    }
    // Counts the commands as built, not as routed, so refused and submitted frames report the same
    // measure.
    const auto commandCount = static_cast<std::int64_t>(commands.size());
    // The router's refusal is an answer, not an error. The fixed code and message fill in only
    // where the router gave none.
    if (!routed.ok) {
        return Answer::ready(
            notSubmitted(
                commandCount, routed.reasonCode.value_or("unsupported_commands"),
                routed.message.value_or("macOS texture native ink cannot render this frame.")),
            executor);
    }
    // The host gets the same sequence number the router was given. The routed commands are moved
    // out, so they must not be read after this point.
    return compositor
        .submitFrame(OverlayCompositorFrame{frame.sequence, std::move(routed.commands)})
        .then([commandCount](const PlatformCallResult<OverlayCompositorState>& answer) {
            return resultOf(answer, commandCount);
        });
}

// A failed call result becomes false, while a failed future stays failed, so callers have two
// outcomes to handle besides true.
toolkit::Future<bool> runtimeClearMacOSNativeInkFrame(OverlayCompositorService& compositor) {
    return compositor.clear().then([](const PlatformCallResult<OverlayCompositorState>& answer) {
        return answer.isSuccess();
    });
}

toolkit::Future<bool> runtimeClearNativeInkFrame(TextureTileFrameCache& cache,
                                                 OverlayCompositorService& compositor) {
    // Cleared before the host is asked, so the cached tiles are dropped even when the host's clear
    // then reports failure.
    cache.clear();
    return runtimeClearMacOSNativeInkFrame(compositor);
}

bool runtimeCanNativeInkPaintFrame(const BoardRenderCommandList& commands,
                                   bool nativeCompositorInk) {
    // With the switch off the answer is false without looking at the commands.
    return nativeCompositorInk && MacOSTextureInkFrameRouter::canNativePaintFrame(commands);
}

}  // namespace corvane
