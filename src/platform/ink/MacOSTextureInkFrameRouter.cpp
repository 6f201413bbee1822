/*
 * Walks the render commands of one frame, numbers the strokes and sends each by brush form either
 * to the ink engine for a single processed frame or to the tile engine for a set of tiles. Both
 * paths fill a request, ask the cache for it, paint and store on a miss, and let the matching
 * bridge judge the result before it is wrapped as a command. Refusals travel back as values, and
 * the first one ends the walk. Nothing is kept here between calls; what lasts is in the caller's
 * cache, which is pruned after a frame that routed whole.
 */
#include "platform/ink/MacOSTextureInkFrameRouter.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <numbers>

#include "platform/ink/InkTileFrameCommandBridge.h"
#include "platform/ink/MacOSProcessedInkCommandBridge.h"

namespace corvane {

namespace {

// Sent for whatever canProcessStroke rejects, so a negative colour or an opacity above 1 is
// reported with this text too.
constexpr const char* kUnsupportedStrokeMessage =
    "macOS texture native ink requires finite stroke samples and style.";

enum class StrokeRoute { geometry, texture, unsupported };

// tileKind is read on the texture route alone, so the other rows carry pencil as a filler.
// minimumRadiusFactor counts for each form, because settingsFor reads it without looking at the
// route.
struct FormRoute {
    StrokeRoute route;
    TextureBrushTileKind tileKind;
    double minimumRadiusFactor;
};

FormRoute routeFor(RenderBrushForm form) {
    switch (form) {
        case RenderBrushForm::solid:
            return {StrokeRoute::geometry, TextureBrushTileKind::pencil, 0.5};
        case RenderBrushForm::tapered:
            return {StrokeRoute::unsupported, TextureBrushTileKind::pencil, 0.175};
        case RenderBrushForm::calligraphy:
            return {StrokeRoute::geometry, TextureBrushTileKind::pencil, 0.2};
        case RenderBrushForm::marker:
            return {StrokeRoute::unsupported, TextureBrushTileKind::pencil, 0.36};
        case RenderBrushForm::textured:
            return {StrokeRoute::texture, TextureBrushTileKind::pencil, 0.2};
        case RenderBrushForm::inkBrush:
            return {StrokeRoute::texture, TextureBrushTileKind::inkBrush, 0.15};
        case RenderBrushForm::dryBrush:
            return {StrokeRoute::texture, TextureBrushTileKind::dryBrush, 0.16};
    }
    // Reached by a value that none of the cases names; it is refused later as an unsupported form
    // rather than painted with some other brush.
    return {StrokeRoute::unsupported, TextureBrushTileKind::pencil, 0.5};
}

// The names end up in the refusal message of route and decide nothing. They are views of string
// literals, so they stay valid after the return.
std::string_view commandTypeName(BoardRenderCommandKind kind) {
    switch (kind) {
        case BoardRenderCommandKind::beginFrame:
            return "BeginFrameCommand";
        case BoardRenderCommandKind::clear:
            return "ClearCommand";
        case BoardRenderCommandKind::drawStroke:
            return "DrawStrokeCommand";
        case BoardRenderCommandKind::drawLine:
            return "DrawLineCommand";
        case BoardRenderCommandKind::drawArrow:
            return "DrawArrowCommand";
        case BoardRenderCommandKind::drawRectangle:
            return "DrawRectangleCommand";
        case BoardRenderCommandKind::drawEllipse:
            return "DrawEllipseCommand";
        case BoardRenderCommandKind::drawText:
            return "DrawTextCommand";
        case BoardRenderCommandKind::drawNumberedMarker:
            return "DrawNumberedMarkerCommand";
        case BoardRenderCommandKind::drawLaserTrail:
            return "DrawLaserTrailCommand";
        case BoardRenderCommandKind::commitFrame:
            return "CommitFrameCommand";
    }
    return "RenderCommand";
}

// Shared by route and canNativePaintFrame, so that both skip the same kinds; a kind added here
// must be one the native layer can leave out without changing the picture.
bool passesOver(BoardRenderCommandKind kind) {
    return kind == BoardRenderCommandKind::beginFrame || kind == BoardRenderCommandKind::clear ||
           kind == BoardRenderCommandKind::commitFrame;
}

MacOSTextureInkRoutingResult accepted(std::shared_ptr<const OverlayCompositorCommand> command) {
    MacOSTextureInkRoutingResult result;
    result.commands.push_back(std::move(command));
    return result;
}

InkInputBatch batchOf(const DrawStrokeCommand& stroke) {
    // The stroke being drawn shares the draft's list, which grows in place: the frame cache keeps
    // the request to tell later submissions apart, so it must hold the samples as they are now.
    if (stroke.isCurrentInput()) {
        return InkInputBatch(stroke.samples());
    }
    // A committed stroke's list is immutable and shared, so the batch needs no copy of it.
    return InkInputBatch(stroke.sampleList());
}

// Exceptions from the engine are not caught on this path and leave route altogether, unlike those
// of the texture path.
MacOSTextureInkRoutingResult routeGeometry(const DrawStrokeCommand& stroke, std::int64_t sequence,
                                           const InkEngine& pipeline,
                                           TextureTileFrameCache* frameCache) {
    const RenderStrokeStyle& style = stroke.style();
    ProcessedStrokeFrameRequest request{stroke.id(), sequence, batchOf(stroke), style.argbColor,
                                        MacOSTextureInkFrameRouter::settingsFor(style)};
    // No cache and a cache miss both give an empty optional, so one branch below makes the frame
    // in either case.
    std::optional<ProcessedStrokeFrame> made =
        frameCache ? frameCache->find(request) : std::nullopt;
    if (!made) {
        made = pipeline.processPressurePenFrame(request.batch, request.argbColor, sequence,
                                                request.settings, request.strokeId);
        if (frameCache) {
            // Must come before the move below, which would leave the cache a moved-from frame. It
            // also comes before the verdict, so a frame the bridge refuses has been handed to the
            // cache as well and is judged again when found.
            frameCache->store(request, *made);
        }
    }
    auto frame = std::make_shared<const ProcessedStrokeFrame>(std::move(*made));
    MacOSProcessedInkFrameSupport verdict = MacOSProcessedInkCommandBridge::evaluateFrame(*frame);
    if (!verdict.supported) {
        // Both optionals are read unchecked: this relies on a refused verdict carrying its code
        // and its message.
        return MacOSTextureInkRoutingResult::refused(std::move(*verdict.reasonCode),
                                                     std::move(*verdict.message));
    }
    return accepted(std::make_shared<const MacOSProcessedInkFrameCommand>(std::move(frame)));
}

MacOSTextureInkRoutingResult routeTexture(const DrawStrokeCommand& stroke, std::int64_t sequence,
                                          TextureBrushTileKind tileKind,
                                          const TextureTileFrameEngine& tileEngine,
                                          TextureTileFrameCache* frameCache) {
    const RenderStrokeStyle& style = stroke.style();
    // The same object is the key of the lookup, the order to the tile engine and the key of the
    // store, so each field has to be set before the first of these uses.
    TextureTileFrameRequest request;
    request.strokeId = stroke.id();
    request.sequence = sequence;
    request.batch = batchOf(stroke);
    request.settings = MacOSTextureInkFrameRouter::settingsFor(style);
    request.argbColor = style.argbColor;
    request.tileKind = tileKind;
    request.tileSize = MacOSTextureInkFrameRouter::kTileSize;
    request.contentsScale = 1.0;
    request.maxFrameBytes = InkTileFrame::kMaxFrameBytes;
    request.grainSeed = MacOSTextureInkFrameRouter::kGrainSeed;
    // A stroke gets another ownership once it is committed, so its request changes at that moment
    // even when its samples and style do not.
    request.frameOwnership = stroke.isCurrentInput()
                                 ? ProcessedStrokeFrameOwnership::loomCurrentInputNativeFrameCache
                                 : ProcessedStrokeFrameOwnership::loomSessionNativeFrameCache;

    std::optional<InkTileFrame> kept = frameCache ? frameCache->find(request) : std::nullopt;
    if (!kept) {
        // A stroke that changed, such as the one being drawn, is painted again from its earlier
        // tiles; taken out first, they go if this paint throws.
        const std::optional<PaintedTextureTileFrame> earlier =
            frameCache ? frameCache->take(request.strokeId) : std::nullopt;
        // The pointer refers to the local optional, which outlives the call; null means there are
        // no earlier tiles to start from.
        kept = tileEngine.processTextureTileFrame(request, earlier ? &*earlier : nullptr);
        if (frameCache) {
            // Puts back an entry for the stroke that take removed above, and has to run before the
            // frame is moved out below.
            frameCache->store(request, *kept);
        }
    }
    auto frame = std::make_shared<const InkTileFrame>(std::move(*kept));
    InkTileFrameSupport verdict = InkTileFrameCommandBridge::evaluateFrame(*frame);
    if (!verdict.supported) {
        return MacOSTextureInkRoutingResult::refused(std::move(*verdict.reasonCode),
                                                     std::move(*verdict.message));
    }
    return accepted(std::make_shared<const InkTileFrameCommand>(std::move(frame)));
}

// The order of the tests decides the answer: a stroke with an invalid style is refused even
// without samples, while a valid one without samples passes before its brush form is looked at.
MacOSTextureInkRoutingResult routeStroke(const DrawStrokeCommand& stroke, std::int64_t sequence,
                                         const InkEngine& pipeline,
                                         const TextureTileFrameEngine& tileEngine,
                                         bool textureRoutingEnabled,
                                         TextureTileFrameCache* frameCache) {
    if (!MacOSTextureInkFrameRouter::canProcessStroke(stroke)) {
        return MacOSTextureInkRoutingResult::refused("unsupported_stroke",
                                                     kUnsupportedStrokeMessage);
    }
    // The default result is ok with no commands, so the frame goes on and the stroke still uses up
    // its number.
    if (stroke.samples().empty()) {
        return {};
    }
    const FormRoute form = routeFor(stroke.style().brushForm);
    switch (form.route) {
        case StrokeRoute::geometry:
            return routeGeometry(stroke, sequence, pipeline, frameCache);
        case StrokeRoute::texture:
            break;
        case StrokeRoute::unsupported:
            return MacOSTextureInkRoutingResult::refused(
                "unsupported_brush_form",
                "macOS native ink only routes geometry brushes or texture tile brushes.");
    }
    // Tested after the form, so geometry brushes are routed even while tiles are switched off.
    if (!textureRoutingEnabled) {
        return MacOSTextureInkRoutingResult::refused(
            "texture_tile_routing_disabled",
            "macOS texture tile routing is disabled; using Vellum fallback.");
    }
    // Covers the cache and bridge calls of the texture path as well as the painting; a throw from
    // any of them refuses the frame instead of leaving route.
    try {
        return routeTexture(stroke, sequence, form.tileKind, tileEngine, frameCache);
    } catch (const std::exception& error) {
        return MacOSTextureInkRoutingResult::refused("texture_tile_generation_failed",
                                                     error.what());
    } catch (...) {
        // A thrown object that is not a std::exception offers no text to pass on, hence the fixed
        // message.
        return MacOSTextureInkRoutingResult::refused("texture_tile_generation_failed",
                                                     "Texture tile generation failed.");
    }
}

bool allValuesFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

MacOSTextureInkRoutingResult MacOSTextureInkFrameRouter::route(
    const BoardRenderCommandList& commands, const InkEngine& pipeline, std::int64_t frameSequence,
    const TextureTileFrameEngine& tileEngine, bool textureRoutingEnabled,
    TextureTileFrameCache* frameCache) {
    // The numbers stay apart between frames only while they fit; wrapping would hand a later
    // stroke the number of an earlier frame's stroke, so such a frame is painted in the app.
    std::int64_t strokeSequence = 0;
    // The builtin returns true on overflow, and the flag keeps that outcome until a stroke needs a
    // number, so a frame without strokes still routes. Frame 7 starts from 7000 and its strokes
    // get 7001, 7002 and so on. The largest frame that fits, 9223372036854775, leaves room for 807
    // strokes; the 808th is refused.
    const bool numberable =
        !__builtin_mul_overflow(frameSequence, kStrokesPerFrame, &strokeSequence);
    MacOSTextureInkRoutingResult result;
    for (const BoardRenderCommandPtr& command : commands) {
        if (passesOver(command->kind())) {
            continue;
        }
        const DrawStrokeCommand* stroke = command->asDrawStroke();
        if (stroke == nullptr) {
            return MacOSTextureInkRoutingResult::refused(
                "unsupported_command", "macOS texture native ink cannot render " +
                                           std::string(commandTypeName(command->kind())) + ".");
        }
        // The flag is tested first, so the addition never runs on a wrapped base. Adding inside
        // the condition also makes the first number the base plus one.
        if (!numberable || __builtin_add_overflow(strokeSequence, 1, &strokeSequence)) {
            return MacOSTextureInkRoutingResult::refused(
                "invalid_frame_sequence",
                "macOS native ink stroke sequence is outside the 64-bit range.");
        }
        MacOSTextureInkRoutingResult routed = routeStroke(
            *stroke, strokeSequence, pipeline, tileEngine, textureRoutingEnabled, frameCache);
        // Returning the stroke's own result passes on its code and message and drops the commands
        // gathered from earlier strokes.
        if (!routed.ok) {
            return routed;
        }
        for (auto& routedCommand : routed.commands) {
            result.commands.push_back(std::move(routedCommand));
        }
    }
    // Only a routed frame shows the whole board; a refused one stopped part-way through it.
    if (frameCache) {
        frameCache->dropUnused();
    }
    return result;
}

// Runs no engine, so true is not a promise: route can still refuse for the sequence, the tile
// switch, a failed tile paint or a bridge's verdict. An empty list gives true.
bool MacOSTextureInkFrameRouter::canNativePaintFrame(const BoardRenderCommandList& commands) {
    return std::all_of(commands.begin(), commands.end(), [](const BoardRenderCommandPtr& command) {
        if (passesOver(command->kind())) {
            return true;
        }
        const DrawStrokeCommand* stroke = command->asDrawStroke();
        return stroke != nullptr && canProcessStroke(*stroke) &&
               routeFor(stroke->style().brushForm).route != StrokeRoute::unsupported;
    });
}

// Opacity may be exactly 0 or 1, while thickness and aspect ratio must be above 0. Tapers,
// velocity opacity, rotation, hardness and grain need only be finite, whatever their sign or size.
// A stroke without samples passes the sample test.
bool MacOSTextureInkFrameRouter::canProcessStroke(const DrawStrokeCommand& stroke) {
    const bool finiteSamples = std::all_of(
        stroke.samples().begin(), stroke.samples().end(), [](const InkInputSample& sample) {
            return allValuesFinite({sample.x(), sample.y(), sample.pressure()});
        });
    const RenderStrokeStyle& s = stroke.style();
    // The finite tests beside the comparisons matter for infinity, which would pass "above 0"; NaN
    // fails the comparisons anyway.
    return finiteSamples && s.argbColor >= 0 && std::isfinite(s.opacity) && s.opacity >= 0.0 &&
           s.opacity <= 1.0 && std::isfinite(s.thickness) && s.thickness > 0.0 &&
           allValuesFinite({s.startTaper, s.endTaper, s.velocityOpacity}) &&
           std::isfinite(s.footprintAspectRatio) && s.footprintAspectRatio > 0.0 &&
           allValuesFinite({s.rotation, s.hardness, s.grain});
}

PressurePenSettings MacOSTextureInkFrameRouter::settingsFor(const RenderStrokeStyle& style) {
    PressurePenSettings settings;
    settings.brushKind = brushKindFor(style.brushForm);
    // Thickness is a diameter, so it is halved. A thickness of 0.6 gives 0.3, which is raised to
    // 0.5.
    settings.maxRadius = std::max(0.5, style.thickness / 2.0);
    // An inkBrush of thickness 8 has a maximum of 4 and a minimum of 4 x 0.15 = 0.6; at thickness
    // 2 the product 0.15 is raised to 0.2. The minimum stays below the maximum, which is at least
    // 0.5, while the factors go no higher than 0.5.
    settings.minRadius =
        std::max(0.2, settings.maxRadius * routeFor(style.brushForm).minimumRadiusFactor);
    settings.opacity = style.opacity;
    // This value and the next four are the same for every stroke; brushes differ through their
    // form and style alone.
    settings.smoothing = 0.25;
    settings.resampleSpacing = 1.0;
    settings.pressureMin = 0.0;
    settings.pressureMax = 1.0;
    settings.pressureGamma = 1.0;
    settings.startTaper = style.startTaper;
    settings.endTaper = style.endTaper;
    settings.velocityOpacity = style.velocityOpacity;
    settings.footprintAspectRatio = style.footprintAspectRatio;
    // The style holds radians and the settings take degrees: pi / 2 becomes 90.
    settings.rotationDegrees = style.rotation * 180.0 / std::numbers::pi;
    settings.hardness = style.hardness;
    settings.grain = style.grain;
    return settings;
}

}  // namespace corvane
