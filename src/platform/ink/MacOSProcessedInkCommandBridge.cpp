/*
 * Checks a processed stroke frame against what the host's ink layer accepts, then wraps it as one
 * command that writes itself as nested maps of frame, brush commands and dabs. fromProcessedFrame
 * calls evaluateFrame, which runs evaluateCommand on the brush commands in order and passes on the
 * first refusal. The map writers check nothing themselves, so that pass is what keeps NaN and
 * infinity out of the channel. The command shares ownership of the frame and reads it each time
 * toJsonMap runs.
 */
#include "platform/ink/MacOSProcessedInkCommandBridge.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace corvane {

namespace {

// One NaN or infinity fails the whole list; sign and range are not looked at.
bool allFinite(std::initializer_list<double> values) {
    for (const double value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

// The blend mode the host draws a command kind with, and the refusal for any other.
struct RequiredBlend {
    ProcessedBrushBlendMode mode;
    const char* reasonCode;
    // Ends in "got " because evaluateCommand appends the name of the offending mode and a full
    // stop.
    const char* messagePrefix;
};

RequiredBlend requiredBlendFor(ProcessedBrushCommandKind kind) {
    switch (kind) {
        case ProcessedBrushCommandKind::marker:
            return {ProcessedBrushBlendMode::marker, "unsupported_marker_blend_mode",
                    "macOS native marker commands require marker blend; got "};
        case ProcessedBrushCommandKind::eraseMask:
            return {ProcessedBrushBlendMode::eraseMask, "unsupported_erase_mask_blend_mode",
                    "macOS native eraseMask commands require eraseMask blend; got "};
        // These kinds leave the switch for the sourceOver return below it. With no default label,
        // a compiler that warns about unhandled enumerators can point out a new kind here.
        case ProcessedBrushCommandKind::ribbon:
        case ProcessedBrushCommandKind::calligraphyRibbon:
        case ProcessedBrushCommandKind::dab:
            break;
    }
    return {ProcessedBrushBlendMode::sourceOver, "unsupported_blend_mode",
            "macOS native ink currently supports sourceOver for ribbon and dab commands; got "};
}

// Writes the same nine fields that evaluateCommand tests for finiteness; a field added to one
// belongs in the other too.
toolkit::Map dabMap(const ProcessedInkDab& dab) {
    return toolkit::Map{
        {"x", dab.x},
        {"y", dab.y},
        {"radius", dab.radius},
        {"opacity", dab.opacity},
        {"velocity", dab.velocity},
        {"rotation", dab.rotation},
        {"aspectRatio", dab.aspectRatio},
        {"hardness", dab.hardness},
        {"grain", dab.grain},
    };
}

toolkit::Map brushCommandMap(const ProcessedBrushCommand& command) {
    toolkit::List dabs;
    dabs.reserve(command.dabs().size());
    for (const ProcessedInkDab& dab : command.dabs()) {
        dabs.emplace_back(dabMap(dab));
    }
    toolkit::Map map{
        {"kind", processedBrushCommandKindName(command.kind())},
        {"blendMode", processedBrushBlendModeName(command.blendMode())},
        {"argbColor", command.argbColor()},
        {"opacity", command.opacity()},
        {"strokeCap", processedStrokeCapName(command.strokeCap())},
        {"strokeJoin", processedStrokeJoinName(command.strokeJoin())},
    };
    // Added by move after the literal, since elements of an initializer list can only be copied
    // out of it.
    map.set("dabs", std::move(dabs));
    return map;
}

}  // namespace

// Tile frames use this writer as well, so both frame types send dirtyBounds in one shape.
toolkit::Map inkFrameBoundsMap(const ProcessedStrokeBounds& bounds) {
    return toolkit::Map{
        {"left", bounds.left},
        {"top", bounds.top},
        {"right", bounds.right},
        {"bottom", bounds.bottom},
    };
}

toolkit::Map MacOSProcessedInkFrameCommand::toJsonMap() const {
    toolkit::List commands;
    commands.reserve(frame_->commands().size());
    // The frame's command order is kept, and a frame without commands sends an empty list instead
    // of dropping the key.
    for (const ProcessedBrushCommand& command : frame_->commands()) {
        commands.emplace_back(brushCommandMap(command));
    }
    // formatVersion spells out std::int64_t so that its type does not depend on how a plain int
    // literal would convert.
    toolkit::Map map{
        {"type", "processedStrokeFrame"},
        {"formatVersion", std::int64_t{1}},
        {"strokeId", frame_->strokeId()},
        {"sequence", frame_->sequence()},
        {"coordinateSpace", "boardLogical"},
        {"dirtyBounds", inkFrameBoundsMap(frame_->dirtyBounds())},
        {"inputAlphaFormat", "straightSrgb"},
        {"outputAlphaFormat", "premultipliedNative"},
        {"frameOwnership", processedStrokeFrameOwnershipName(frame_->frameOwnership())},
    };
    map.set("commands", std::move(commands));
    return map;
}

MacOSProcessedInkFrameSupport MacOSProcessedInkCommandBridge::evaluateFrame(
    const ProcessedStrokeFrame& frame) {
    const ProcessedStrokeBounds& bounds = frame.dirtyBounds();
    // Bounds come before commands, so a frame with both infinite bounds and a bad command reports
    // invalid_dirty_bounds.
    if (!allFinite({bounds.left, bounds.top, bounds.right, bounds.bottom})) {
        return NativeInkFrameSupport::refused("invalid_dirty_bounds",
                                              "macOS native ink requires finite dirty bounds.");
    }
    // A frame with no commands passes once its bounds are finite.
    for (const ProcessedBrushCommand& command : frame.commands()) {
        MacOSProcessedInkFrameSupport verdict = evaluateCommand(command);
        if (!verdict.supported) {
            return verdict;
        }
    }
    return NativeInkFrameSupport::accepted();
}

MacOSProcessedInkFrameSupport MacOSProcessedInkCommandBridge::evaluateCommand(
    const ProcessedBrushCommand& command) {
    const RequiredBlend blend = requiredBlendFor(command.kind());
    // The mode must equal the one its kind requires: a marker command with sourceOver is refused
    // as unsupported_marker_blend_mode, while a ribbon with sourceOver goes on to the opacity
    // test.
    if (command.blendMode() != blend.mode) {
        return NativeInkFrameSupport::refused(
            blend.reasonCode, std::string(blend.messagePrefix) +
                                  std::string(processedBrushBlendModeName(command.blendMode())) +
                                  ".");
    }
    // The finite test is needed beside the comparison because NaN < 0.0 is false. There is no
    // upper limit: 1.5 passes and -0.1 is refused.
    if (!std::isfinite(command.opacity()) || command.opacity() < 0.0) {
        return NativeInkFrameSupport::refused(
            "invalid_command_opacity", "macOS native ink requires finite non-negative opacity.");
    }
    for (const ProcessedInkDab& dab : command.dabs()) {
        if (!allFinite({dab.x, dab.y, dab.radius, dab.opacity, dab.velocity, dab.rotation,
                        dab.aspectRatio, dab.hardness, dab.grain})) {
            return NativeInkFrameSupport::refused("invalid_dab_geometry",
                                                  "macOS native ink requires finite dab geometry.");
        }
    }
    return NativeInkFrameSupport::accepted();
}

OverlayCompositorCommandList MacOSProcessedInkCommandBridge::fromProcessedFrame(
    std::shared_ptr<const ProcessedStrokeFrame> frame) {
    // Null has to be caught here, before evaluateFrame is given the dereferenced frame.
    if (frame == nullptr) {
        throw std::invalid_argument("No processed stroke frame to send.");
    }
    const MacOSProcessedInkFrameSupport verdict = evaluateFrame(*frame);
    if (!verdict.supported) {
        // The exception carries only the message; a caller that needs the reason code must call
        // evaluateFrame itself.
        throw std::invalid_argument(verdict.message.value_or("Processed stroke frame refused."));
    }
    return {std::make_shared<const MacOSProcessedInkFrameCommand>(std::move(frame))};
}

}  // namespace corvane
