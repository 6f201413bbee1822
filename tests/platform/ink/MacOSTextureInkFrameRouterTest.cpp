/*
 * Checks how a board's render commands become native ink commands for macOS. The router numbers
 * the strokes, builds pen settings from each style and asks one of two engines: solid and
 * calligraphy strokes give processed frames, while textured, ink brush and dry brush strokes give
 * tile frames. One refused command or stroke drops the whole frame and leaves a code and a
 * message. The fixture's fakes record what was asked, and two tests run the real engines to
 * compare pixels and maps. With a cache, unchanged strokes are reused from earlier submissions
 * instead of being made again.
 */
#include "platform/ink/MacOSTextureInkFrameRouter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/TestItems.h"
#include "ink/LoomTextureTileFrameEngine.h"
#include "ink/VellumInkEngineFallback.h"
#include "platform/ink/InkTileFrameCommandBridge.h"
#include "platform/ink/MacOSProcessedInkCommandBridge.h"

namespace corvane {
namespace {

constexpr double kRouterNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kRouterInf = std::numeric_limits<double>::infinity();

// One request as the processed-frame engine received it. The settings are copied, so a test can
// read them after the reference passed to the engine has gone.
struct EngineCall {
    std::int64_t sequence;
    std::string strokeId;
    std::int64_t argbColor;
    PressurePenSettings settings;
};

// Records what the router asks and answers with a one-dab ribbon frame.
class FakeInkEngine final : public InkEngine {
  public:
    InkEngineAvailability availability() const override {
        return InkEngineAvailability::available();
    }
    std::vector<ProcessedInkDab> processPressurePen(std::span<const InkInputSample>,
                                                    const PressurePenSettings&) const override {
        // Leaves no record: a stroke is counted only when it arrives through
        // processPressurePenFrame.
        return {};
    }
    ProcessedStrokeFrame processPressurePenFrame(const InkInputBatch&, std::int64_t argbColor,
                                                 std::int64_t sequence,
                                                 const PressurePenSettings& settings,
                                                 const std::string& strokeId) const override {
        // Recorded before the failure switch is looked at, so a call that throws still shows up in
        // the list.
        calls.push_back({sequence, strokeId, argbColor, settings});
        if (fails) {
            throw std::runtime_error("engine broke");
        }
        // Echoes the id, sequence and colour it was given, so the resulting command can be traced
        // to its stroke. The bounds and brush values pass the bridge; dabRadius is the one number
        // a test can spoil.
        return ProcessedStrokeFrame(
            strokeId, sequence, {0, 0, 10, 10},
            {ProcessedBrushCommand({{1, 1, dabRadius}}, ProcessedBrushCommandKind::ribbon,
                                   ProcessedBrushBlendMode::sourceOver, argbColor, 1.0,
                                   ProcessedStrokeCap::round, ProcessedStrokeJoin::round)},
            ProcessedStrokeFrameOwnership::loomSessionNativeFrameCache);
    }

    // Mutable because the interface's methods are const. The list grows across route calls until a
    // test clears it, so an index counts from the last clear.
    mutable std::vector<EngineCall> calls;
    double dabRadius = 2.0;
    bool fails = false;
};

// Records every request and answers with a frame of one small tile.
class FakeTileEngine final : public TextureTileFrameEngine {
  public:
    InkTileFrame processTextureTileFrame(const TextureTileFrameRequest& request,
                                         const PaintedTextureTileFrame* earlier) const override {
        requests.push_back(request);
        // Takes down the size during the call, so tests can tell which earlier paint was offered
        // without holding on to the pointer.
        earlierSampleCounts.push_back(earlier ? earlier->request.batch.samples().size() : 0);
        // Two ways to fail: this one throws, and overBudget below returns a frame that the bridge
        // then refuses. They reach the router by different paths and give different reason codes.
        if (fails) {
            throw std::out_of_range("tiles too far out");
        }
        if (overBudget) {
            return InkTileFrame::memoryBudgetExceeded({0, 0, 1, 1}, request.frameOwnership,
                                                      1LL << 40, request.sequence, request.strokeId,
                                                      256);
        }
        // The smallest tile that agrees with itself: one pixel, a stride of 4 and 4 bytes.
        // Ownership, sequence and id come from the request, so the written map depends on what the
        // router asked for.
        return InkTileFrame({0, 0, 1, 1}, request.frameOwnership, 262144, request.sequence,
                            request.strokeId, 256,
                            {ProcessedInkTile(0, 0, 1, 1, 4, std::vector<std::uint8_t>(4))});
    }

