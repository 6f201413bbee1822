/*
 * Turns the list of command values of a native ink submission into typed stroke frames and tile
 * frames, or into a single error. The list is walked in order, the command's type string picks the
 * frame parser, and that parser hands its nested maps down to the functions for brush commands,
 * dabs and tiles. Failure travels the other way as a thrown Refusal, which unwinds every partly
 * built object until the public entry point turns it into the error result. Absent or unreadable
 * scalar fields take a fallback, and the checks judge the value that results, so a missing
 * required field is refused through its fallback.
 */
#include "host/ink/ProcessedFrameParser.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "host/channel/ChannelArguments.h"

namespace corvane::host {

namespace {

// The comparison with this name is exact, case included, for the frame and for each tile.
constexpr std::string_view kPixelFormat = "PremultipliedBgra8888";

// Ends the parse at the first failed check; caught in parseSubmission only.
struct Refusal {
    NativeInkRenderTargetError error;
};

// Because this never returns, code after a failed check may rely on the check, such as
// dereferencing a pointer just tested for null, without a return of its own.
[[noreturn]] void refuse(NativeInkRenderTargetError error) {
    throw Refusal{std::move(error)};
}

// A map's entries read leniently, each with the fallback of its key.
class Fields {
  public:
    // Only a reference is kept, so the map must outlive this object; each parser below makes one
    // for the map it was given and drops it on return.
    explicit Fields(const toolkit::Map& map) : map_(map) {}

    const toolkit::Value& at(std::string_view key) const { return map_.get(key); }
    std::string text(std::string_view key, std::string_view fallback) const {
        return readText(at(key)).value_or(std::string(fallback));
    }
    // Without a fallback an unreadable text stays distinct from an empty one. An empty optional
    // compares unequal to any string, so a missing alpha format is refused by a plain != test.
    std::optional<std::string> text(std::string_view key) const { return readText(at(key)); }
    std::int64_t integer(std::string_view key, std::int64_t fallback) const {
        return readInteger(at(key)).value_or(fallback);
    }
    bool boolean(std::string_view key, bool fallback) const {
        return readBoolLoosely(at(key)).value_or(fallback);
    }
    double real(std::string_view key, double fallback) const {
        return readDouble(at(key)).value_or(fallback);
    }
    // The low 32 bits of a number's integer value; 0 for anything else.
    std::uint32_t uint32(std::string_view key) const {
        const std::optional<std::int64_t> whole = readInteger(at(key));
        // The conversion through the unsigned 64-bit type keeps the bit pattern, so a colour sent
        // as a signed number survives: -16777216 becomes 0xFF000000.
        return whole ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(*whole)) : 0U;
    }
    // The list under `key` when every member is a map.
    const toolkit::List* mapList(std::string_view key) const {
        const toolkit::List* list = at(key).asList();
        // An empty list passes, since all_of holds for no members. Null stands both for a value
        // that is no list and for a list with even one member that is no map, so callers can
        // dereference asMap() of every member without a test.
        if (list == nullptr || !std::all_of(list->begin(), list->end(), [](const auto& item) {
                return item.asMap() != nullptr;
            })) {
            return nullptr;
        }
        return list;
    }

