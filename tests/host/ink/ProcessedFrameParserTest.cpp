/*
 * Checks how parseSubmission turns a list of decoded channel values into stroke frames, tile
 * frames, counts and one dirty rectangle. Tests take a golden fixture, change single paths in it
 * with small JSON edits and parse the result, so a case differs from a valid frame only where its
 * edits say. They also fix where the parser is lenient: a missing or mistyped number falls back to
 * a default and does not refuse the frame.
 */
#include "host/ink/ProcessedFrameParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/ChannelJson.h"

namespace corvane::host {
namespace {

using corvane::testing::Json;
using corvane::testing::loadChannelFixture;
using corvane::testing::withEdits;
using toolkit::List;
using toolkit::Map;
using toolkit::Value;

// The result holds either an error or a submission. A refusal is reported with ADD_FAILURE,
// because ASSERT macros cannot be used in a function that returns a value, and an empty submission
// comes back. Callers therefore check the sizes before they index into the frames.
NativeProcessedInkSubmission accepted(const List& commands) {
    ProcessedFrameParser::Result result = ProcessedFrameParser::parseSubmission(commands);
    if (const auto* error = std::get_if<NativeInkRenderTargetError>(&result)) {
        ADD_FAILURE() << "refused: " << error->reasonCode << " " << error->message;
        return {};
    }
    return std::get<NativeProcessedInkSubmission>(std::move(result));
}

// An edit names a path split by slashes, in which numbers index lists, and either sets or removes
// what is there: "tiles/0/strideBytes" is the stride of the first tile.
Value edited(const std::string& fixture, const Json& edits) {
    return withEdits(loadChannelFixture(fixture), edits);
}

TEST(ProcessedFrameParserTest, GoldenStrokeFrameReadsEveryField) {
    const NativeProcessedInkSubmission submission =
        accepted({loadChannelFixture("ink-stroke-frame.json")});
    ASSERT_EQ(submission.frames.size(), 1U);
    EXPECT_TRUE(submission.tileFrames.empty());
    // One list entry holds five brush commands, so commandCount is 1 and parsedCommandCount is 5.
    EXPECT_EQ(submission.commandCount, 1);
    EXPECT_EQ(submission.parsedCommandCount, 5);
    EXPECT_EQ(submission.unsupportedCommandCount, 0);
    // Rect holds an origin and a size, while the message gives edges, so this reaches from 10, 20
    // to 110, 60.
    EXPECT_EQ(submission.dirtyBounds, (Rect{10, 20, 100, 40}));

    const NativeProcessedInkFrame& frame = submission.frames[0];
    EXPECT_EQ(frame.strokeId, "stroke-7");
    EXPECT_EQ(frame.sequence, 12);
    std::vector<std::string> kinds;
    for (const NativeInkBrushCommand& command : frame.commands) {
        kinds.push_back(command.kind);
    }
    // The order counts as well: the lines below find the marker at index 1 and the dab at index 3.
    EXPECT_EQ(kinds, (std::vector<std::string>{"ribbon", "marker", "calligraphyRibbon", "dab",
                                               "eraseMask"}));
    const NativeInkBrushCommand& marker = frame.commands[1];
    EXPECT_EQ(marker.blendMode, "marker");
    EXPECT_EQ(marker.argbColor, 0x80FFFF00U);
    EXPECT_EQ(marker.opacity, 0.5);
    EXPECT_EQ(marker.strokeCap, "square");
    EXPECT_EQ(marker.strokeJoin, "bevel");
    // With an empty dab list at() throws and fails the test, where an index would read past the
    // end.
    const NativeInkDab& dab = frame.commands[3].dabs.at(0);
    EXPECT_EQ((std::vector<double>{dab.x, dab.y, dab.radius, dab.opacity, dab.velocity,
                                   dab.rotation, dab.aspectRatio, dab.hardness, dab.grain}),
              (std::vector<double>{100, 25, 3, 0.5, 0, 1.5, 2, 0.5, 0.25}));
}

TEST(ProcessedFrameParserTest, TileRowsAreCopiedWithoutTheirPadding) {
    // Stride 12 for rows of 8 bytes: the image keeps the pixels, never the padding (0xee).
    const NativeProcessedInkSubmission submission = accepted(
        {edited("ink-tile-frame.json", Json::parse(R"([{"at": "tiles/0/strideBytes", "set": 12},
                             {"at": "tiles/0/pixels", "set": {"$bytes":
                              "0000ffff00800080eeeeeeee0000000080000080eeeeeeee"}}])"))});
    ASSERT_EQ(submission.tileFrames.size(), 1U);
    const NativeInkTileFrame& frame = submission.tileFrames[0];
    EXPECT_EQ(frame.strokeId, "stroke-9");
    EXPECT_EQ(frame.sequence, 13);
    EXPECT_EQ(frame.contentsScale, 1.0);
    ASSERT_EQ(frame.tiles.size(), 1U);
    const NativeInkTile& tile = frame.tiles[0];
    EXPECT_EQ(tile.originX, 256.0);
    // The stride stays as sent, although the copied rows have no gaps. It must not be used to step
    // through image.pixels.
    EXPECT_EQ(tile.strideBytes, 12);
    // Of the 24 bytes sent, 2 rows of 8 are kept, which makes four pixels. The first one, 00 00 ff
    // ff, reads as 0xFFFF0000 because the lowest byte comes first.
    ASSERT_TRUE(tile.image.pixels);
    EXPECT_EQ(tile.image.width, 2);
    EXPECT_EQ(tile.image.height, 2);
    // Read as 32-bit premultiplied ARGB values on this little-endian machine.
    EXPECT_EQ(*tile.image.pixels,
              (std::vector<std::uint32_t>{0xFFFF0000U, 0x80008000U, 0x00000000U, 0x80000080U}));
}

TEST(ProcessedFrameParserTest, CommandOpacityNeverGoesBelowZero) {
    // There is a floor but no ceiling: -0.5 becomes 0 while 3.0 stays 3. A missing key reads 1, an
    // integer is taken like a double, and NaN ends at 0.
    const struct {
        Json opacity;  // null: the key is missing
        double expected;
    } cases[] = {{nullptr, 1}, {-0.5, 0}, {3.0, 3}, {2, 2}, {{{"$double", "nan"}}, 0}};
    for (const auto& c : cases) {
        Json edit = {{"at", "commands/0/opacity"}};
        // Null in the table asks for removal. Setting the key to null would test a present key
        // with a null value, which is another case.
        if (c.opacity.is_null()) {
            edit["remove"] = true;
        } else {
            edit["set"] = c.opacity;
        }
        const NativeProcessedInkSubmission submission =
            accepted({edited("ink-stroke-frame.json", Json::array({edit}))});
        ASSERT_EQ(submission.frames.size(), 1U) << c.opacity;
        EXPECT_EQ(submission.frames[0].commands[0].opacity, c.expected) << c.opacity;
    }
}

TEST(ProcessedFrameParserTest, ColourKeepsTheLowThirtyTwoBitsOfAnyNumber) {
    // 8573222656 is 4278255360 plus 2 to the power of 32, so both leave 0xFF00FF00, and -1 has all
    // its bits set. Infinity and texts read 0 without refusing the frame.
    const struct {
        Json colour;
        std::uint32_t expected;
    } cases[] = {
        {4278255360, 0xFF00FF00U},  {8573222656, 0xFF00FF00U},     // beyond 32 bits
        {-1, 0xFFFFFFFFU},          {4278255360.75, 0xFF00FF00U},  // a double, its fraction cut off
        {{{"$double", "inf"}}, 0U}, {"0xFF00FF00", 0U},            // texts are never numbers
    };
    for (const auto& c : cases) {
        const NativeProcessedInkSubmission submission =
            accepted({edited("ink-stroke-frame.json",
                             Json::array({{{"at", "commands/3/argbColor"}, {"set", c.colour}}}))});
        ASSERT_EQ(submission.frames.size(), 1U) << c.colour;
        EXPECT_EQ(submission.frames[0].commands[3].argbColor, c.expected) << c.colour;
    }
}

TEST(ProcessedFrameParserTest, DirtyBoundsOfASubmissionAreTheUnionOfItsFrames) {
    const Value first = edited("ink-stroke-frame.json", Json::parse(R"([{"at": "dirtyBounds",
        "set": {"left": 0.0, "top": 0.0, "right": 10.0, "bottom": 10.0}}])"));
    const Value second = edited("ink-tile-frame.json", Json::parse(R"([{"at": "dirtyBounds",
        "set": {"left": 20.0, "top": 20.0, "right": 25.0, "bottom": 25.0}}])"));
    // The rectangles lie apart, and the union also covers the gap between them. One belongs to a
    // stroke frame and one to a tile frame, so the bounds join across both kinds.
    EXPECT_EQ(accepted({first, second}).dirtyBounds, (Rect{0, 0, 25, 25}));
    // No frames leave the bounds unset, which is not the same as the zero-sized rectangle of the
    // last case.
    EXPECT_EQ(accepted({}).dirtyBounds, std::nullopt);
    // Missing edges read 0: an empty rectangle at the origin.
    const Value empty =
        edited("ink-stroke-frame.json", Json::parse(R"([{"at": "dirtyBounds", "set": {}}])"));
    EXPECT_EQ(accepted({empty}).dirtyBounds, (Rect{0, 0, 0, 0}));
}

TEST(ProcessedFrameParserTest, DabsOutsideTheFrameMapsAreReadLeniently) {
    // A dab x written as a string reads 0; zero and negative radii pass (drawing skips them).
    const NativeProcessedInkSubmission submission = accepted(
        {edited("ink-stroke-frame.json", Json::parse(R"([{"at": "commands/0/dabs/0/x", "set": "20"},
            {"at": "commands/0/dabs/1/radius", "set": -2.0},
            {"at": "commands/0/dabs/1/aspectRatio", "remove": true}])"))});
    ASSERT_EQ(submission.frames.size(), 1U);
    // This reference needs the named submission above; taken from the helper's return value
    // directly, it would dangle.
    const std::vector<NativeInkDab>& dabs = submission.frames[0].commands[0].dabs;
    EXPECT_EQ(dabs[0].x, 0.0);
    // Unlike a negative opacity, a negative radius is not raised to 0.
    EXPECT_EQ(dabs[1].radius, -2.0);
    // The fallback depends on the field: a missing aspect ratio reads 1, while the mistyped x
    // reads 0.
    EXPECT_EQ(dabs[1].aspectRatio, 1.0);
}

}  // namespace
}  // namespace corvane::host