    mutable std::vector<TextureTileFrameRequest> requests;
    // The samples of the earlier paint each request came with; 0 without one.
    mutable std::vector<std::size_t> earlierSampleCounts;
    bool fails = false;
    bool overBudget = false;
};

// Sets the colour, form and thickness and leaves the rest at the style's initial values, which the
// router accepts. Tests then change single members on the copy they get back.
RenderStrokeStyle styleOf(RenderBrushForm form, double thickness = 10.0) {
    RenderStrokeStyle style;
    style.argbColor = 0xFF112233;
    style.brushForm = form;
    style.thickness = thickness;
    return style;
}

// Each call makes a new command with its own sample list. Two calls with the same arguments are
// therefore equal in content but not in address, which the cache tests use to show that reuse goes
// by content.
BoardRenderCommandPtr stroke(std::string id, RenderStrokeStyle style, bool isCurrentInput = false,
                             std::vector<InkInputSample> samples = {testing::sampleAt(1, 1),
                                                                    testing::sampleAt(5, 5)}) {
    return std::make_shared<const DrawStrokeCommand>(
        RenderCommandLayer::storedItem, std::move(id),
        std::make_shared<const DrawStrokeCommand::SampleList>(std::move(samples)), style,
        isCurrentInput);
}

BoardRenderCommandPtr solid(std::string id) {
    return stroke(std::move(id), styleOf(RenderBrushForm::solid));
}

// Puts strokes between the begin, clear and commit commands, which the router passes over without
// making any ink command. The result is the shape of a complete frame, and an empty argument gives
// a frame with nothing to draw.
BoardRenderCommandList framed(BoardRenderCommandList strokes) {
    BoardRenderCommandList list = {std::make_shared<const BeginFrameCommand>(),
                                   std::make_shared<const ClearCommand>()};
    list.insert(list.end(), strokes.begin(), strokes.end());
    list.push_back(CommitFrameCommand::instance());
    return list;
}

class MacOSTextureInkFrameRouterTest : public ::testing::Test {
  protected:
    // Routes with the two fakes and no cache, so each stroke with samples is asked for again on
    // each call. Requests from several calls in one test pile up in the fakes in call order.
    MacOSTextureInkRoutingResult route(const BoardRenderCommandList& commands,
                                       std::int64_t frameSequence = 7, bool texture = true) {
        return MacOSTextureInkFrameRouter::route(commands, engine, frameSequence, tiles, texture);
    }

    static void expectRefused(const MacOSTextureInkRoutingResult& result, const char* code,
                              const std::string& message) {
        EXPECT_FALSE(result.ok);
        // Strokes routed before the refusal must not leak out: the list is empty, so a caller
        // cannot draw half a frame.
        EXPECT_TRUE(result.commands.empty());
        EXPECT_EQ(result.reasonCode, code);
        EXPECT_EQ(result.message, message);
    }

    // The test framework builds a new fixture for each test, so records and failure switches start
    // fresh there, but not between loop turns inside one test.
    FakeInkEngine engine;
    FakeTileEngine tiles;
};

TEST_F(MacOSTextureInkFrameRouterTest, RoutesEachBrushFormItsWay) {
    struct Case {
        RenderBrushForm form;
        BrushKind kind;
        double minRadiusFactor;
        std::optional<TextureBrushTileKind> tileKind;  // none: a processed frame
        bool supported;
    };
    // A thickness of 40 gives a maximum radius of 20, and the minimum is that times the factor: 10
    // for solid, 4 for calligraphy, 3 for the ink brush. Tapered and marker strokes have no native
    // route and refuse the frame.
    const Case cases[] = {
        {RenderBrushForm::solid, BrushKind::pressurePen, 0.5, std::nullopt, true},
        {RenderBrushForm::tapered, BrushKind::brushPen, 0.175, std::nullopt, false},
        {RenderBrushForm::calligraphy, BrushKind::calligraphyPen, 0.2, std::nullopt, true},
        {RenderBrushForm::marker, BrushKind::marker, 0.36, std::nullopt, false},
        {RenderBrushForm::textured, BrushKind::pencil, 0.2, TextureBrushTileKind::pencil, true},
        {RenderBrushForm::inkBrush, BrushKind::inkBrush, 0.15, TextureBrushTileKind::inkBrush,
         true},
        {RenderBrushForm::dryBrush, BrushKind::dryBrush, 0.16, TextureBrushTileKind::dryBrush,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.form));
        // The fakes outlive a loop turn, so without these two clears the size checks and index 0
        // below would refer to an earlier form.
        engine.calls.clear();
        tiles.requests.clear();
        const BoardRenderCommandList frame = framed({stroke("a", styleOf(c.form, 40.0))});

        const MacOSTextureInkRoutingResult result = route(frame);

        // The yes-or-no question must agree with the routing itself, otherwise a caller could
        // choose native painting for a frame that route then refuses.
        EXPECT_EQ(MacOSTextureInkFrameRouter::canNativePaintFrame(frame), c.supported);
        if (!c.supported) {
            expectRefused(result, "unsupported_brush_form",
                          "macOS native ink only routes geometry brushes or texture tile "
                          "brushes.");
            // A refused form produced no command, so there is nothing further to compare for it.
            continue;
        }
        ASSERT_TRUE(result.ok);
        ASSERT_EQ(result.commands.size(), 1U);
        const PressurePenSettings* settings = nullptr;
        // A tile kind in the table selects the tile engine. Checking that the other fake stayed
        // idle shows that a stroke is made by one engine and not by both.
        if (c.tileKind) {
            ASSERT_EQ(tiles.requests.size(), 1U);
            EXPECT_TRUE(engine.calls.empty());
            EXPECT_EQ(tiles.requests[0].tileKind, *c.tileKind);
            EXPECT_NE(dynamic_cast<const InkTileFrameCommand*>(result.commands[0].get()), nullptr);
            settings = &tiles.requests[0].settings;
        } else {
            ASSERT_EQ(engine.calls.size(), 1U);
            EXPECT_TRUE(tiles.requests.empty());
            EXPECT_NE(dynamic_cast<const MacOSProcessedInkFrameCommand*>(result.commands[0].get()),
                      nullptr);
            settings = &engine.calls[0].settings;
        }
        EXPECT_EQ(settings->brushKind, c.kind);
        EXPECT_DOUBLE_EQ(settings->maxRadius, 20.0);
        EXPECT_DOUBLE_EQ(settings->minRadius, 20.0 * c.minRadiusFactor);
    }
}

TEST_F(MacOSTextureInkFrameRouterTest, RefusesEveryOtherCommandKindEvenAfterRoutedStrokes) {
    const std::vector<std::pair<BoardRenderCommandPtr, std::string>> others = {
        {std::make_shared<const DrawLineCommand>(RenderCommandLayer::storedItem),
         "DrawLineCommand"},
        {std::make_shared<const DrawArrowCommand>(RenderCommandLayer::storedItem),
         "DrawArrowCommand"},
        {std::make_shared<const DrawRectangleCommand>(RenderCommandLayer::storedItem),
         "DrawRectangleCommand"},
        {std::make_shared<const DrawEllipseCommand>(RenderCommandLayer::storedItem),
         "DrawEllipseCommand"},
        {std::make_shared<const DrawTextCommand>(RenderCommandLayer::storedItem),
         "DrawTextCommand"},
        {std::make_shared<const DrawNumberedMarkerCommand>(RenderCommandLayer::storedItem),
         "DrawNumberedMarkerCommand"},
        {std::make_shared<const DrawLaserTrailCommand>(), "DrawLaserTrailCommand"},
    };
    for (const auto& [command, typeName] : others) {
        SCOPED_TRACE(typeName);
        // The foreign command sits between two good strokes, so the refusal has to undo "a", which
        // was acceptable, and cannot depend on the command being first.
        const BoardRenderCommandList frame = framed({solid("a"), command, solid("b")});

        expectRefused(route(frame), "unsupported_command",
                      "macOS texture native ink cannot render " + typeName + ".");
        EXPECT_FALSE(MacOSTextureInkFrameRouter::canNativePaintFrame(frame));
    }
}

TEST_F(MacOSTextureInkFrameRouterTest, FrameOfOnlyBeginClearAndCommitIsEmpty) {
    const BoardRenderCommandList frame = framed({});

    const MacOSTextureInkRoutingResult result = route(frame);

    // An empty result is a success with no reason code. Callers must look at ok and not at the
    // size of the list to tell this from a refusal, which also has no commands.
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.commands.empty());
    EXPECT_FALSE(result.reasonCode.has_value());
    EXPECT_TRUE(MacOSTextureInkFrameRouter::canNativePaintFrame(frame));
}