  private:
    const toolkit::Map& map_;
};

std::int64_t count(std::size_t size) {
    return static_cast<std::int64_t>(size);
}

// Works on edges, because widths cannot be compared directly: {0, 0, 10, 10} and {5, -5, 10, 10}
// give left 0, top -5, right 15, bottom 10 and so {0, -5, 15, 15}. A rectangle of zero size still
// counts as a point and stretches the result to it.
Rect unite(const Rect& a, const Rect& b) {
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width);
    const double bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// The map holds edges and the result holds origin and size: left 10 and right 25 become x 10 and
// width 15. A missing edge counts as 0, so a map with only left 10 has width -10 and is refused,
// while an empty map gives a valid empty rectangle at the origin.
Rect parseDirtyBounds(const toolkit::Value& value, std::string_view label) {
    const toolkit::Map* map = value.asMap();
    if (map == nullptr) {
        refuse(NativeInkRenderTargetError::invalidConfig(std::string(label) +
                                                         " dirtyBounds must be a map."));
    }
    const Fields fields(*map);
    const double left = fields.real("left", 0);
    const double top = fields.real("top", 0);
    const Rect rect{left, top, fields.real("right", 0) - left, fields.real("bottom", 0) - top};
    // Finiteness needs its own test because NaN is not less than 0 and would pass the sign test
    // below. Checking the sizes also covers the right and bottom edges, as an infinite edge, or
    // two finite edges too far apart, leaves a size that is not finite.
    const bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) &&
                        std::isfinite(rect.width) && std::isfinite(rect.height);
    if (!finite || rect.width < 0 || rect.height < 0) {
        refuse(NativeInkRenderTargetError::invalidConfig(
            std::string(label) + " dirtyBounds must be finite and non-negative."));
    }
    return rect;
}

NativeInkDab parseDab(const toolkit::Map& map) {
    const Fields fields(map);
    // The initialisers are positional, so their order has to be the member order of NativeInkDab.
    // The members share one type, so a swapped pair would still compile. Opacity, aspect ratio and
    // hardness fall back to 1, the rest to 0.
    const NativeInkDab dab{
        fields.real("x", 0),           fields.real("y", 0),        fields.real("radius", 0),
        fields.real("opacity", 1),     fields.real("velocity", 0), fields.real("rotation", 0),
        fields.real("aspectRatio", 1), fields.real("hardness", 1), fields.real("grain", 0),
    };
    const std::array values{dab.x,        dab.y,           dab.radius,   dab.opacity, dab.velocity,
                            dab.rotation, dab.aspectRatio, dab.hardness, dab.grain};
    // One NaN or infinity in one dab refuses the whole submission. Ranges are not judged here: an
    // opacity of 2 is kept as sent.
    if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) {
        refuse(NativeInkRenderTargetError::invalidConfig("processed dab geometry must be finite."));
    }
    return dab;
}

// The blend mode each kind must carry, and the refusal when it does not.
struct KindRule {
    std::string_view kind;
    std::string_view blendMode;
    std::string_view message;
};

// Serves both as the list of accepted kinds and as the blend check, so a new kind takes one row
// here. The message for unsupported kinds in parseBrushCommand spells out the same five names and
// has to follow.
constexpr std::array kKindRules{
    KindRule{"ribbon", "sourceOver",
             "macOS native ribbon and dab commands require sourceOver blend."},
    KindRule{"calligraphyRibbon", "sourceOver",
             "macOS native ribbon and dab commands require sourceOver blend."},
    KindRule{"dab", "sourceOver", "macOS native ribbon and dab commands require sourceOver blend."},
    KindRule{"marker", "marker", "macOS native marker commands require marker blend."},
    KindRule{"eraseMask", "eraseMask", "macOS native eraseMask commands require eraseMask blend."},
};

NativeInkBrushCommand parseBrushCommand(const toolkit::Map& map) {
    const Fields fields(map);
    NativeInkBrushCommand command;
    command.kind = fields.text("kind", "");
    const auto rule = std::find_if(kKindRules.begin(), kKindRules.end(),
                                   [&](const KindRule& r) { return r.kind == command.kind; });
    // An absent kind reads as an empty string, matches no row and ends here too. Past this check
    // rule points at a real row.
    if (rule == kKindRules.end()) {
        refuse(NativeInkRenderTargetError::unsupported(
            "macOS native ink supports ribbon, calligraphyRibbon, dab, marker, and eraseMask "
            "processed commands only."));
    }
    // The blend mode has no working default: even a ribbon must name sourceOver, since an absent
    // mode reads as empty and equals no row's mode.
    command.blendMode = fields.text("blendMode", "");
    if (command.blendMode != rule->blendMode) {
        refuse(NativeInkRenderTargetError::unsupported(std::string(rule->message)));
    }
    const toolkit::List* dabs = fields.mapList("dabs");
    if (dabs == nullptr) {
        refuse(NativeInkRenderTargetError::invalidConfig(
            "processed brush command dabs must be an array."));
    }
    command.argbColor = fields.uint32("argbColor");
    const double opacity = fields.real("opacity", 1);
    // NaN fails the comparison and so becomes 0 with the negatives.
    command.opacity = opacity >= 0 ? opacity : 0;
    // Cap and join are taken as sent, without a check against known names; only an unreadable one
    // becomes round.
    command.strokeCap = fields.text("strokeCap", "round");
    command.strokeJoin = fields.text("strokeJoin", "round");
    command.dabs.reserve(dabs->size());
    for (const toolkit::Value& dab : *dabs) {
        command.dabs.push_back(parseDab(*dab.asMap()));
    }
    return command;
}

