/*
 * Checks how a processed stroke frame becomes the map for the macOS host and which frames the
 * bridge accepts. processedFrameFrom rebuilds a frame from the golden map, and the decoded output
 * must equal that map again. The other bridge tests build frames with brushCommand and frameOf,
 * whose defaults are acceptable, so a case states only what it changes. evaluateFrame reports the
 * first failed check; fromProcessedFrame wraps an accepted frame in a one-element list and throws
 * for a refused one.
 */
#include "platform/ink/MacOSProcessedInkCommandBridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ink/NativeInkFrameDecoding.h"
#include "support/ChannelJson.h"

namespace corvane {
namespace {

using toolkit::Map;
using toolkit::Value;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reads back an enumeration by the name the writer gives it.
template <class Enum, class NameOf>
Enum byName(const Value& value, NameOf nameOf, std::initializer_list<Enum> candidates) {
    // Tries the candidates in order, so only enumerators listed by the caller can be read. A
    // golden map using a newly added enumerator needs it added to that list, or this throws.
    for (const Enum candidate : candidates) {
        // The null test comes first because the right side dereferences asString; a value that is
        // not a string matches no candidate and ends in the throw.
        if (value.asString() != nullptr && nameOf(candidate) == *value.asString()) {
            return candidate;
        }
    }
    throw std::invalid_argument("unknown name in the golden map");
}

// A null from asDouble becomes an exception that names the key, which points at the wrong entry in
// the fixture.
double realOf(const Map& map, const char* key) {
    const double* value = map.get(key).asDouble();
    if (value == nullptr) {
        throw std::invalid_argument(std::string("not a double: ") + key);
    }
    return *value;
}

std::int64_t integerOf(const Map& map, const char* key) {
    const std::int64_t* value = map.get(key).asInt();
    if (value == nullptr) {
        throw std::invalid_argument(std::string("not an integer: ") + key);
    }
    return *value;
}

// The frame a golden map describes, so that any golden map the host parses can be checked
// against what the writer makes of it.
ProcessedStrokeFrame processedFrameFrom(const Map& golden) {
    const Map& bounds = *golden.get("dirtyBounds").asMap();
    std::vector<ProcessedBrushCommand> commands;
    for (const Value& item : *golden.get("commands").asList()) {
        const Map& command = *item.asMap();
        // Declared inside the loop because it is moved into the command below; each command starts
        // with an empty list.
        std::vector<ProcessedInkDab> dabs;
        for (const Value& dabValue : *command.get("dabs").asList()) {
            const Map& d = *dabValue.asMap();
            // Filled by position, so this order must follow the members of ProcessedInkDab.
            // Swapping two of these doubles would still compile, and only the comparison with the
            // golden map could show it.
            dabs.push_back({realOf(d, "x"), realOf(d, "y"), realOf(d, "radius"),
                            realOf(d, "opacity"), realOf(d, "velocity"), realOf(d, "rotation"),
                            realOf(d, "aspectRatio"), realOf(d, "hardness"), realOf(d, "grain")});
        }
        using Kind = ProcessedBrushCommandKind;
        using Blend = ProcessedBrushBlendMode;
        commands.emplace_back(std::move(dabs),
                              byName(command.get("kind"), processedBrushCommandKindName,
                                     {Kind::ribbon, Kind::marker, Kind::calligraphyRibbon,
                                      Kind::dab, Kind::eraseMask}),
                              byName(command.get("blendMode"), processedBrushBlendModeName,
                                     {Blend::sourceOver, Blend::marker, Blend::eraseMask}),
                              integerOf(command, "argbColor"), realOf(command, "opacity"),
                              byName(command.get("strokeCap"), processedStrokeCapName,
                                     {ProcessedStrokeCap::round, ProcessedStrokeCap::square}),
                              byName(command.get("strokeJoin"), processedStrokeJoinName,
                                     {ProcessedStrokeJoin::round, ProcessedStrokeJoin::bevel}));
    }
    return ProcessedStrokeFrame(
        *golden.get("strokeId").asString(), integerOf(golden, "sequence"),
        {realOf(bounds, "left"), realOf(bounds, "top"), realOf(bounds, "right"),
         realOf(bounds, "bottom")},
        std::move(commands),
        byName(golden.get("frameOwnership"), processedStrokeFrameOwnershipName,
               {ProcessedStrokeFrameOwnership::loomSessionNativeFrameCache,
                ProcessedStrokeFrameOwnership::loomCurrentInputNativeFrameCache}));
}

TEST(MacOSProcessedInkFrameCommandTest, HostDecodesExactlyTheGoldenMap) {
    const Value golden = testing::loadChannelFixture("ink-stroke-frame.json");
    const auto frame =
        std::make_shared<const ProcessedStrokeFrame>(processedFrameFrom(*golden.asMap()));

    // A frame the bridge refuses would throw here, so the golden frame has to pass the acceptance
    // checks as well as match in its written form.
    const toolkit::List decoded =
        testing::decodedByHost(MacOSProcessedInkCommandBridge::fromProcessedFrame(frame));

    // Map equality covers key order and keeps integers and doubles apart.
    ASSERT_EQ(decoded.size(), 1U);
    EXPECT_EQ(decoded.front(), golden) << "got " << decoded.front() << "\nwant " << golden;
    const Map& command = *decoded.front().asMap()->get("commands").asList()->front().asMap();
    const Map& dab = *command.get("dabs").asList()->front().asMap();
    ASSERT_NE(dab.get("radius").asDouble(), nullptr) << "a whole radius stays a double";
    // 0xFFFF0000 is 4294901760, more than a signed 32-bit integer can hold, so the colour has to
    // travel as a positive 64-bit integer. Squeezed into 32 bits it would read as -65536.
    EXPECT_EQ(command.get("argbColor"), Value(std::int64_t{0xFFFF0000}));
}

TEST(MacOSProcessedInkFrameCommandTest, FrameWithoutBrushCommandsHasAnEmptyList) {
    const MacOSProcessedInkFrameCommand command(std::make_shared<const ProcessedStrokeFrame>(
        "s", 2, ProcessedStrokeBounds{}, std::vector<ProcessedBrushCommand>{},
        ProcessedStrokeFrameOwnership::loomCurrentInputNativeFrameCache));

    const Map map = command.toJsonMap();

    // A frame without brush commands still writes the commands key, with an empty list as its
    // value.
    EXPECT_EQ(map.get("commands"), Value(toolkit::List{}));
    EXPECT_EQ(map.get("frameOwnership"), Value("loomCurrentInputNativeFrameCache"));
}

// The default dab sets x 1, y 2 and radius 3 and leaves the other members at their initial values.
// With the default opacity of 1 it passes the checks, so a case fails only for the argument it
// spoils.
ProcessedBrushCommand brushCommand(ProcessedBrushCommandKind kind, ProcessedBrushBlendMode blend,
                                   double opacity = 1.0, ProcessedInkDab dab = {1, 2, 3}) {
    return ProcessedBrushCommand({dab}, kind, blend, 0xFF000000, opacity, ProcessedStrokeCap::round,
                                 ProcessedStrokeJoin::round);
}

// The bounds matter even when there are no commands: the case with an infinite right edge passes
// an empty list and is still refused.
ProcessedStrokeFrame frameOf(std::vector<ProcessedBrushCommand> commands,
                             ProcessedStrokeBounds bounds = {0, 0, 10, 10}) {
    return ProcessedStrokeFrame("s", 1, bounds, std::move(commands),
                                ProcessedStrokeFrameOwnership::loomSessionNativeFrameCache);
}

TEST(MacOSProcessedInkCommandBridgeTest, EvaluatesEveryCheckInOrder) {
    using Kind = ProcessedBrushCommandKind;
    using Blend = ProcessedBrushBlendMode;
    struct Case {
        const char* name;
        ProcessedStrokeFrame frame;
        const char* code;  // null: accepted
        const char* message;
    };
    // The last two cases fix the order of checks. A ribbon with marker blend, NaN opacity and a
    // NaN dab reports the blend, so blend comes before opacity and dabs. A ribbon with opacity -1
    // followed by a marker with the wrong blend reports the opacity, so the first command's
    // opacity is looked at before the second command's blend. Opacity has no upper limit of one
    // here: 1.5 is accepted, while -0.01 and NaN are refused.
    const std::vector<Case> cases = {
        {"ribbon", frameOf({brushCommand(Kind::ribbon, Blend::sourceOver)}), nullptr, nullptr},
        {"every kind with its blend",
         frameOf({brushCommand(Kind::marker, Blend::marker),
                  brushCommand(Kind::eraseMask, Blend::eraseMask),
                  brushCommand(Kind::calligraphyRibbon, Blend::sourceOver),
                  brushCommand(Kind::dab, Blend::sourceOver)}),
         nullptr, nullptr},
        {"opacity above one", frameOf({brushCommand(Kind::dab, Blend::sourceOver, 1.5)}), nullptr,
         nullptr},
        {"no commands", frameOf({}), nullptr, nullptr},
        {"infinite bounds", frameOf({}, {0, 0, kInf, 1}), "invalid_dirty_bounds",
         "macOS native ink requires finite dirty bounds."},
        {"marker drawn sourceOver", frameOf({brushCommand(Kind::marker, Blend::sourceOver)}),
         "unsupported_marker_blend_mode",
         "macOS native marker commands require marker blend; got sourceOver."},
        {"eraseMask drawn as marker", frameOf({brushCommand(Kind::eraseMask, Blend::marker)}),
         "unsupported_erase_mask_blend_mode",
         "macOS native eraseMask commands require eraseMask blend; got marker."},
        {"ribbon drawn eraseMask", frameOf({brushCommand(Kind::ribbon, Blend::eraseMask)}),
         "unsupported_blend_mode",
         "macOS native ink currently supports sourceOver for ribbon and dab commands; got "
         "eraseMask."},
        {"NaN opacity", frameOf({brushCommand(Kind::ribbon, Blend::sourceOver, kNaN)}),
         "invalid_command_opacity", "macOS native ink requires finite non-negative opacity."},
        {"negative opacity", frameOf({brushCommand(Kind::ribbon, Blend::sourceOver, -0.01)}),
         "invalid_command_opacity", "macOS native ink requires finite non-negative opacity."},
        {"infinite dab radius",
         frameOf({brushCommand(Kind::dab, Blend::sourceOver, 1.0, {1, 2, kInf})}),
         "invalid_dab_geometry", "macOS native ink requires finite dab geometry."},
        {"NaN dab grain",
         frameOf({brushCommand(Kind::dab, Blend::sourceOver, 1.0, {1, 2, 3, 1, 0, 0, 1, 1, kNaN})}),
         "invalid_dab_geometry", "macOS native ink requires finite dab geometry."},
        {"blend is checked before opacity and dabs",
         frameOf({brushCommand(Kind::ribbon, Blend::marker, kNaN, {kNaN})}),
         "unsupported_blend_mode",
         "macOS native ink currently supports sourceOver for ribbon and dab commands; got "
         "marker."},
        {"the first refused command wins",
         frameOf({brushCommand(Kind::ribbon, Blend::sourceOver, -1.0),
                  brushCommand(Kind::marker, Blend::sourceOver)}),
         "invalid_command_opacity", "macOS native ink requires finite non-negative opacity."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MacOSProcessedInkFrameSupport verdict =
            MacOSProcessedInkCommandBridge::evaluateFrame(c.frame);
        EXPECT_EQ(verdict.supported, c.code == nullptr);
        // A null code in the table stands for acceptance, and then the verdict must hold neither a
        // code nor a message.
        EXPECT_EQ(verdict.reasonCode, c.code ? std::optional<std::string>(c.code) : std::nullopt);
        EXPECT_EQ(verdict.message,
                  c.message ? std::optional<std::string>(c.message) : std::nullopt);
    }
}

TEST(MacOSProcessedInkCommandBridgeTest, WrapsOnlyFramesItAccepts) {
    using Kind = ProcessedBrushCommandKind;
    const auto good = std::make_shared<const ProcessedStrokeFrame>(
        frameOf({brushCommand(Kind::ribbon, ProcessedBrushBlendMode::sourceOver)}));
    const auto bad = std::make_shared<const ProcessedStrokeFrame>(
        frameOf({brushCommand(Kind::ribbon, ProcessedBrushBlendMode::marker)}));

    EXPECT_EQ(MacOSProcessedInkCommandBridge::fromProcessedFrame(good).size(), 1U);
    // The refused frame never becomes a command: the exception leaves the caller with no list at
    // all, not with an empty one.
    EXPECT_THROW(MacOSProcessedInkCommandBridge::fromProcessedFrame(bad), std::invalid_argument);
}

}  // namespace
}  // namespace corvane
