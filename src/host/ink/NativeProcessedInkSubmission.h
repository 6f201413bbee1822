#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/window/HostGeometry.h"

namespace corvane::host {

// What the native ink layer draws, as parsed from the App's frame maps. Plain values; the tile
// pixels are shared, never copied again after parsing. Coordinates are board logical pixels, y
// down.

struct NativeInkDab {
    double x = 0;
    double y = 0;
    double radius = 0;
    double opacity = 1;
    double velocity = 0;
    double rotation = 0;  // radians
    double aspectRatio = 1;
    double hardness = 1;
    double grain = 0;
};

struct NativeInkBrushCommand {
    std::string kind;             // "ribbon", "calligraphyRibbon", "dab", "marker" or "eraseMask"
    std::string blendMode;        // the one the kind requires
    std::uint32_t argbColor = 0;  // straight alpha in the top byte
    double opacity = 1;           // at least 0; above 1 is kept
    std::string strokeCap;
    std::string strokeJoin;
    std::vector<NativeInkDab> dabs;
};

struct NativeProcessedInkFrame {
    std::string strokeId;
    std::int64_t sequence = 0;
    Rect dirtyBounds;
    std::vector<NativeInkBrushCommand> commands;
};

// Premultiplied pixels in rows of exactly width × 4 bytes, blue, green, red, alpha in memory,
// 4-byte aligned: the layout a painter places without converting.
struct NativeInkTileImage {
    int width = 0;
    int height = 0;
    std::shared_ptr<const std::vector<std::uint32_t>> pixels;
};

struct NativeInkTile {
    double originX = 0;
    double originY = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t strideBytes = 0;
    NativeInkTileImage image;
};

struct NativeInkTileFrame {
    std::string strokeId;
    std::int64_t sequence = 0;
    Rect dirtyBounds;
    double contentsScale = 1;  // finite, above 0
    std::vector<NativeInkTile> tiles;
};

struct NativeProcessedInkSubmission {
    std::vector<NativeProcessedInkFrame> frames;
    std::vector<NativeInkTileFrame> tileFrames;
    std::int64_t commandCount = 0;
    // Brush commands of all stroke frames plus tiles of all tile frames.
    std::int64_t parsedCommandCount = 0;
    // Always 0: one unsupported command refuses the whole submission.
    std::int64_t unsupportedCommandCount = 0;
    // The union of every frame's dirty bounds; none for an empty submission.
    std::optional<Rect> dirtyBounds;
};

}  // namespace corvane::host