NativeProcessedInkFrame parseProcessedFrame(const toolkit::Map& map) {
    const Fields fields(map);
    // A missing version reads as 0 and is refused like any other wrong one. The version is checked
    // first, so a frame that is also malformed further on reports its version.
    if (fields.integer("formatVersion", 0) != 1) {
        refuse(NativeInkRenderTargetError::unsupportedPayload(
            "unsupported_processed_frame_version",
            "macOS native ink supports processedStrokeFrame format version 1 only."));
    }
    if (fields.text("coordinateSpace", "") != "boardLogical") {
        refuse(NativeInkRenderTargetError::unsupported(
            "macOS native ink supports boardLogical processed frames only."));
    }
    if (fields.text("inputAlphaFormat") != "straightSrgb" ||
        fields.text("outputAlphaFormat") != "premultipliedNative") {
        refuse(NativeInkRenderTargetError::unsupported(
            "macOS native ink supports straightSrgb to premultipliedNative processed frames "
            "only."));
    }
    const toolkit::List* commands = fields.mapList("commands");
    if (commands == nullptr) {
        refuse(NativeInkRenderTargetError::invalidConfig(
            "processedStrokeFrame commands must be an array."));
    }
    NativeProcessedInkFrame frame;
    frame.commands.reserve(commands->size());
    for (const toolkit::Value& command : *commands) {
        frame.commands.push_back(parseBrushCommand(*command.asMap()));
    }
    frame.strokeId = fields.text("strokeId", "");
    frame.sequence = fields.integer("sequence", 0);
    // Read after the commands, so a bad command is reported ahead of bad bounds. parseTileFrame
    // has the opposite order and checks the bounds before any tile.
    frame.dirtyBounds = parseDirtyBounds(fields.at("dirtyBounds"), "processedStrokeFrame");
    return frame;
}

NativeInkRenderTargetError tileGeometryError() {
    return NativeInkRenderTargetError::invalidPayload(
        "invalid_tile_geometry", "processedTileFrame tile dimensions or stride are invalid.");
}

// The tile's rows copied into tight, aligned rows of width × 4 bytes. The dimensions are
// checked against the byte count before this runs, so they are known to fit the bytes given.
NativeInkTileImage copyTileImage(const toolkit::Bytes& bytes, std::int64_t width,
                                 std::int64_t height, std::int64_t strideBytes) {
    // The image keeps its dimensions as int, so anything larger has to be refused before the
    // narrowing casts in the return statement.
    if (width > INT_MAX || height > INT_MAX) {
        refuse(NativeInkRenderTargetError::invalidPayload(
            "invalid_tile_image", "processedTileFrame tile bytes could not create a CGImage."));
    }
    // The casts keep the values: parseTile has already refused dimensions below 1 and a stride
    // shorter than a row.
    const auto rowPixels = static_cast<std::size_t>(width);
    const auto rows = static_cast<std::size_t>(height);
    const auto stride = static_cast<std::size_t>(strideBytes);
    std::shared_ptr<std::vector<std::uint32_t>> pixels;
    try {
        // The product cannot overflow, since four times as many bytes fit within a payload that is
        // already in memory. Elements of 32 bits give the alignment that the byte payload does not
        // promise.
        pixels = std::make_shared<std::vector<std::uint32_t>>(rowPixels * rows);
    } catch (const std::bad_alloc&) {
        refuse(NativeInkRenderTargetError::invalidPayload(
            "invalid_tile_image",
            "processedTileFrame tile bytes could not create a data provider."));
    }
    // Byte for byte: on a little-endian machine blue, green, red, alpha in memory is the 32-bit
    // value 0xAARRGGBB that premultiplied ARGB painters take.
    for (std::size_t row = 0; row < rows; ++row) {
        // The source advances by the stride in bytes and the target by the width in pixels, which
        // drops any padding. With width 3 and stride 16, row 1 is read from byte 16, written from
        // pixel 3, and 12 of its 16 bytes are copied.
        std::memcpy(pixels->data() + row * rowPixels, bytes.data() + row * stride, rowPixels * 4);
    }
    return {static_cast<int>(width), static_cast<int>(height), std::move(pixels)};
}