TEST_F(MacOSTextureInkFrameRouterTest, NumbersStrokesPerFrameIncludingEmptyOnes) {
    const BoardRenderCommandList frame = {
        std::make_shared<const BeginFrameCommand>(),
        solid("a"),
        std::make_shared<const ClearCommand>(),
        stroke("empty", styleOf(RenderBrushForm::solid), false, {}),
        stroke("t", styleOf(RenderBrushForm::textured)),
        solid("c"),
        CommitFrameCommand::instance(),
    };

    const MacOSTextureInkRoutingResult result = route(frame, 7);

    // A number is the frame sequence times 1000 plus the stroke's position, counted from 1. Here
    // "a" gets 7001, the stroke without samples uses up 7002 but gives no command, "t" gets 7003
    // and "c" gets 7004. The clear command in between neither takes a number nor restarts the
    // count, and "a" is still drawn.
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.commands.size(), 3U);
    ASSERT_EQ(engine.calls.size(), 2U);
    EXPECT_EQ(engine.calls[0].sequence, 7001);
    EXPECT_EQ(engine.calls[0].strokeId, "a");
    // Index 1 is "c", not "t": the textured stroke went to the tile engine and is found in the
    // other list.
    EXPECT_EQ(engine.calls[1].sequence, 7004);
    ASSERT_EQ(tiles.requests.size(), 1U);
    EXPECT_EQ(tiles.requests[0].sequence, 7003);
}

TEST_F(MacOSTextureInkFrameRouterTest, CountContinuesPastAThousandStrokes) {
    BoardRenderCommandList strokes;
    for (int i = 0; i < 1001; ++i) {
        strokes.push_back(solid("s" + std::to_string(i)));
    }

    ASSERT_TRUE(route(framed(strokes), 7).ok);

    // The count is neither capped nor wrapped at 1000. Index 999 is the thousandth stroke, 7 *
    // 1000 + 1000 = 8000, and the next one gets 8001.
    EXPECT_EQ(engine.calls[999].sequence, 8000);
    EXPECT_EQ(engine.calls.back().sequence, 8001);
}

