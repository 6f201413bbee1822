/*
 * Tests the painting of pencil, ink brush and dry brush strokes into tiles of 256 pixels. The tile
 * engine takes dabs from the ink engine it wraps, and these help decide the grid, while the
 * painted marks follow the samples. Expected pixels are either worked out by hand or come from a
 * reference painter that paints one tile at a time. The later tests hand an earlier request and
 * its frame back to the engine: the result must match a fresh paint to the byte, and sharing of
 * pixel storage shows which tiles were taken over.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "board/TestItems.h"
#include "ink/ApplicationInkEngine.h"
#include "ink/InkTestStrokes.h"
#include "ink/LoomTextureTileFrameEngine.h"
#include "ink/ProcessedStrokeFrameBuilder.h"
#include "ink/TextureTileReference.h"
#include "ink/VellumInkEngineFallback.h"

namespace corvane {
namespace {

using testing::at;
using testing::pressureSampleAt;
using testing::referenceTexturedTile;
using testing::sampleAt;
using Bgra = std::array<int, 4>;

// An engine that answers fixed dabs, whatever the samples.
class FixedDabs final : public InkEngine {
  public:
    explicit FixedDabs(std::vector<ProcessedInkDab> dabs) : dabs_(std::move(dabs)) {}
    InkEngineAvailability availability() const override {
        return InkEngineAvailability::available();
    }
    // Ignoring the samples lets a test stretch the tile grid with dabs alone while the painted
    // stroke stays small.
    std::vector<ProcessedInkDab> processPressurePen(std::span<const InkInputSample>,
                                                    const PressurePenSettings&) const override {
        return dabs_;
    }
    ProcessedStrokeFrame processPressurePenFrame(const InkInputBatch&, std::int64_t,
                                                 std::int64_t sequence,
                                                 const PressurePenSettings& settings,
                                                 const std::string& strokeId) const override {
        return buildProcessedPressurePenFrame(0, dabs_, sequence, settings, strokeId);
    }

  private:
    std::vector<ProcessedInkDab> dabs_;
};

// Built on the fallback engine, which gives one dab per raw sample, so the pixels expected below
// do not depend on the native library.
const LoomTextureTileFrameEngine kFallbackTiles(std::make_shared<VellumInkEngineFallback>(
    InkEngineAvailability::degraded(std::string(InkEngineAvailability::kUnavailableMessage))));

// Sets the brush kind in the settings to agree with the tile kind. The colour 0xFF204080 has red
// 0x20, green 0x40 and blue 0x80, and since tile bytes are in the order blue, green, red, alpha,
// fully opaque ink reads as 80 40 20 FF.
TextureTileFrameRequest requestFor(TextureBrushTileKind kind, std::vector<InkInputSample> samples,
                                   double maxRadius = 5.0, double grain = 0.0) {
    TextureTileFrameRequest request;
    request.strokeId = "stroke";
    request.sequence = 4;
    request.batch = InkInputBatch(std::move(samples));
    request.settings.brushKind = kind == TextureBrushTileKind::pencil     ? BrushKind::pencil
                                 : kind == TextureBrushTileKind::inkBrush ? BrushKind::inkBrush
                                                                          : BrushKind::dryBrush;
    request.settings.minRadius = 1.0;
    request.settings.maxRadius = maxRadius;
    request.settings.grain = grain;
    request.argbColor = 0xFF204080;
    request.tileKind = kind;
    return request;
}

// Takes stroke coordinates, finds the tile whose half-open square holds the pixel, and reads four
// bytes at its row-major offset. Pixel (258, 150) lies in the tile at (256, 0), at ((258 - 256) +
// 150 x 256) x 4 = 153608. Subtracting the origin keeps the offset in range for tiles left of or
// above zero too.
Bgra pixelOf(const InkTileFrame& frame, std::int64_t x, std::int64_t y) {
    for (const ProcessedInkTile& tile : frame.tiles()) {
        if (x >= tile.originX() && x < tile.originX() + 256 && y >= tile.originY() &&
            y < tile.originY() + 256) {
            const auto bytes = tile.pixelView();
            const auto offset =
                static_cast<std::size_t>(((x - tile.originX()) + (y - tile.originY()) * 256) * 4);
            return {bytes[offset], bytes[offset + 1], bytes[offset + 2], bytes[offset + 3]};
        }
    }
    // The zeros returned next look like a clear pixel, so without this failure a check for
    // transparency would pass on a tile that does not exist.
    ADD_FAILURE() << "no tile holds " << x << "," << y;
    return {};
}

bool allTransparent(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

TEST(LoomTextureTileFrameEngineTest, NoSamplesGiveNoTiles) {
    const InkTileFrame frame =
        kFallbackTiles.processTextureTileFrame(requestFor(TextureBrushTileKind::pencil, {}));
    EXPECT_TRUE(frame.tiles().empty());
    EXPECT_EQ(frame.memoryBytes(), 0);
    // Even without tiles the frame keeps the stroke's id and sequence, and its bounds are all
    // zero.
    EXPECT_EQ(frame.dirtyBounds(), (ProcessedStrokeBounds{0, 0, 0, 0}));
    EXPECT_EQ(frame.strokeId(), "stroke");
    EXPECT_EQ(frame.sequence(), 4);
    EXPECT_TRUE(frame.validateContract().empty());
}

TEST(LoomTextureTileFrameEngineTest, SingleSampleIsADotInTilesOf256WhateverTheRequestSays) {
    TextureTileFrameRequest request =
        requestFor(TextureBrushTileKind::pencil, {sampleAt(10.5, 10.5)}, 1.0);
    // Deliberately not the engine's own size: the frame must still come out with tiles of 256, a
    // stride of 256 x 4 = 1024 bytes and 1024 x 256 = 262144 bytes in all.
    request.tileSize = 64;
    request.argbColor = 0xFF000000;
    request.frameOwnership = ProcessedStrokeFrameOwnership::loomCurrentInputNativeFrameCache;
    const InkTileFrame frame = kFallbackTiles.processTextureTileFrame(request);
    ASSERT_EQ(frame.tiles().size(), 1u);
    EXPECT_EQ(frame.tileSize(), 256);
    EXPECT_EQ(frame.tiles()[0].strideBytes(), 1024);
    EXPECT_EQ(frame.memoryBytes(), 262144);
    EXPECT_EQ(frame.frameOwnership(), request.frameOwnership);
    // Pixel n has its centre at n + 0.5, so the sample sits exactly on the centre of pixel (10,
    // 10). The next two pixels, 1 and 2 px away, show the weaker edge and the first clear pixel.
    // With black ink only the alpha varies.
    EXPECT_EQ(pixelOf(frame, 10, 10), (Bgra{0, 0, 0, 153}));
    EXPECT_EQ(pixelOf(frame, 11, 10), (Bgra{0, 0, 0, 112}));
    EXPECT_EQ(pixelOf(frame, 12, 10), (Bgra{0, 0, 0, 0}));
    EXPECT_TRUE(frame.validateContract().empty());
}

TEST(LoomTextureTileFrameEngineTest, SixteenBySixteenTilesArePaintedSeventeenAreRefused) {
    ProcessedInkDab corner;
    corner.x = 2;
    corner.y = 2;
    ProcessedInkDab inside = corner;
    // Sixteen tiles end at 4096, so a dab at 4093 still falls in the sixteenth column and row,
    // while one at x = 4100 needs a seventeenth column. Only x is moved, which makes that grid 17
    // x 16 = 272 tiles.
    inside.x = 4093;
    inside.y = 4093;
    ProcessedInkDab beyond = inside;
    beyond.x = 4100;
    const auto request = requestFor(TextureBrushTileKind::pencil,
                                    {sampleAt(100, 100, at(0)), sampleAt(200, 150, at(10))});

    const LoomTextureTileFrameEngine fits(std::make_shared<FixedDabs>(std::vector{corner, inside}));
    const InkTileFrame painted = fits.processTextureTileFrame(request);
    EXPECT_EQ(painted.tiles().size(), 256u);
    // 256 tiles of 262144 bytes make exactly 64 MiB, and that is still accepted; the budget is
    // exceeded only above it.
    EXPECT_EQ(painted.memoryBytes(), 67108864);
    EXPECT_FALSE(painted.exceedsMemoryBudget());
    EXPECT_TRUE(painted.validateContract().empty());
    // The middle of the stroke from (100, 100) to (200, 150): the paint follows the samples
    // although the grid came from dabs elsewhere.
    EXPECT_NE(pixelOf(painted, 150, 125)[3], 0);

    const LoomTextureTileFrameEngine over(std::make_shared<FixedDabs>(std::vector{corner, beyond}));
    const InkTileFrame refused = over.processTextureTileFrame(request);
    EXPECT_TRUE(refused.tiles().empty());
    EXPECT_TRUE(refused.exceedsMemoryBudget());
    // A refused frame reports the memory it would have needed, not the nothing it holds.
    EXPECT_EQ(refused.memoryBytes(), 272 * 262144);
    EXPECT_EQ(refused.fallbackReason(), InkTileFrameFallbackReason::memoryBudgetExceeded);
    EXPECT_TRUE(refused.validateContract().empty());
}

TEST(LoomTextureTileFrameEngineTest, HugeStrokeIsRefusedByItsCountAndNaNStillThrows) {
    const auto huge = requestFor(TextureBrushTileKind::pencil,
                                 {sampleAt(0, 0, at(0)), sampleAt(1e9, 1e9, at(1000))}, 2.0, 0.5);
    const InkTileFrame frame = kFallbackTiles.processTextureTileFrame(huge);
    EXPECT_TRUE(frame.exceedsMemoryBudget());
    // 1e9 / 256 = 3906250, and the mark reaches past zero on the other side, so tiles -1 to
    // 3906250 count: 3906252 per side. That number squared, times 262144 bytes, is the figure
    // here. So many tiles could never be listed, so the refusal has to come from arithmetic on the
    // bounds before any list is built.
    EXPECT_EQ(frame.memoryBytes(), 4000004096001048576);

    const auto beyond = requestFor(TextureBrushTileKind::dryBrush,
                                   {sampleAt(0, 0, at(0)), sampleAt(1e12, 1e12, at(1000))});
    // At 1e12 the product would be about 4e24, far beyond 64 bits, so the count has to stop at the
    // largest value. A wrapped result could come out small or negative and slip under the budget.
    EXPECT_EQ(kFallbackTiles.processTextureTileFrame(beyond).memoryBytes(),
              std::numeric_limits<std::int64_t>::max());

    // NaN and infinity have no tile to fall in, so they are reported as an invalid argument
    // instead of as a stroke that is too large.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        const auto request = requestFor(TextureBrushTileKind::inkBrush,
                                        {sampleAt(0, 0, at(0)), sampleAt(bad, 5, at(10))});
        EXPECT_THROW((void)kFallbackTiles.processTextureTileFrame(request), std::invalid_argument);
    }
}

TEST(LoomTextureTileFrameEngineTest, LowPressureNextToAGridLineIsNotClipped) {
    // Thickness 20 at pressure 0.2: the dabs end near x = 254, the ribbon reaches x = 260.7.
    std::vector<InkInputSample> samples;
    for (int i = 0; i <= 10; ++i) {
        samples.push_back(pressureSampleAt(250, 100 + 10 * i, 0.2, at(i * 1000)));
    }
    const auto request = requestFor(TextureBrushTileKind::inkBrush, samples, 10.0);
    const InkTileFrame frame = kFallbackTiles.processTextureTileFrame(request);
    const auto origins = frame.tileOrigins();
    // The stroke runs down x = 250, just left of the tile edge at 256. A grid taken from the dabs
    // alone would have no tile here and would cut off the ribbon's pixels from 256 to 260.
    EXPECT_NE(std::find(origins.begin(), origins.end(), InkTileOrigin{256, 0}), origins.end());
    EXPECT_EQ(pixelOf(frame, 258, 150), (Bgra{0x80, 0x40, 0x20, 0xFF}));
    // The centre of pixel 260 is at 260.5, just inside the ribbon's edge at 260.7, so this is the
    // last painted column, and the bounds have to reach its far side at 261.
    EXPECT_EQ(pixelOf(frame, 260, 150)[3], 255);
    EXPECT_GE(frame.dirtyBounds().right, 261.0);
}

TEST(LoomTextureTileFrameEngineTest, FullPressureWithoutTapersKeepsTheDabRectangle) {
    const InkEnginePipeline pipeline = buildApplicationInkEnginePipeline({}, {});
    // Otherwise the pipeline would answer with the fallback's dabs and the comparison would still
    // run, but for another engine.
    ASSERT_EQ(pipeline.availability(), InkEngineAvailability::available());
    const LoomTextureTileFrameEngine engine(std::make_shared<InkEnginePipeline>(pipeline));
    std::vector<InkInputSample> samples;
    for (int i = 0; i <= 40; ++i) {
        samples.push_back(pressureSampleAt(30 + 5 * i, 80, 1.0, at(i * 4000)));
    }
    auto request = requestFor(TextureBrushTileKind::inkBrush, samples, 6.0, 0.3);
    // Here the dabs already reach as far as the ribbon does, so the allowance made for low
    // pressure must not make the rectangle any larger.
    const ProcessedStrokeBounds dabRectangle = dirtyBoundsForDabs(
        pipeline.processPressurePen(request.batch.samples(), request.settings), false);
    EXPECT_EQ(engine.processTextureTileFrame(request).dirtyBounds(), dabRectangle);
}

TEST(LoomTextureTileFrameEngineTest, StraightInkBrushIsARectangleOfFullColour) {
    // Half width 5 x 2 x 1.38 / 2 = 6.9 about y = 20: centres from 13.5 to 26.5 down, 10.5 to
    // 39.5 across.
    const InkTileFrame frame = kFallbackTiles.processTextureTileFrame(requestFor(
        TextureBrushTileKind::inkBrush, {sampleAt(10, 20, at(0)), sampleAt(40, 20, at(10))}));
    const Bgra ink{0x80, 0x40, 0x20, 0xFF};
    const Bgra clear{0, 0, 0, 0};
    // Two opposite corners are probed, and then the first pixel beyond each of the four sides, so
    // that an edge off by one shows up whichever side it is on. The ends are cut flat at x = 10
    // and x = 40, with no round cap.
    EXPECT_EQ(pixelOf(frame, 10, 13), ink);
    EXPECT_EQ(pixelOf(frame, 39, 26), ink);
    EXPECT_EQ(pixelOf(frame, 25, 20), ink);
    EXPECT_EQ(pixelOf(frame, 9, 20), clear);
    EXPECT_EQ(pixelOf(frame, 40, 20), clear);
    EXPECT_EQ(pixelOf(frame, 25, 12), clear);
    EXPECT_EQ(pixelOf(frame, 25, 27), clear);
}

TEST(LoomTextureTileFrameEngineTest, SelfCrossingInkBrushStaysSolid) {
    const auto request = requestFor(TextureBrushTileKind::inkBrush,
                                    {sampleAt(0, 0, at(0)), sampleAt(100, 100, at(10)),
                                     sampleAt(100, 0, at(20)), sampleAt(0, 100, at(30))});
    // An even-odd fill would count a place that the outline winds around twice as outside and
    // leave a hole there; the non-zero fill keeps it solid.
    const InkTileFrame frame = kFallbackTiles.processTextureTileFrame(request);
    // Where the first and the last strand cross, the outline winds around twice.
    EXPECT_EQ(pixelOf(frame, 50, 50), (Bgra{0x80, 0x40, 0x20, 0xFF}));
}

TEST(LoomTextureTileFrameEngineTest, GrainThresholdsOfEachKind) {
    // At y = 20.5 the line runs through the centres of pixel row 20, so the probed pixel lies in
    // the middle of the stroke.
    const std::vector samples = {sampleAt(10, 20.5, at(0)), sampleAt(60, 20.5, at(10))};
    const auto centreAlpha = [&](double grain) {
        const auto frame = kFallbackTiles.processTextureTileFrame(
            requestFor(TextureBrushTileKind::pencil, samples, 10.0, grain));
        return pixelOf(frame, 30, 20)[3];
    };
    // Core only up to grain 0.05: round((0.22 + 0.08 G) x 255); fibres and grain strokes above.
    EXPECT_EQ(centreAlpha(0.0), 56);
    // (0.22 + 0.08 x 0.05) x 255 = 57.12, which rounds to 57: the threshold itself still belongs
    // to the core alone.
    EXPECT_EQ(centreAlpha(0.05), 57);
    EXPECT_GT(centreAlpha(0.06), 57);

    const auto tilesOf = [&](const TextureTileFrameRequest& request) {
        std::vector<std::vector<std::uint8_t>> bytes;
        const InkTileFrame frame = kFallbackTiles.processTextureTileFrame(request);
        for (const ProcessedInkTile& tile : frame.tiles()) {
            bytes.push_back(tile.pixels());
        }
        return bytes;
    };
    const std::vector wavy = {sampleAt(10, 30, at(0)), sampleAt(40, 60, at(10)),
                              sampleAt(90, 40, at(20))};
    // For the dry brush, grain 0 and grain 0.65 must give the same bytes, unlike the pencil, which
    // changes just above 0.05.
    EXPECT_EQ(tilesOf(requestFor(TextureBrushTileKind::dryBrush, wavy, 8.0, 0.0)),
              tilesOf(requestFor(TextureBrushTileKind::dryBrush, wavy, 8.0, 0.65)));
}

TEST(LoomTextureTileFrameEngineTest, InkBrushHairsFollowOnlyEverySecondSegment) {
    const std::vector samples = {sampleAt(10, 50, at(0)), sampleAt(60, 50, at(10)),
                                 sampleAt(110, 50, at(20)), sampleAt(160, 50, at(30)),
                                 sampleAt(210, 50, at(40))};
    auto plain = requestFor(TextureBrushTileKind::inkBrush, samples, 8.0, 0.0);
    // At half opacity the body of the ribbon is not saturated, so something painted over it can
    // still change a pixel.
    plain.settings.opacity = 0.5;
    auto hairy = plain;
    hairy.settings.grain = 1.0;
    hairy.grainSeed = 9;
    const InkTileFrame a = kFallbackTiles.processTextureTileFrame(plain);
    const InkTileFrame b = kFallbackTiles.processTextureTileFrame(hairy);
    // Rows 30 to 70 take in the whole ribbon, which reaches 8 x 1.38 = 11.04 px to each side of y
    // = 50. The x ranges given below stay 15 px inside their segments, 25 to 45 within 10 to 60
    // for instance, so that marks near a joint are not charged to the wrong segment.
    const auto differsIn = [&](std::int64_t fromX, std::int64_t toX) {
        for (std::int64_t x = fromX; x <= toX; ++x) {
            for (std::int64_t y = 30; y <= 70; ++y) {
                if (pixelOf(a, x, y) != pixelOf(b, x, y)) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(differsIn(25, 45));     // segment 1
    EXPECT_FALSE(differsIn(75, 95));    // segment 2
    EXPECT_TRUE(differsIn(125, 145));   // segment 3
    EXPECT_FALSE(differsIn(175, 195));  // segment 4
}

TEST(LoomTextureTileFrameEngineTest, ReferenceGrainRepeatsAndSeedsMoveTheGrain) {
    std::vector<InkInputSample> samples;
    for (int i = 0; i < 30; ++i) {
        samples.push_back(sampleAt(20 + 6 * i, 40 + 10 * std::sin(i * 0.4), at(i * 8000)));
    }
    for (const auto kind : {TextureBrushTileKind::pencil, TextureBrushTileKind::dryBrush}) {
        auto request = requestFor(kind, samples, 6.0, 0.8);
        const auto first = kFallbackTiles.processTextureTileFrame(request).tiles()[0].pixels();
        // Grain has to follow from the request alone. If it changed between two paints of the same
        // stroke, the texture would flicker, and comparing a repaint with a fresh paint, as the
        // tests below do, would mean nothing.
        EXPECT_EQ(kFallbackTiles.processTextureTileFrame(request).tiles()[0].pixels(), first);
        request.grainSeed = 1;
        const auto seeded = kFallbackTiles.processTextureTileFrame(request).tiles()[0].pixels();
        request.grainSeed = 2;
        EXPECT_NE(kFallbackTiles.processTextureTileFrame(request).tiles()[0].pixels(), seeded);
    }
}

TEST(LoomTextureTileFrameEngineTest, SamplesAtOnePositionPaintNothing) {
    for (const auto kind : {TextureBrushTileKind::pencil, TextureBrushTileKind::inkBrush,
                            TextureBrushTileKind::dryBrush}) {
        // Three samples are not the single-sample case that paints a dot, and segments of length
        // zero have no direction to spread a width across. The tiles are still laid out, but they
        // stay clear.
        const auto frame = kFallbackTiles.processTextureTileFrame(requestFor(
            kind, {sampleAt(40, 40, at(0)), sampleAt(40, 40, at(5)), sampleAt(40, 40, at(9))}, 5.0,
            1.0));
        // Without this the loop would pass on an empty frame and check nothing.
        ASSERT_FALSE(frame.tiles().empty());
        for (const ProcessedInkTile& tile : frame.tiles()) {
            EXPECT_TRUE(allTransparent(tile.pixelView()));
        }
    }
}

// A ribbon that does not overlap itself has winding 0 or 1 everywhere, so the non-zero fill must
// give exactly the pixels of the even-odd pairing, also where an edge passes through a centre.
TEST(LoomTextureTileFrameEngineTest, SimpleRibbonsKeepTheEvenOddPixels) {
    // Evenly spaced samples with pressure rising from 0.3 to 0.9. The count must be at least 2,
    // because the spacing divides by count - 1.
    const auto line = [](double x0, double y0, double x1, double y1, int count) {
        std::vector<InkInputSample> samples;
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / (count - 1);
            samples.push_back(pressureSampleAt(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t,
                                               0.3 + 0.6 * t, at(i * 5000)));
        }
        return samples;
    };
    std::vector<InkInputSample> arc;
    for (int i = 0; i < 60; ++i) {
        // The last angle is 59 x 0.026 = 1.534, just short of a quarter turn, so at radius 200 the
        // ribbon stays well away from itself, as the comparison of the two fill rules requires.
        const double angle = i * 0.026;
        arc.push_back(
            sampleAt(300 + 200 * std::cos(angle), 300 + 200 * std::sin(angle), at(i * 4000)));
    }
    const std::vector<std::vector<InkInputSample>> strokes = {
        line(10.5, 20, 200.5, 20, 2),  // edges through pixel centres
        line(40, 10.5, 40, 300.5, 7),  // vertical, tapering by pressure
        line(20, 30, 500, 260, 40),    // diagonal
        line(300, 300, 100, 180, 25),  // right to left
        arc,
    };
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        SCOPED_TRACE("stroke " + std::to_string(i));
        auto request = requestFor(TextureBrushTileKind::inkBrush, strokes[i], 7.0);
        request.settings.startTaper = 0.2;
        request.settings.endTaper = 0.3;
        request.settings.opacity = 0.8;
        const InkTileFrame frame = kFallbackTiles.processTextureTileFrame(request);
        for (const ProcessedInkTile& tile : frame.tiles()) {
            const auto bytes = tile.pixelView();
            ASSERT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                      referenceTexturedTile(request, tile.origin(),
                                            testing::ReferencePolygonFill::evenOddPairs))
                << tile.origin().toString();
        }
    }
}

// Random strokes of every kind: each tile equals the tile painted on its own by walking the whole
// stroke, and the tiles around the grid, painted the same way, stay empty (nothing was clipped).
TEST(LoomTextureTileFrameEngineTest, RandomStrokesEqualThePerTileReference) {
    // The fixed seed makes a build produce the same strokes on each run, so the stroke number in
    // the trace is enough to find a failure again. The draws form one sequence, so adding or
    // removing one changes the strokes that follow.
    std::mt19937_64 random(20251216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int stroke = 0; stroke < 36; ++stroke) {
        const auto kind = static_cast<TextureBrushTileKind>(stroke % 3);
        // Gives 1 to 60 samples, so strokes of a single sample, the dots, can come up too.
        const int count = 1 + static_cast<int>(unit(random) * 60.0);
        std::vector<InkInputSample> samples;
        double x = 200 + unit(random) * 200;
        double y = 200 + unit(random) * 200;
        double heading = unit(random) * 6.3;
        std::int64_t time = 0;
        for (int i = 0; i < count; ++i) {
            const bool withPressure = unit(random) < 0.7;
            samples.emplace_back(1, x, y, at(time), unit(random), withPressure,
                                 InputDeviceKind::pen);
            heading += (unit(random) - 0.5) * 1.6;
            // About one step in twenty has length zero, which puts repeated positions, and so
            // segments without a direction, into ordinary strokes.
            const double step = unit(random) < 0.05 ? 0.0 : 1 + unit(random) * 14;
            x += std::cos(heading) * step;
            y += std::sin(heading) * step;
            time += static_cast<std::int64_t>(unit(random) * 12000);
        }
        auto request = requestFor(kind, samples, 0.5 + unit(random) * 14, unit(random));
        request.settings.opacity = 0.3 + unit(random) * 0.7;
        request.settings.startTaper = unit(random) < 0.5 ? 0.0 : unit(random) * 0.5;
        request.settings.endTaper = unit(random) < 0.5 ? 0.0 : unit(random) * 0.5;
        request.settings.velocityOpacity = unit(random) < 0.5 ? 0.0 : unit(random) * 2;
        // The sum stays below 0xFF000000, so the alpha byte runs from 0x40 to 0xFE: partly
        // transparent, but never invisible.
        request.argbColor = 0x40000000 + static_cast<std::int64_t>(unit(random) * 0xBF000000);
        // Every fourth stroke keeps seed 0; the others each get a seed of their own.
        request.grainSeed = stroke % 4 == 0 ? 0 : stroke * 7919;
        SCOPED_TRACE("stroke " + std::to_string(stroke));

        const InkTileFrame frame = kFallbackTiles.processTextureTileFrame(request);
        ASSERT_FALSE(frame.tiles().empty());
        bool painted = false;
        for (const ProcessedInkTile& tile : frame.tiles()) {
            const auto bytes = tile.pixelView();
            painted = painted || !allTransparent(bytes);
            ASSERT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                      referenceTexturedTile(request, tile.origin()))
                << tile.origin().toString();
        }
        // A single sample must leave a mark. A longer stroke may stay clear, since samples that
        // all share one position paint nothing.
        EXPECT_TRUE(painted || count > 1);
        const auto origins = frame.tileOrigins();
        // The results are iterators into origins, which is why the list is kept in a variable of
        // its own.
        const auto [minX, maxX] = std::minmax_element(
            origins.begin(), origins.end(),
            [](const InkTileOrigin& a, const InkTileOrigin& b) { return a.x < b.x; });
        const auto [minY, maxY] = std::minmax_element(
            origins.begin(), origins.end(),
            [](const InkTileOrigin& a, const InkTileOrigin& b) { return a.y < b.y; });
        // Goes one tile beyond the grid on every side and skips the tiles the frame holds: around
        // a grid of 2 x 2 that leaves 16 - 4 = 12 to paint by reference. Paint in any of them
        // would mean the grid was chosen too small.
        for (std::int64_t ty = minY->y - 256; ty <= maxY->y + 256; ty += 256) {
            for (std::int64_t tx = minX->x - 256; tx <= maxX->x + 256; tx += 256) {
                const InkTileOrigin around{tx, ty};
                if (std::find(origins.begin(), origins.end(), around) == origins.end()) {
                    ASSERT_TRUE(allTransparent(referenceTexturedTile(request, around)))
                        << "clipped at " << around.toString();
                }
            }
        }
    }
}

// --- Painting again from the earlier paint of the stroke ---

// Both frames hold the same tiles, to the byte.
void expectSameFrame(const InkTileFrame& repainted, const InkTileFrame& fresh) {
    EXPECT_EQ(repainted.dirtyBounds(), fresh.dirtyBounds());
    EXPECT_EQ(repainted.memoryBytes(), fresh.memoryBytes());
    EXPECT_EQ(repainted.exceedsMemoryBudget(), fresh.exceedsMemoryBudget());
    // Fatal, since the loop below uses one index for both tile lists. A fatal failure ends only
    // this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(repainted.tileOrigins(), fresh.tileOrigins());
    for (std::size_t i = 0; i < fresh.tiles().size(); ++i) {
        const auto a = repainted.tiles()[i].pixelView();
        const auto b = fresh.tiles()[i].pixelView();
        ASSERT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()))
            << fresh.tiles()[i].origin().toString();
    }
}

// Counts tiles that use the same pixel storage, not tiles that merely look alike. Clear tiles are
// left out because untouched tiles share one transparent tile, which would pass for reuse though
// no paint was kept.
std::size_t sharedTiles(const InkTileFrame& repainted, const InkTileFrame& earlier) {
    std::size_t shared = 0;
    for (const ProcessedInkTile& tile : repainted.tiles()) {
        for (const ProcessedInkTile& old : earlier.tiles()) {
            shared += tile.sharesPixelsWith(old) && !allTransparent(tile.pixelView()) ? 1 : 0;
        }
    }
    return shared;
}

// A handwritten line 700 px long that wanders across the tile row edge at y = 256: three tile
// columns, two rows.
std::vector<InkInputSample> handwriting(int count) {
    std::vector<InkInputSample> samples = testing::handwritingStroke(count);
    for (InkInputSample& sample : samples) {
        sample = sample.withPosition(sample.x(), sample.y() - 60.0);
    }
    return samples;
}

std::vector<InkInputSample> firstOf(const std::vector<InkInputSample>& samples, std::size_t n) {
    // n must not exceed the number of samples, as nothing here limits it.
    return {samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(n)};
}

TextureTileFrameRequest tunedRequest(TextureBrushTileKind kind, std::vector<InkInputSample> samples,
                                     bool tapered) {
    // A grain of 0.7 takes the pencil well past 0.05, below which it paints its core alone, so
    // fibres and grain strokes are part of what a repaint has to reproduce.
    auto request = requestFor(kind, std::move(samples), 6.0, 0.7);
    request.settings.opacity = 0.85;
    if (tapered) {
        request.settings.startTaper = 0.16;
        request.settings.endTaper = 0.25;
        request.settings.velocityOpacity = 0.32;
    }
    return request;
}

// The presenter draws: each submission adds samples, and the last one moves as the pen settles.
// Every frame painted from the one before equals a fresh paint; where the stroke cannot have
// changed (pencil and dry brush), the tiles behind the pen are shared, not painted again.
TEST(LoomTextureTileFrameEngineTest, StrokeBeingDrawnEqualsAFreshPaintAtEverySubmission) {
    struct Case {
        const char* name;
        TextureBrushTileKind kind;
        bool tapered;
        bool sharesTilesBehindThePen;
    };
    const std::vector<Case> cases = {
        {"pencil", TextureBrushTileKind::pencil, false, true},
        {"pencil with tapers and speed", TextureBrushTileKind::pencil, true, true},
        {"dry brush", TextureBrushTileKind::dryBrush, true, true},
        // The ribbon's tapers and its mean speed opacity change with every sample.
        {"ink brush", TextureBrushTileKind::inkBrush, false, false},
        {"ink brush with tapers and speed", TextureBrushTileKind::inkBrush, true, false},
    };
    const std::vector<InkInputSample> full = handwriting(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<PaintedTextureTileFrame> earlier;
        std::size_t shared = 0;
        // The lengths are 1, 2, 3, 4, 41, 78 and so on in steps of 37 up to exactly 300. The first
        // ones go singly because the change from a dot to a line happens there.
        for (std::size_t n = 1; n <= full.size(); n += n < 4 ? 1 : 37) {
            std::vector<InkInputSample> samples = firstOf(full, n);
            // The pen's last sample, first a little off, then where it settles.
            auto unsettled = samples;
            unsettled.back() =
                unsettled.back().withPosition(unsettled.back().x() + 3.0, unsettled.back().y());
            for (auto* step : {&unsettled, &samples}) {
                const auto request = tunedRequest(c.kind, *step, c.tapered);
                // There is nothing to start from on the first pass, so a null pointer asks for a
                // fresh paint.
                const InkTileFrame repainted =
                    kFallbackTiles.processTextureTileFrame(request, earlier ? &*earlier : nullptr);
                ASSERT_NO_FATAL_FAILURE(
                    expectSameFrame(repainted, kFallbackTiles.processTextureTileFrame(request)))
                    << n << " samples";
                if (earlier) {
                    shared += sharedTiles(repainted, earlier->frame);
                }
                // The repainted frame, not the fresh one, becomes the next starting point, so a
                // wrong tile taken over once would be carried along and show up in a later
                // comparison.
                earlier = PaintedTextureTileFrame{request, repainted};
            }
        }
        // Summed over the whole stroke: a single shared tile is enough for the pencil and the dry
        // brush, while for the ink brush not one may be shared at any submission.
        EXPECT_EQ(shared > 0, c.sharesTilesBehindThePen) << shared;
    }
}

// Changes that are not the pen moving on: each repaint equals a fresh paint.
TEST(LoomTextureTileFrameEngineTest, ChangedStrokeEqualsAFreshPaint) {
    const std::vector<InkInputSample> base = handwriting(200);
    // Each change works on its own copy, so the cases do not affect one another.
    const auto with = [&](auto change) {
        auto samples = base;
        change(samples);
        return samples;
    };
    struct Case {
        const char* name;
        TextureTileFrameRequest before;
        TextureTileFrameRequest after;
        bool sharesTiles;
    };
    const auto pencil = [](std::vector<InkInputSample> samples) {
        return tunedRequest(TextureBrushTileKind::pencil, std::move(samples), false);
    };
    auto recoloured = pencil(base);
    recoloured.argbColor = 0xFF00FF00;
    auto grainier = pencil(base);
    grainier.settings.grain = 0.9;
    auto dryBrush = pencil(base);
    // Only the tile kind changes and the settings still name the pencil, so the tile kind by
    // itself has to rule out reuse.
    dryBrush.tileKind = TextureBrushTileKind::dryBrush;
    auto seeded = pencil(base);
    seeded.grainSeed = 5;
    // A change to the samples can leave tiles far from it valid. Colour, grain, brush and seed
    // bear on all the paint, so after such a change nothing may be shared, and the same is
    // expected when the stroke loses its first sample or when one side is a dot or empty.
    const std::vector<Case> cases = {
        // The pen turns back over the first tiles: those are painted again, the middle is kept.
        {"goes back over old tiles", pencil(base), pencil(with([](auto& samples) {
             const auto start = samples.front();
             for (int i = 1; i <= 40; ++i) {
                 samples.push_back(
                     start.withPosition(start.x() + 600.0 - 15.0 * i, start.y() + 4.0));
             }
         })),
         true},
        {"a middle sample moved", pencil(base), pencil(with([](auto& samples) {
             samples[100] = samples[100].withPosition(samples[100].x(), samples[100].y() + 40.0);
         })),
         true},
        {"a middle pressure changed", pencil(base), pencil(with([](auto& samples) {
             // Position and time stay the same and only the pressure differs, so comparing
             // positions would not be enough to notice the change.
             samples[60] = InkInputSample(1, samples[60].x(), samples[60].y(),
                                          samples[60].timestamp(), 0.1, true, InputDeviceKind::pen);
         })),
         true},
        {"the end taken back", pencil(base), pencil(firstOf(base, 120)), true},
        {"the start removed", pencil(base), pencil({base.begin() + 1, base.end()}), false},
        {"from a dot", pencil(firstOf(base, 1)), pencil(firstOf(base, 2)), false},
        {"to a dot", pencil(firstOf(base, 30)), pencil(firstOf(base, 1)), false},
        {"recoloured", pencil(base), recoloured, false},
        {"more grain", pencil(base), grainier, false},
        {"another brush", pencil(base), dryBrush, false},
        {"another grain seed", pencil(base), seeded, false},
        {"from no samples", pencil({}), pencil(base), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaintedTextureTileFrame earlier{c.before,
                                              kFallbackTiles.processTextureTileFrame(c.before)};
        const InkTileFrame repainted = kFallbackTiles.processTextureTileFrame(c.after, &earlier);
        ASSERT_NO_FATAL_FAILURE(
            expectSameFrame(repainted, kFallbackTiles.processTextureTileFrame(c.after)));
        // Equal pixels alone would also pass if everything were painted afresh; this shows whether
        // tiles were really kept, and that none were where none may be.
        EXPECT_EQ(sharedTiles(repainted, earlier.frame) > 0, c.sharesTiles);
    }
}

// An earlier frame that carries no usable tiles (over the budget, or not this engine's tile size)
// is no help, and nothing of it is taken.
TEST(LoomTextureTileFrameEngineTest, EarlierFrameWithoutUsableTilesIsPaintedAfresh) {
    const auto request = tunedRequest(TextureBrushTileKind::pencil, handwriting(100), false);
    const InkTileFrame fresh = kFallbackTiles.processTextureTileFrame(request);
    // Both use the very request that is painted again, so nothing in the request speaks against
    // reuse and only the frame itself can. The first has no tiles. The second claims a tile size
    // of 256 but holds one tile of a single pixel in four bytes, far too small to stand in for a
    // full one.
    const std::vector<PaintedTextureTileFrame> earlier = {
        {request, InkTileFrame::memoryBudgetExceeded(fresh.dirtyBounds(), fresh.frameOwnership(),
                                                     1LL << 30, 1, "stroke", 256)},
        {request,
         InkTileFrame(fresh.dirtyBounds(), fresh.frameOwnership(), fresh.memoryBytes(), 1, "stroke",
                      256, {ProcessedInkTile(0, 256, 1, 1, 4, std::vector<std::uint8_t>(4))})},
    };
    for (const PaintedTextureTileFrame& unusable : earlier) {
        const InkTileFrame repainted = kFallbackTiles.processTextureTileFrame(request, &unusable);
        ASSERT_NO_FATAL_FAILURE(expectSameFrame(repainted, fresh));
        EXPECT_EQ(sharedTiles(repainted, unusable.frame), 0U);
    }
}

// Tiles no step reaches are not allocated: they all share one transparent tile.
TEST(LoomTextureTileFrameEngineTest, UntouchedTilesShareOneTransparentTile) {
    // A diagonal across a 3 x 3 grid, in short steps as the pen gives them, leaves its corners
    // untouched.
    std::vector<InkInputSample> diagonal;
    // The line runs from 20 to 700 in both directions, and 700 / 256 is about 2.7, hence three
    // tiles each way.
    for (int i = 0; i <= 100; ++i) {
        diagonal.push_back(sampleAt(20 + 6.8 * i, 20 + 6.8 * i, at(i * 4000)));
    }
    const InkTileFrame frame =
        kFallbackTiles.processTextureTileFrame(requestFor(TextureBrushTileKind::pencil, diagonal));
    ASSERT_EQ(frame.tiles().size(), 9U);
    const auto& tiles = frame.tiles();
    // Indexes 2 and 6 are the two corners off the diagonal and 0 and 4 lie on it, whether the
    // tiles are listed by rows or by columns.
    EXPECT_TRUE(allTransparent(tiles[2].pixelView()));
    EXPECT_TRUE(tiles[2].sharesPixelsWith(tiles[6]));
    // Painted tiles need storage of their own, or paint for one would appear in the other.
    EXPECT_FALSE(tiles[0].sharesPixelsWith(tiles[4]));
    EXPECT_FALSE(allTransparent(tiles[4].pixelView()));
}

}  // namespace
}  // namespace corvane