// The checks build on each other: the format fixes four bytes per pixel, the geometry makes all
// factors positive, and the length check ties them to the payload. Only then may copyTileImage
// read the bytes.
NativeInkTile parseTile(const toolkit::Map& map, const std::string& framePixelFormat) {
    const Fields fields(map);
    // A tile that names no format takes the frame's, and one that names a different format is
    // refused. parseTileFrame has already checked the frame's format, so the second test holds the
    // four-byte assumption for any other caller.
    if (fields.text("pixelFormat", framePixelFormat) != framePixelFormat ||
        framePixelFormat != kPixelFormat) {
        refuse(NativeInkRenderTargetError::unsupportedPayload(
            "unsupported_pixel_format", "processedTileFrame tile pixel format is unsupported."));
    }
    NativeInkTile tile;
    tile.width = fields.integer("width", 0);
    tile.height = fields.integer("height", 0);
    tile.strideBytes = fields.integer("strideBytes", 0);
    std::int64_t rowBytes = 0;
    // The stride may exceed the row, which means padding, but not fall short of it: width 100
    // needs at least 400. The built-in reports a product that does not fit 64 bits, so a huge
    // width cannot wrap round to a small row size and pass.
    if (tile.width < 1 || tile.height < 1 || __builtin_mul_overflow(tile.width, 4, &rowBytes) ||
        tile.strideBytes < rowBytes) {
        refuse(tileGeometryError());
    }
    const toolkit::Bytes* bytes = fields.at("pixels").asBytes();
    if (bytes == nullptr) {
        refuse(NativeInkRenderTargetError::invalidPayload(
            "non_binary_tile_payload", "processedTileFrame tile pixels must be a binary payload."));
    }
    std::int64_t byteCount = 0;
    // The length must match exactly, padding of the last row included: height 2 with stride 16
    // needs 32 bytes even when the width is 3. Both factors are positive here, so the cast to
    // unsigned keeps the value.
    if (__builtin_mul_overflow(tile.height, tile.strideBytes, &byteCount) ||
        static_cast<std::uint64_t>(byteCount) != bytes->size()) {
        refuse(NativeInkRenderTargetError::invalidPayload(
            "invalid_tile_byte_length",
            "processedTileFrame tile byte length does not match stride and height."));
    }
    tile.image = copyTileImage(*bytes, tile.width, tile.height, tile.strideBytes);
    tile.originX = fields.real("originX", 0);
    tile.originY = fields.real("originY", 0);
    return tile;
}