TEST_F(MacOSTextureInkFrameRouterTest, RefusesSequencesThatWouldWrap) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::string message = "macOS native ink stroke sequence is outside the 64-bit range.";
    // The product itself overflows.
    expectRefused(route(framed({solid("a")}), kMax / 1000 + 1), "invalid_frame_sequence", message);
    // The product fits and the last stroke's number does not.
    const std::int64_t last = kMax / 1000;
    // The largest 64-bit value is 9223372036854775807, so last is 9223372036854775 and room is
    // 807: a frame with that sequence can number 807 strokes.
    const std::int64_t room = kMax - last * 1000;
    BoardRenderCommandList strokes;
    // The loop bound is inclusive and makes 808 strokes, one more than fit. Dropping one below
    // moves the frame exactly onto the limit, where the final stroke gets the largest value and is
    // accepted.
    for (std::int64_t i = 0; i <= room; ++i) {
        strokes.push_back(solid("s"));
    }
    expectRefused(route(framed(strokes), last), "invalid_frame_sequence", message);
    strokes.pop_back();
    EXPECT_TRUE(route(framed(strokes), last).ok);
    EXPECT_EQ(engine.calls.back().sequence, kMax);
    // No stroke, nothing to number: the frame is fine.
    EXPECT_TRUE(route(framed({}), kMax).ok);
}

TEST_F(MacOSTextureInkFrameRouterTest, RefusesStrokesThatFailTheAcceptanceTest) {
    using Change = void (*)(RenderStrokeStyle&);
    // Each entry spoils one member of a style that is otherwise accepted, so a refusal can only
    // come from that member. The lambdas capture nothing, which is what lets them convert to the
    // plain function pointer type.
    const std::vector<std::pair<const char*, Change>> styleCases = {
        {"negative colour", [](RenderStrokeStyle& s) { s.argbColor = -1; }},
        {"opacity above one", [](RenderStrokeStyle& s) { s.opacity = 1.01; }},
        {"negative opacity", [](RenderStrokeStyle& s) { s.opacity = -0.01; }},
        {"NaN opacity", [](RenderStrokeStyle& s) { s.opacity = kRouterNaN; }},
        {"zero thickness", [](RenderStrokeStyle& s) { s.thickness = 0.0; }},
        {"infinite thickness", [](RenderStrokeStyle& s) { s.thickness = kRouterInf; }},
        {"NaN start taper", [](RenderStrokeStyle& s) { s.startTaper = kRouterNaN; }},
        {"infinite end taper", [](RenderStrokeStyle& s) { s.endTaper = -kRouterInf; }},
        {"NaN velocity opacity", [](RenderStrokeStyle& s) { s.velocityOpacity = kRouterNaN; }},
        {"zero aspect ratio", [](RenderStrokeStyle& s) { s.footprintAspectRatio = 0.0; }},
        {"infinite rotation", [](RenderStrokeStyle& s) { s.rotation = kRouterInf; }},
        {"NaN hardness", [](RenderStrokeStyle& s) { s.hardness = kRouterNaN; }},
        {"NaN grain", [](RenderStrokeStyle& s) { s.grain = kRouterNaN; }},
    };
    const std::string message =
        "macOS texture native ink requires finite stroke samples and style.";
    for (const auto& [name, change] : styleCases) {
        SCOPED_TRACE(name);
        RenderStrokeStyle style = styleOf(RenderBrushForm::textured);
        change(style);
        // A good stroke goes first, which shows that one bad stroke refuses the frame even after
        // another has been accepted.
        const BoardRenderCommandList frame = framed({solid("ok"), stroke("bad", style)});
        expectRefused(route(frame), "unsupported_stroke", message);
        EXPECT_FALSE(MacOSTextureInkFrameRouter::canNativePaintFrame(frame));
    }
    // Covers pressure, x and y in turn. These strokes are solid while the styles above were
    // textured, so both kinds of route are held to the same message.
    for (const auto& sample :
         {testing::pressureSampleAt(1, 1, kRouterNaN), testing::sampleAt(kRouterInf, 1),
          testing::sampleAt(1, kRouterNaN)}) {
        const BoardRenderCommandList frame =
            framed({stroke("bad", styleOf(RenderBrushForm::solid), false, {sample})});
        expectRefused(route(frame), "unsupported_stroke", message);
    }
    // Bounds that pass: opacity 0 and 1, a colour with the top bit of 32 set.
    RenderStrokeStyle edge = styleOf(RenderBrushForm::solid);
    // As a 64-bit number this colour is 4294967295 and positive. Only a value below zero, like the
    // -1 above, counts as a bad colour.
    edge.argbColor = 0xFFFFFFFF;
    edge.opacity = 0.0;
    EXPECT_TRUE(route(framed({stroke("edge", edge)})).ok);
}

TEST_F(MacOSTextureInkFrameRouterTest, TextureStrokeWithTileRoutingOffRefusesTheFrame) {
    const BoardRenderCommandList frame =
        framed({solid("a"), stroke("t", styleOf(RenderBrushForm::dryBrush))});

    // The solid stroke before it does not save the frame. The tile engine must not be asked at
    // all, so the switch has to be looked at before any tile is painted.
    expectRefused(route(frame, 7, false), "texture_tile_routing_disabled",
                  "macOS texture tile routing is disabled; using Vellum fallback.");
    EXPECT_TRUE(tiles.requests.empty());
    // The switch concerns texture strokes only; a frame of solid strokes routes as usual with it
    // off.
    EXPECT_TRUE(route(framed({solid("a")}), 7, false).ok);
}

