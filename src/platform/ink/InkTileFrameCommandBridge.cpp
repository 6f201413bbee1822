/*
 * Admits an ink tile frame through the contract, memory flag and payload checks, then wraps it as
 * a single channel command. fromTileFrame runs evaluateFrame and hands its share of the frame to
 * the command; the pixels are copied only later, when toJsonMap writes the map. toJsonMap repeats
 * none of the checks, so a command constructed directly relies on its creator having run them.
 */
#include "platform/ink/InkTileFrameCommandBridge.h"

#include <stdexcept>
#include <vector>

namespace corvane {

namespace {

toolkit::Map tileMap(const ProcessedInkTile& tile) {
    toolkit::Map map{
        {"originX", tile.originX()},
        {"originY", tile.originY()},
        {"width", tile.width()},
        {"height", tile.height()},
        {"strideBytes", tile.strideBytes()},
        {"pixelFormat", inkTilePixelFormatName(tile.pixelFormat())},
        {"byteLength", tile.byteLength()},
    };
    // Built in place: an initializer list would copy the pixels a second time.
    map.set("pixels", toolkit::Bytes(tile.pixelView().begin(), tile.pixelView().end()));
    return map;
}

InkTileFrameSupport refusal(std::string reasonCode) {
    // The message must be built before the next line moves reasonCode away, since reasonMessage
    // matches on its text.
    std::string message = InkTileFrameCommandBridge::reasonMessage(reasonCode);
    return InkTileFrameSupport::refused(std::move(reasonCode), std::move(message));
}

}  // namespace

toolkit::Map InkTileFrameCommand::toJsonMap() const {
    const std::vector<ProcessedInkTile>& tiles = frame_->tiles();
    toolkit::List origins;
    toolkit::List tileMaps;
    origins.reserve(tiles.size());
    tileMaps.reserve(tiles.size());
    // One loop fills both lists, so entry i of tileOrigins belongs to entry i of tiles: a tile at
    // (256, 0) gives x 256 and y 0 in the first, and the same originX and originY in the second.
    for (const ProcessedInkTile& tile : tiles) {
        origins.emplace_back(toolkit::Map{{"x", tile.originX()}, {"y", tile.originY()}});
        tileMaps.emplace_back(tileMap(tile));
    }
    // contentsScale, pixelFormat and reuseNativeCache are constants here, not read from the frame;
    // each tile map also names its own pixel format.
    toolkit::Map map{
        {"type", "processedTileFrame"},
        {"formatVersion", InkTileFrame::kFormatVersion},
        {"strokeId", frame_->strokeId()},
        {"sequence", frame_->sequence()},
        {"coordinateSpace", "boardLogical"},
        {"dirtyBounds", inkFrameBoundsMap(frame_->dirtyBounds())},
        {"tileSize", frame_->tileSize()},
        {"contentsScale", 1.0},
        {"pixelFormat", "PremultipliedBgra8888"},
        {"frameOwnership", processedStrokeFrameOwnershipName(frame_->frameOwnership())},
        {"memoryBytes", frame_->memoryBytes()},
        {"maxFrameBytes", InkTileFrame::kMaxFrameBytes},
        {"payloadByteLength", frame_->payloadByteLength()},
        {"exceedsMemoryBudget", frame_->exceedsMemoryBudget()},
        {"reuseNativeCache", false},
    };
    // The key is left out, not set to null, when the frame has no fallback reason.
    if (frame_->fallbackReason().has_value()) {
        map.set("fallbackReasonCode", inkTileFrameFallbackReasonCode(*frame_->fallbackReason()));
    }
    // Moved in after the literal for the same reason as the pixels: an initializer list would copy
    // every tile again.
    map.set("tileOrigins", std::move(origins));
    map.set("tiles", std::move(tileMaps));
    return map;
}

InkTileFrameSupport InkTileFrameCommandBridge::evaluateFrame(const InkTileFrame& frame) {
    std::vector<std::string> codes = frame.validateContract();
    // Only the first code is reported, so a frame that breaks several rules shows them one at a
    // time.
    if (!codes.empty()) {
        return refusal(std::move(codes.front()));
    }
    if (frame.exceedsMemoryBudget()) {
        return refusal("memory_budget_exceeded");
    }
    // A payload of exactly kMaxPayloadBytes passes; one byte more is refused.
    if (frame.payloadByteLength() > kMaxPayloadBytes) {
        return refusal("tile_payload_exceeds_budget");
    }
    return InkTileFrameSupport::accepted();
}

OverlayCompositorCommandList InkTileFrameCommandBridge::fromTileFrame(
    std::shared_ptr<const InkTileFrame> frame) {
    if (frame == nullptr) {
        throw std::invalid_argument("No ink tile frame to send.");
    }
    // The frame is judged before the return below moves the pointer into the command.
    const InkTileFrameSupport verdict = evaluateFrame(*frame);
    if (!verdict.supported) {
        throw std::invalid_argument(verdict.message.value_or("Ink tile frame refused."));
    }
    return {std::make_shared<const InkTileFrameCommand>(std::move(frame))};
}

// Codes are matched exactly, and one without its own branch gets the general contract message, so
// the code, not the text, tells such refusals apart.
std::string InkTileFrameCommandBridge::reasonMessage(std::string_view reasonCode) {
    if (reasonCode == "memory_budget_exceeded") {
        return "Tile frame exceeded memory budget and must fallback.";
    }
    if (reasonCode == "tile_payload_exceeds_budget") {
        return "Tile frame binary payload exceeds submit budget.";
    }
    if (reasonCode == "invalid_tile_byte_length") {
        return "Tile pixel byte length does not match stride.";
    }
    return "Ink tile frame violates the native upload contract.";
}

}  // namespace corvane