NativeInkTileFrame parseTileFrame(const toolkit::Map& map) {
    const Fields fields(map);
    if (fields.integer("formatVersion", 0) != 1) {
        refuse(NativeInkRenderTargetError::unsupportedPayload(
            "unsupported_tile_frame_version",
            "macOS native ink supports processedTileFrame format version 1 only."));
    }
    if (fields.text("coordinateSpace", "") != "boardLogical") {
        refuse(NativeInkRenderTargetError::unsupportedPayload(
            "unsupported_coordinate_space",
            "macOS native tile ink supports boardLogical frames only."));
    }
    const std::string pixelFormat = fields.text("pixelFormat", "");
    if (pixelFormat != kPixelFormat) {
        refuse(NativeInkRenderTargetError::unsupportedPayload(
            "unsupported_pixel_format",
            "macOS native tile ink supports PremultipliedBgra8888 only."));
    }
    // The sender sets this flag on its own frame. Testing it before the tiles means no pixels are
    // copied for such a frame; an absent flag counts as within the budget.
    if (fields.boolean("exceedsMemoryBudget", false)) {
        refuse(NativeInkRenderTargetError::invalidPayload(
            "memory_budget_exceeded",
            "processedTileFrame exceeded its memory budget and must fallback."));
    }
    NativeInkTileFrame frame;
    frame.contentsScale = fields.real("contentsScale", 1);
    // Both tests are needed: infinity is greater than 0, and NaN fails every ordered comparison,
    // so the sign test alone would let both through.
    if (!std::isfinite(frame.contentsScale) || frame.contentsScale <= 0) {
        refuse(NativeInkRenderTargetError::invalidPayload(
            "invalid_contents_scale",
            "processedTileFrame contentsScale must be finite and positive."));
    }
    const toolkit::List* tiles = fields.mapList("tiles");
    if (tiles == nullptr) {
        refuse(NativeInkRenderTargetError::invalidPayload(
            "malformed_tile_payload", "processedTileFrame tiles must be an array."));
    }
    frame.strokeId = fields.text("strokeId", "");
    frame.sequence = fields.integer("sequence", 0);
    frame.dirtyBounds = parseDirtyBounds(fields.at("dirtyBounds"), "processedTileFrame");
    frame.tiles.reserve(tiles->size());
    for (const toolkit::Value& tile : *tiles) {
        frame.tiles.push_back(parseTile(*tile.asMap(), pixelFormat));
    }
    return frame;
}

// Stroke frames and tile frames go into separate lists, so the order is kept within each kind but
// not between the two. An empty list succeeds, with counts of 0 and no dirty bounds.
NativeProcessedInkSubmission parse(const toolkit::List& commands) {
    NativeProcessedInkSubmission submission;
    // Counts the top-level commands, while parsedCommandCount adds up what they contain: a stroke
    // frame with 3 brush commands and a tile frame with 2 tiles give 2 here and 5 there.
    submission.commandCount = count(commands.size());
    for (const toolkit::Value& command : commands) {
        // A member that is no map is read as an empty one, so its type comes out empty and it
        // meets the same refusal as an unknown type.
        static const toolkit::Map kEmpty;
        const toolkit::Map& map = command.asMap() != nullptr ? *command.asMap() : kEmpty;
        const std::string type = Fields(map).text("type", "");
        Rect bounds;
        if (type == "processedStrokeFrame") {
            NativeProcessedInkFrame& frame =
                submission.frames.emplace_back(parseProcessedFrame(map));
            submission.parsedCommandCount += count(frame.commands.size());
            bounds = frame.dirtyBounds;
        } else if (type == "processedTileFrame") {
            NativeInkTileFrame& frame = submission.tileFrames.emplace_back(parseTileFrame(map));
            submission.parsedCommandCount += count(frame.tiles.size());
            bounds = frame.dirtyBounds;
        } else {
            refuse(NativeInkRenderTargetError::unsupportedPayload(
                "unsupported_processed_command",
                "macOS native ink supports processedStrokeFrame and processedTileFrame commands "
                "only."));
        }
        // The first frame sets the bounds outright. Uniting it with a default rectangle would
        // stretch the area to the origin.
        submission.dirtyBounds =
            submission.dirtyBounds ? unite(*submission.dirtyBounds, bounds) : bounds;
    }
    return submission;
}

}  // namespace

ProcessedFrameParser::Result ProcessedFrameParser::parseSubmission(const toolkit::List& commands) {
    try {
        return parse(commands);
    } catch (const Refusal& refusal) {
        return refusal.error;
    }
}

}  // namespace corvane::host