TEST_F(MacOSTextureInkFrameRouterTest, BuildsPenSettingsFromTheStyle) {
    struct Case {
        RenderBrushForm form;
        double thickness;
        double maxRadius;
        double minRadius;
    };
    // The maximum radius is half the thickness but at least 0.5, and the minimum is a share of it
    // but at least 0.2. Thickness 0.6 gives 0.3, raised to 0.5, and half of that is 0.25. For the
    // ink brush, 0.5 * 0.15 = 0.075 is raised to 0.2. The marker at 100 meets neither limit: 50
    // and 50 * 0.36 = 18. settingsFor answers for a marker although route refuses one.
    for (const Case& c : {Case{RenderBrushForm::solid, 0.6, 0.5, 0.25},
                          Case{RenderBrushForm::inkBrush, 0.2, 0.5, 0.2},
                          Case{RenderBrushForm::marker, 100.0, 50.0, 18.0}}) {
        RenderStrokeStyle style = styleOf(c.form, c.thickness);
        const PressurePenSettings settings = MacOSTextureInkFrameRouter::settingsFor(style);
        EXPECT_DOUBLE_EQ(settings.maxRadius, c.maxRadius);
        EXPECT_DOUBLE_EQ(settings.minRadius, c.minRadius);
    }
    RenderStrokeStyle style = styleOf(RenderBrushForm::calligraphy);
    // The style holds radians and the settings hold degrees, so a quarter turn has to arrive as
    // 90.
    style.rotation = std::numbers::pi / 2.0;
    style.opacity = 0.4;
    style.startTaper = 0.1;
    style.endTaper = 0.2;
    style.velocityOpacity = 0.3;
    style.footprintAspectRatio = 3.0;
    style.hardness = 0.6;
    style.grain = 0.7;
    const PressurePenSettings s = MacOSTextureInkFrameRouter::settingsFor(style);
    EXPECT_DOUBLE_EQ(s.rotationDegrees, 90.0);
    EXPECT_EQ(s.opacity, 0.4);
    // Smoothing, resample spacing and the three pressure values are not set on the style above;
    // they are pinned here as constants that the strokes share. The other members must arrive
    // unchanged, hence the exact comparison.
    EXPECT_EQ(s.smoothing, 0.25);
    EXPECT_EQ(s.resampleSpacing, 1.0);
    EXPECT_EQ(s.pressureMin, 0.0);
    EXPECT_EQ(s.pressureMax, 1.0);
    EXPECT_EQ(s.pressureGamma, 1.0);
    EXPECT_EQ(s.startTaper, 0.1);
    EXPECT_EQ(s.endTaper, 0.2);
    EXPECT_EQ(s.velocityOpacity, 0.3);
    EXPECT_EQ(s.footprintAspectRatio, 3.0);
    EXPECT_EQ(s.hardness, 0.6);
    EXPECT_EQ(s.grain, 0.7);
}

TEST_F(MacOSTextureInkFrameRouterTest, TileRequestCarriesTheStrokeAndAStableSeed) {
    const BoardRenderCommandList frame =
        framed({stroke("drawn", styleOf(RenderBrushForm::textured), true),
                stroke("stored", styleOf(RenderBrushForm::inkBrush), false)});

    ASSERT_TRUE(route(frame, 41).ok);
    ASSERT_TRUE(route(frame, 42).ok);

    // Two strokes in two frames give four requests, in the order drawn and stored for frame 41,
    // then the same for frame 42. Index 0 is therefore the drawn stroke numbered 41001.
    ASSERT_EQ(tiles.requests.size(), 4U);
    const TextureTileFrameRequest& drawn = tiles.requests[0];
    EXPECT_EQ(drawn.strokeId, "drawn");
    EXPECT_EQ(drawn.sequence, 41001);
    EXPECT_EQ(drawn.argbColor, 0xFF112233);
    EXPECT_EQ(drawn.batch.size(), 2U);
    EXPECT_EQ(drawn.tileSize, 256);
    EXPECT_EQ(drawn.contentsScale, 1.0);
    // The same number of bytes as the bridge's inclusive payload budget, so the engine is given a
    // limit no higher than what the bridge accepts.
    EXPECT_EQ(drawn.maxFrameBytes, 67108864);
    // The stroke flagged as current input goes to the current-input cache and the stored one to
    // the session cache; nothing else about the stroke decides this.
    EXPECT_EQ(drawn.frameOwnership,
              ProcessedStrokeFrameOwnership::loomCurrentInputNativeFrameCache);
    EXPECT_EQ(tiles.requests[1].frameOwnership,
              ProcessedStrokeFrameOwnership::loomSessionNativeFrameCache);
    for (const TextureTileFrameRequest& request : tiles.requests) {
        // The seed stays the same although ids and sequences differ between the requests. A seed
        // taken from the sequence would give a stored stroke new grain in each frame.
        EXPECT_EQ(request.grainSeed, 0);
    }
}

