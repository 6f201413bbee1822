#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "board/TestItems.h"
#include "ink/ApplicationInkEngine.h"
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

const LoomTextureTileFrameEngine kFallbackTiles(std::make_shared<VellumInkEngineFallback>(
    InkEngineAvailability::degraded(std::string(InkEngineAvailability::kUnavailableMessage))));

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
    EXPECT_EQ(frame.dirtyBounds(), (ProcessedStrokeBounds{0, 0, 0, 0}));
    EXPECT_EQ(frame.strokeId(), "stroke");
    EXPECT_EQ(frame.sequence(), 4);
    EXPECT_TRUE(frame.validateContract().empty());
}

TEST(LoomTextureTileFrameEngineTest, SingleSampleIsADotInTilesOf256WhateverTheRequestSays) {
    TextureTileFrameRequest request =
        requestFor(TextureBrushTileKind::pencil, {sampleAt(10.5, 10.5)}, 1.0);
    request.tileSize = 64;
    request.argbColor = 0xFF000000;
    request.frameOwnership = ProcessedStrokeFrameOwnership::loomCurrentInputNativeFrameCache;
    const InkTileFrame frame = kFallbackTiles.processTextureTileFrame(request);
    ASSERT_EQ(frame.tiles().size(), 1u);
    EXPECT_EQ(frame.tileSize(), 256);
    EXPECT_EQ(frame.tiles()[0].strideBytes(), 1024);
    EXPECT_EQ(frame.memoryBytes(), 262144);
    EXPECT_EQ(frame.frameOwnership(), request.frameOwnership);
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
    inside.x = 4093;
    inside.y = 4093;
    ProcessedInkDab beyond = inside;
    beyond.x = 4100;
    const auto request = requestFor(TextureBrushTileKind::pencil,
                                    {sampleAt(100, 100, at(0)), sampleAt(200, 150, at(10))});

    const LoomTextureTileFrameEngine fits(std::make_shared<FixedDabs>(std::vector{corner, inside}));
    const InkTileFrame painted = fits.processTextureTileFrame(request);
    EXPECT_EQ(painted.tiles().size(), 256u);
    EXPECT_EQ(painted.memoryBytes(), 67108864);
    EXPECT_FALSE(painted.exceedsMemoryBudget());
    EXPECT_TRUE(painted.validateContract().empty());
    EXPECT_NE(pixelOf(painted, 150, 125)[3], 0);

    const LoomTextureTileFrameEngine over(std::make_shared<FixedDabs>(std::vector{corner, beyond}));
    const InkTileFrame refused = over.processTextureTileFrame(request);
    EXPECT_TRUE(refused.tiles().empty());
    EXPECT_TRUE(refused.exceedsMemoryBudget());
    EXPECT_EQ(refused.memoryBytes(), 272 * 262144);
    EXPECT_EQ(refused.fallbackReason(), InkTileFrameFallbackReason::memoryBudgetExceeded);
    EXPECT_TRUE(refused.validateContract().empty());
}

TEST(LoomTextureTileFrameEngineTest, HugeStrokeIsRefusedByItsCountAndNaNStillThrows) {
    const auto huge = requestFor(TextureBrushTileKind::pencil,
                                 {sampleAt(0, 0, at(0)), sampleAt(1e9, 1e9, at(1000))}, 2.0, 0.5);
    const InkTileFrame frame = kFallbackTiles.processTextureTileFrame(huge);
    EXPECT_TRUE(frame.exceedsMemoryBudget());
    EXPECT_EQ(frame.memoryBytes(), 4000004096001048576);

    const auto beyond = requestFor(TextureBrushTileKind::dryBrush,
                                   {sampleAt(0, 0, at(0)), sampleAt(1e12, 1e12, at(1000))});
    EXPECT_EQ(kFallbackTiles.processTextureTileFrame(beyond).memoryBytes(),
              std::numeric_limits<std::int64_t>::max());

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
    EXPECT_NE(std::find(origins.begin(), origins.end(), InkTileOrigin{256, 0}), origins.end());
    EXPECT_EQ(pixelOf(frame, 258, 150), (Bgra{0x80, 0x40, 0x20, 0xFF}));
    EXPECT_EQ(pixelOf(frame, 260, 150)[3], 255);
    EXPECT_GE(frame.dirtyBounds().right, 261.0);
}