TEST_F(MacOSTextureInkFrameRouterTest, BridgeAndEngineFailuresRefuseTheWholeFrame) {
    // Each block switches on one failure and sets it back afterwards, so the next refusal cannot
    // come from the one before.
    engine.dabRadius = kRouterInf;
    expectRefused(route(framed({stroke("t", styleOf(RenderBrushForm::textured)), solid("bad")})),
                  "invalid_dab_geometry", "macOS native ink requires finite dab geometry.");
    engine.dabRadius = 2.0;

    tiles.overBudget = true;
    expectRefused(route(framed({solid("a"), stroke("t", styleOf(RenderBrushForm::textured))})),
                  "memory_budget_exceeded", "Tile frame exceeded memory budget and must fallback.");
    tiles.overBudget = false;

    tiles.fails = true;
    // An exception from the tile engine is caught and turned into a refusal, with the exception's
    // text as the message.
    expectRefused(route(framed({solid("a"), stroke("t", styleOf(RenderBrushForm::inkBrush))})),
                  "texture_tile_generation_failed", "tiles too far out");
    tiles.fails = false;

    engine.fails = true;
    // The processed-frame engine is treated differently: its exception passes through route to the
    // caller instead of becoming a refusal.
    EXPECT_THROW(route(framed({solid("a")})), std::runtime_error);
}

// Committed textured strokes are rasterised again on every submission; their grain must not
// move between submissions.
TEST(MacOSTextureInkFrameRouterGrainTest, CommittedTexturedStrokeIsByteIdenticalAcrossFrames) {
    const auto pipeline =
        std::make_shared<const VellumInkEngineFallback>(InkEngineAvailability::available());
    const LoomTextureTileFrameEngine tileEngine(pipeline);
    // Forty samples along a slanted line with pressure rising from 0.3 to 0.69, so the stroke
    // changes width as well as place.
    std::vector<InkInputSample> samples;
    for (int i = 0; i < 40; ++i) {
        samples.push_back(testing::pressureSampleAt(10.0 + 3.0 * i, 20.0 + 1.5 * i, 0.3 + 0.01 * i,
                                                    testing::at(i * 8000)));
    }
    for (RenderBrushForm form :
         {RenderBrushForm::textured, RenderBrushForm::inkBrush, RenderBrushForm::dryBrush}) {
        SCOPED_TRACE(static_cast<int>(form));
        RenderStrokeStyle style = styleOf(form, 12.0);
        // A non-zero grain is asked for, since the test is about grain staying where it is.
        style.grain = 0.8;
        const BoardRenderCommandList frame = framed({stroke("committed", style, false, samples)});

        // The two submissions differ only in their sequence, 1 and 2, and no cache is passed.
        // Equal pixels therefore come from painting twice with the same result, not from reusing
        // the first paint.
        const auto first = MacOSTextureInkFrameRouter::route(frame, *pipeline, 1, tileEngine, true);
        const auto second =
            MacOSTextureInkFrameRouter::route(frame, *pipeline, 2, tileEngine, true);

        ASSERT_TRUE(first.ok && second.ok);
        // A cast to a reference throws when the command has another type. The frames are used
        // through references, so both results must stay alive until the comparison is done.
        const auto& a = dynamic_cast<const InkTileFrameCommand&>(*first.commands.at(0)).frame();
        const auto& b = dynamic_cast<const InkTileFrameCommand&>(*second.commands.at(0)).frame();
        // Without this, two empty frames would pass the loop below without comparing a single
        // byte.
        ASSERT_FALSE(a.tiles().empty());
        ASSERT_EQ(a.tiles().size(), b.tiles().size());
        for (std::size_t i = 0; i < a.tiles().size(); ++i) {
            EXPECT_EQ(a.tiles()[i].pixels(), b.tiles()[i].pixels()) << "tile " << i;
        }
    }
}

TEST_F(MacOSTextureInkFrameRouterTest, TileCacheRepaintsOnlyWhatChangedAndForgetsRemovedStrokes) {
    TextureTileFrameCache cache;
    const auto routeCached = [&](const BoardRenderCommandList& frame, std::int64_t sequence) {
        // Clearing first means the returned ids are those painted by this submission alone; an
        // empty list says that the cache supplied every tile frame.
        tiles.requests.clear();
        tiles.earlierSampleCounts.clear();
        const auto result =
            MacOSTextureInkFrameRouter::route(frame, engine, sequence, tiles, true, &cache);
        // A fatal assertion needs a function that returns void, so this lambda, which returns the
        // ids, uses the kind that records a failure and carries on.
        EXPECT_TRUE(result.ok);
        std::vector<std::string> painted;
        for (const TextureTileFrameRequest& request : tiles.requests) {
            painted.push_back(request.strokeId);
        }
        return painted;
    };
    const RenderStrokeStyle pencil = styleOf(RenderBrushForm::textured);
    RenderStrokeStyle recoloured = pencil;
    recoloured.argbColor = 0xFF445566;
    const BoardRenderCommandPtr a = stroke("a", pencil);
    const BoardRenderCommandPtr b = stroke("b", pencil);

    EXPECT_EQ(routeCached(framed({a, b}), 1), (std::vector<std::string>{"a", "b"}));
    // Fresh commands over equal samples and style are the same pixels.
    EXPECT_EQ(routeCached(framed({stroke("a", pencil), b}), 2), std::vector<std::string>{});
    // A changed stroke is painted again from its earlier paint.
    const std::size_t sampleCount = dynamic_cast<const DrawStrokeCommand&>(*b).samples().size();
    EXPECT_EQ(routeCached(framed({a, stroke("b", recoloured)}), 3), std::vector<std::string>{"b"});
    EXPECT_EQ(tiles.earlierSampleCounts, std::vector<std::size_t>{sampleCount});
    // The new "b" has a single sample, yet the recorded count is 2: it belongs to the recoloured
    // paint from the submission before, which was offered as the starting point.
    EXPECT_EQ(routeCached(framed({a, stroke("b", pencil, false, {testing::sampleAt(2, 2)})}), 4),
              std::vector<std::string>{"b"});
    EXPECT_EQ(tiles.earlierSampleCounts, std::vector<std::size_t>{sampleCount});

    // A refused frame stopped part-way through the board, so it forgets nothing.
    EXPECT_FALSE(MacOSTextureInkFrameRouter::route(
                     framed({a, stroke("t", styleOf(RenderBrushForm::tapered))}), engine, 5, tiles,
                     true, &cache)
                     .ok);
    // "b" is missing from the refused frame and still has its entry. Forgetting happens only after
    // a frame has been routed to its end.
    EXPECT_EQ(cache.size(), 2U);

    EXPECT_EQ(routeCached(framed({a}), 6), std::vector<std::string>{});
    // This frame succeeded without "b", so its entry is gone. When "b" returns below it is painted
    // from nothing, with an earlier count of 0, although the same command object comes back.
    EXPECT_EQ(cache.size(), 1U);
    EXPECT_EQ(routeCached(framed({a, b}), 7), std::vector<std::string>{"b"});
    EXPECT_EQ(tiles.earlierSampleCounts, std::vector<std::size_t>{0});
}

// Solid strokes' dabs are kept too: only a stroke that changed goes through the pipeline again,
// and a kept frame carries the new submission's number.
TEST_F(MacOSTextureInkFrameRouterTest, FrameCacheKeepsUnchangedSolidStrokesDabs) {
    TextureTileFrameCache cache;
    const auto routeCached = [&](const BoardRenderCommandList& frame, std::int64_t sequence) {
        engine.calls.clear();
        tiles.requests.clear();
        tiles.earlierSampleCounts.clear();
        const auto result =
            MacOSTextureInkFrameRouter::route(frame, engine, sequence, tiles, true, &cache);
        EXPECT_TRUE(result.ok);
        return result;
    };
    // Joins both records into one list, processed strokes first and tile strokes after them with a
    // prefix, so a single comparison shows what was made and by which engine.
    const auto madeIds = [&] {
        std::vector<std::string> made;
        for (const EngineCall& call : engine.calls) {
            made.push_back(call.strokeId);
        }
        for (const TextureTileFrameRequest& request : tiles.requests) {
            made.push_back("tiles " + request.strokeId);
        }
        return made;
    };
    RenderStrokeStyle recoloured = styleOf(RenderBrushForm::solid);
    recoloured.argbColor = 0xFF445566;

    routeCached(framed({solid("s"), stroke("c", styleOf(RenderBrushForm::calligraphy))}), 1);
    EXPECT_EQ(madeIds(), (std::vector<std::string>{"s", "c"}));
    const auto kept =
        routeCached(framed({solid("s"), stroke("c", styleOf(RenderBrushForm::calligraphy))}), 2);
    EXPECT_EQ(madeIds(), std::vector<std::string>{});
    // Made without the cache under the same sequence as the kept result. The maps can only agree
    // if the kept frames were given the number 2 in place of the 1 they were made with.
    const auto fresh =
        route(framed({solid("s"), stroke("c", styleOf(RenderBrushForm::calligraphy))}), 2);
    ASSERT_EQ(kept.commands.size(), 2U);
    ASSERT_EQ(fresh.commands.size(), 2U);
    for (std::size_t i = 0; i < kept.commands.size(); ++i) {
        const auto mapOf = [](const std::shared_ptr<const OverlayCompositorCommand>& command) {
            return dynamic_cast<const OverlayCompositorSerializableCommand&>(*command).toJsonMap();
        };
        EXPECT_EQ(mapOf(kept.commands[i]), mapOf(fresh.commands[i])) << "command " << i;
    }

    routeCached(
        framed({stroke("s", recoloured), stroke("c", styleOf(RenderBrushForm::calligraphy))}), 3);
    // Only the recoloured stroke is made again; the calligraphy stroke beside it comes from the
    // cache.
    EXPECT_EQ(madeIds(), std::vector<std::string>{"s"});
    // A stroke id that turns textured, then solid again, is made afresh each time.
    routeCached(framed({stroke("s", styleOf(RenderBrushForm::textured))}), 4);
    EXPECT_EQ(madeIds(), std::vector<std::string>{"tiles s"});
    // The cache held dabs for this id, and dabs are no starting point for tiles, so the tile
    // engine is given no earlier paint.
    EXPECT_EQ(tiles.earlierSampleCounts, std::vector<std::size_t>{0});
    routeCached(framed({solid("s")}), 5);
    EXPECT_EQ(madeIds(), std::vector<std::string>{"s"});
    // An id has one entry whatever its form: turning textured and back replaced the entry instead
    // of adding to it, and the calligraphy stroke left when its frame did.
    EXPECT_EQ(cache.size(), 1U);
}