TEST(LoomTextureTileFrameEngineTest, FullPressureWithoutTapersKeepsTheDabRectangle) {
    const InkEnginePipeline pipeline = buildApplicationInkEnginePipeline({}, {});
    ASSERT_EQ(pipeline.availability(), InkEngineAvailability::available());
    const LoomTextureTileFrameEngine engine(std::make_shared<InkEnginePipeline>(pipeline));
    std::vector<InkInputSample> samples;
    for (int i = 0; i <= 40; ++i) {
        samples.push_back(pressureSampleAt(30 + 5 * i, 80, 1.0, at(i * 4000)));
    }
    auto request = requestFor(TextureBrushTileKind::inkBrush, samples, 6.0, 0.3);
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
    const InkTileFrame frame = kFallbackTiles.processTextureTileFrame(request);
    // Where the first and the last strand cross, the outline winds around twice.
    EXPECT_EQ(pixelOf(frame, 50, 50), (Bgra{0x80, 0x40, 0x20, 0xFF}));
}

TEST(LoomTextureTileFrameEngineTest, GrainThresholdsOfEachKind) {
    const std::vector samples = {sampleAt(10, 20.5, at(0)), sampleAt(60, 20.5, at(10))};
    const auto centreAlpha = [&](double grain) {
        const auto frame = kFallbackTiles.processTextureTileFrame(
            requestFor(TextureBrushTileKind::pencil, samples, 10.0, grain));
        return pixelOf(frame, 30, 20)[3];
    };
    // Core only up to grain 0.05: round((0.22 + 0.08 G) x 255); fibres and grain strokes above.
    EXPECT_EQ(centreAlpha(0.0), 56);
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
    EXPECT_EQ(tilesOf(requestFor(TextureBrushTileKind::dryBrush, wavy, 8.0, 0.0)),
              tilesOf(requestFor(TextureBrushTileKind::dryBrush, wavy, 8.0, 0.65)));
}

TEST(LoomTextureTileFrameEngineTest, InkBrushHairsFollowOnlyEverySecondSegment) {
    const std::vector samples = {sampleAt(10, 50, at(0)), sampleAt(60, 50, at(10)),
                                 sampleAt(110, 50, at(20)), sampleAt(160, 50, at(30)),
                                 sampleAt(210, 50, at(40))};
    auto plain = requestFor(TextureBrushTileKind::inkBrush, samples, 8.0, 0.0);
    plain.settings.opacity = 0.5;
    auto hairy = plain;
    hairy.settings.grain = 1.0;
    hairy.grainSeed = 9;
    const InkTileFrame a = kFallbackTiles.processTextureTileFrame(plain);
    const InkTileFrame b = kFallbackTiles.processTextureTileFrame(hairy);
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
        const auto frame = kFallbackTiles.processTextureTileFrame(requestFor(
            kind, {sampleAt(40, 40, at(0)), sampleAt(40, 40, at(5)), sampleAt(40, 40, at(9))}, 5.0,
            1.0));
        ASSERT_FALSE(frame.tiles().empty());
        for (const ProcessedInkTile& tile : frame.tiles()) {
            EXPECT_TRUE(allTransparent(tile.pixelView()));
        }
    }
}

// A ribbon that does not overlap itself has winding 0 or 1 everywhere, so the non-zero fill must
// give exactly the pixels of the even-odd pairing, also where an edge passes through a centre.
TEST(LoomTextureTileFrameEngineTest, SimpleRibbonsKeepTheEvenOddPixels) {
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
    std::mt19937_64 random(20251216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int stroke = 0; stroke < 36; ++stroke) {
        const auto kind = static_cast<TextureBrushTileKind>(stroke % 3);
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
        request.argbColor = 0x40000000 + static_cast<std::int64_t>(unit(random) * 0xBF000000);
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
        EXPECT_TRUE(painted || count > 1);
        const auto origins = frame.tileOrigins();
        const auto [minX, maxX] = std::minmax_element(
            origins.begin(), origins.end(),
            [](const InkTileOrigin& a, const InkTileOrigin& b) { return a.x < b.x; });
        const auto [minY, maxY] = std::minmax_element(
            origins.begin(), origins.end(),
            [](const InkTileOrigin& a, const InkTileOrigin& b) { return a.y < b.y; });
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

}  // namespace
}  // namespace corvane