// The stroke being drawn shares the drawing draft's list, which grows in place between
// submissions: each submission must be made from the samples it has then, for every brush form.
TEST_F(MacOSTextureInkFrameRouterTest, FrameCacheSeesTheStrokeBeingDrawnGrowInPlace) {
    for (const RenderBrushForm form : {RenderBrushForm::solid, RenderBrushForm::textured}) {
        SCOPED_TRACE(static_cast<int>(form));
        TextureTileFrameCache cache;
        engine.calls.clear();
        tiles.requests.clear();
        // Not const, unlike the list the command sees, and shared with it. The test can therefore
        // lengthen the stroke without making a new command.
        auto draft = std::make_shared<DrawStrokeCommand::SampleList>(
            DrawStrokeCommand::SampleList{testing::sampleAt(1, 1)});
        const auto drawn = std::make_shared<const DrawStrokeCommand>(
            RenderCommandLayer::storedItem, "d", draft, styleOf(form), true);

        ASSERT_TRUE(
            MacOSTextureInkFrameRouter::route(framed({drawn}), engine, 1, tiles, true, &cache).ok);
        // The command object and its list keep their addresses while the contents change. A cache
        // that compared addresses, or kept the shared list as its record of the earlier samples,
        // would find no difference here.
        draft->push_back(testing::sampleAt(40, 40));
        ASSERT_TRUE(
            MacOSTextureInkFrameRouter::route(framed({drawn}), engine, 2, tiles, true, &cache).ok);

        // One request per submission, whichever engine the form uses. A total of 1 would mean that
        // the second submission was answered with the shorter stroke.
        EXPECT_EQ(engine.calls.size() + tiles.requests.size(), 2U);
        if (!tiles.requests.empty()) {
            EXPECT_EQ(tiles.requests.back().batch.size(), 2U);
        }
    }
}

// A cached submission must be indistinguishable on the channel from one painted afresh: while a
// stroke is drawn (painted again from its earlier tiles) and once it is committed (its ownership
// changes).
TEST(MacOSTextureInkFrameRouterCacheTest, CachedSubmissionSendsTheSameMapsAsAnUncachedOne) {
    const auto pipeline =
        std::make_shared<const VellumInkEngineFallback>(InkEngineAvailability::available());
    const LoomTextureTileFrameEngine tileEngine(pipeline);
    std::vector<InkInputSample> samples;
    for (int i = 0; i < 120; ++i) {
        samples.push_back(testing::pressureSampleAt(10.0 + 3.0 * i, 200.0 + 1.5 * i,
                                                    0.3 + 0.005 * i, testing::at(i * 8000)));
    }
    RenderStrokeStyle pencil = styleOf(RenderBrushForm::textured, 12.0);
    pencil.grain = 0.8;
    RenderStrokeStyle dry = styleOf(RenderBrushForm::dryBrush, 20.0);
    dry.grain = 0.5;
    // Two finished strokes and one that grows. The first argument marks the dry brush stroke as
    // current input, and the second says how many of the 120 samples it has so far.
    const auto board = [&](bool drawing, std::size_t drawn) {
        return framed({stroke("pencil", pencil, false, samples),
                       stroke("solid", styleOf(RenderBrushForm::solid), false, samples),
                       stroke("dry", dry, drawing, {samples.begin(), samples.begin() + drawn})});
    };
    const auto mapOf = [](const std::shared_ptr<const OverlayCompositorCommand>& command) {
        return dynamic_cast<const OverlayCompositorSerializableCommand&>(*command).toJsonMap();
    };
    TextureTileFrameCache cache;
    // Fills the cache with the dry stroke at 60 samples, so the first turn of the loop already has
    // earlier tiles to continue from.
    ASSERT_TRUE(
        MacOSTextureInkFrameRouter::route(board(true, 60), *pipeline, 1, tileEngine, true, &cache)
            .ok);
    ASSERT_EQ(cache.size(), 3U);

    std::int64_t sequence = 2;
    // The stroke grows from 60 to 90 and then to 120 samples. In the last step the samples stay
    // the same and only the current-input flag drops, so a cached frame has to take on the new
    // ownership.
    for (const auto& [drawing, drawn] : {std::pair{true, 90}, {true, 120}, {false, 120}}) {
        SCOPED_TRACE(std::to_string(drawn) + (drawing ? " samples drawn" : " samples committed"));
        const auto cached = MacOSTextureInkFrameRouter::route(board(drawing, drawn), *pipeline,
                                                              sequence, tileEngine, true, &cache);
        // Uses the same board and the same sequence as the cached call, so neither may account for
        // a difference between the maps. The sequence is raised only after both calls.
        const auto uncached = MacOSTextureInkFrameRouter::route(board(drawing, drawn), *pipeline,
                                                                sequence, tileEngine, true);
        ++sequence;
        ASSERT_TRUE(cached.ok && uncached.ok);
        ASSERT_EQ(cached.commands.size(), 3U);
        ASSERT_EQ(uncached.commands.size(), 3U);
        for (std::size_t i = 0; i < cached.commands.size(); ++i) {
            // Comparing whole maps covers pixels, sequence, ownership and the remaining keys
            // together, for the reused strokes as well as the growing one.
            EXPECT_EQ(mapOf(cached.commands[i]), mapOf(uncached.commands[i])) << "command " << i;
        }
    }
}

}  // namespace
}  // namespace corvane
