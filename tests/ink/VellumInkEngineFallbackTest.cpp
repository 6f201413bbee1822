/*
 * Checks the fallback ink engine against numbers worked out by hand. Each test starts from common
 * brush settings, changes what it is about, and reads either the dabs made from raw samples, the
 * resampled points, or the dabs inside a finished frame. One constant engine serves all tests, so
 * they may run in any order.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "board/TestItems.h"
#include "ink/VellumInkEngineFallback.h"

namespace corvane {
namespace {

using testing::at;
using testing::pressureSampleAt;
using testing::sampleAt;

const VellumInkEngineFallback kFallback(InkEngineAvailability::degraded("test"));

// The expected values below build on the radii 1 and 5 set here, so changing either breaks most of
// the arithmetic in the tests.
PressurePenSettings settingsFor(BrushKind kind) {
    PressurePenSettings settings;
    settings.brushKind = kind;
    settings.minRadius = 1.0;
    settings.maxRadius = 5.0;
    return settings;
}

TEST(VellumInkEngineFallbackTest, RadiusAndOpacityOfEachKindAtHalfPressure) {
    // The marker starts from the maximum of 5 instead of the interpolated 3, giving 4.55 at half
    // pressure. The dry brush multiplies two opacity factors: 0.48 x 0.72 = 0.3456.
    struct Case {
        BrushKind kind;
        double radius;
        double opacity;
    };
    // r = 1 + (5 - 1) x 0.5 = 3; no grain, so the grain factor is 1.
    const Case cases[] = {
        {BrushKind::pressurePen, 3.0, 1.0},       {BrushKind::brushPen, 3.0 * 0.93, 1.0},
        {BrushKind::marker, 5.0 * 0.91, 1.0},     {BrushKind::pencil, 3.0 * 0.65, 0.42},
        {BrushKind::inkBrush, 3.0 * 1.275, 0.84}, {BrushKind::dryBrush, 3.0 * 1.12, 0.48 * 0.72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(brushKindName(c.kind));
        const std::vector samples = {pressureSampleAt(10, 20, 0.5)};
        const auto dabs = kFallback.processPressurePen(samples, settingsFor(c.kind));
        // Must be an ASSERT, since the lines after it index the first dab.
        ASSERT_EQ(dabs.size(), 1u);
        EXPECT_NEAR(dabs[0].radius, c.radius, 1e-12);
        EXPECT_NEAR(dabs[0].opacity, c.opacity, 1e-12);
        EXPECT_EQ(dabs[0].x, 10);
        EXPECT_EQ(dabs[0].y, 20);
        EXPECT_EQ(dabs[0].velocity, 0);
    }
}

// The sample carries no explicit pressure and the radius equals the full maximum of 4. Raising the
// minimum to 6 lifts that maximum, so the result is 6 and not a value between the two.
TEST(VellumInkEngineFallbackTest, MarkerUsesMinRadiusOnlyAsTheFloorOfItsMaximum) {
    PressurePenSettings settings = settingsFor(BrushKind::marker);
    settings.maxRadius = 4.0;
    const std::vector samples = {sampleAt(0, 0)};
    EXPECT_DOUBLE_EQ(kFallback.processPressurePen(samples, settings)[0].radius, 4.0);
    settings.minRadius = 6.0;
    EXPECT_DOUBLE_EQ(kFallback.processPressurePen(samples, settings)[0].radius, 6.0);
}

TEST(VellumInkEngineFallbackTest, TaperSpeedAndGrainShapeTheDabs) {
    PressurePenSettings settings = settingsFor(BrushKind::pencil);
    // With three evenly spaced samples the middle one sits at 0.5, exactly where this taper
    // reaches full width.
    settings.startTaper = 0.5;
    settings.velocityOpacity = 1.0;
    settings.grain = 1.0;
    // 10 px in 10 ms: 1000 px/s, halving the opacity at velocityOpacity 1.
    const std::vector samples = {sampleAt(0, 0, at(0)), sampleAt(10, 0, at(10'000)),
                                 sampleAt(20, 0, at(10'000))};
    const auto dabs = kFallback.processPressurePen(samples, settings);
    ASSERT_EQ(dabs.size(), 3u);
    // Dab 0: the taper floor 0.08; full pressure gives r = 5 x 0.75; grain factor at (0, 0) and
    // index 0 is 1 - 0.45.
    EXPECT_NEAR(dabs[0].radius, 5.0 * 0.75 * 0.08, 1e-12);
    EXPECT_NEAR(dabs[0].opacity, 0.08 * 0.66 * 0.55, 1e-12);
    EXPECT_DOUBLE_EQ(dabs[1].velocity, 1000.0);
    // The sine's absolute value lies between 0 and 1, so the grain factor stays between 0.55 and
    // 1.
    const double grain1 = 1.0 - 0.45 + 0.45 * std::abs(std::sin(170.0 + 13.0));
    EXPECT_NEAR(dabs[1].opacity, 0.5 * 0.66 * grain1, 1e-12);
    // The radius is 3.75: the taper is complete, and speed lowers the opacity but not the radius.
    EXPECT_NEAR(dabs[1].radius, 5.0 * 0.75, 1e-12);
    EXPECT_EQ(dabs[2].velocity, 0.0);  // same timestamp as the sample before
    EXPECT_EQ(dabs[2].grain, 1.0);
}

TEST(VellumInkEngineFallbackTest, RotationFollowsAzimuthTiltFixedAngleOrDirection) {
    PressurePenSettings settings = settingsFor(BrushKind::pressurePen);
    // A lone sample without azimuth or tilt has no direction of travel, so the fixed angle
    // applies: 90 degrees, or pi / 2.
    settings.rotationDegrees = 90.0;
    const std::vector single = {sampleAt(5, 5)};
    EXPECT_DOUBLE_EQ(kFallback.processPressurePen(single, settings)[0].rotation,
                     std::numbers::pi / 2.0);

    // Each sample offers a different source of rotation: the first an azimuth, the second equal
    // tilts on both axes, which point to pi / 4, and the last two only their movement.
    const std::vector samples = {
        InkInputSample(1, 0, 0, at(0), 1.0, false, InputDeviceKind::pen, std::nullopt, std::nullopt,
                       0.25),
        InkInputSample(1, 0, 10, at(1), 1.0, false, InputDeviceKind::pen, 1.0, 1.0),
        sampleAt(0, 20, at(2)), sampleAt(-10, 20, at(3))};
    const auto dabs = kFallback.processPressurePen(samples, settings);
    EXPECT_DOUBLE_EQ(dabs[0].rotation, 0.25);
    EXPECT_DOUBLE_EQ(dabs[1].rotation, std::numbers::pi / 4.0);
    EXPECT_DOUBLE_EQ(dabs[2].rotation, std::numbers::pi / 2.0);
    // The step from (0, 20) to (-10, 20) points along negative x. The fixed angle would have given
    // pi / 2, so movement takes precedence over it.
    EXPECT_DOUBLE_EQ(dabs[3].rotation, std::numbers::pi);
}

TEST(VellumInkEngineFallbackTest, CalligraphyNib) {
    PressurePenSettings settings = settingsFor(BrushKind::calligraphyPen);
    // Both settings lie outside what the nib accepts: the radius is expected to come out as 1 and
    // the opacity as 1.
    settings.maxRadius = 0.5;
    settings.opacity = 1.5;
    const std::vector single = {sampleAt(1, 1)};
    const auto one = kFallback.processPressurePen(single, settings);
    EXPECT_EQ(one[0].radius, 1.0);
    EXPECT_EQ(one[0].opacity, 1.0);
    EXPECT_EQ(one[0].grain, 0.0);

    settings.maxRadius = 10.0;
    settings.footprintAspectRatio = 3.0;
    // Both samples share one position, so there is no movement to take an angle from and the nib
    // falls back to pi / 4. Pressure 1 gives a radius of 15 and pressure 0 still gives 12.
    const std::vector same = {pressureSampleAt(4, 4, 1.0, at(0)),
                              pressureSampleAt(4, 4, 0.0, at(5))};
    const auto two = kFallback.processPressurePen(same, settings);
    EXPECT_DOUBLE_EQ(two[0].radius, 2.0 * 10.0 * 3.0 * 0.25);
    EXPECT_DOUBLE_EQ(two[1].radius, 2.0 * 10.0 * 3.0 * 0.2);
    EXPECT_DOUBLE_EQ(two[0].rotation, std::numbers::pi / 4.0);
    EXPECT_DOUBLE_EQ(two[1].rotation, std::numbers::pi / 4.0);
    EXPECT_EQ(two[0].aspectRatio, 3.0);
}

TEST(VellumInkEngineFallbackTest, BrushPenFramesAreResampledAlongThePath) {
    const PressurePenSettings settings = settingsFor(BrushKind::brushPen);
    const std::vector samples = {sampleAt(0, 0, at(0)), sampleAt(10, 0, at(100))};
    const auto points = VellumInkEngineFallback::frameSamples(samples, settings);
    // A path of 10 px yields a point per pixel with both ends included, hence 11. Timestamps are
    // whole microseconds, which is why they get a tolerance of half a unit.
    ASSERT_EQ(points.size(), 11u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x(), static_cast<double>(i), 1e-12);
        EXPECT_NEAR(static_cast<double>(points[i].timestampMicros()), 10.0 * static_cast<double>(i),
                    0.5);
    }
    // The frame has to go through the same resampling, so two input samples lead to 11 dabs.
    const auto frame =
        kFallback.processPressurePenFrame(InkInputBatch(samples), 0, 0, settings, "s");
    EXPECT_EQ(frame.commands().front().dabs().size(), 11u);
}

TEST(VellumInkEngineFallbackTest, ResamplingLeavesWhatItCannotMeasureUnchanged) {
    // A path of zero length offers nothing to space points along, so all three samples come back.
    const std::vector coincident = {sampleAt(3, 3, at(0)), sampleAt(3, 3, at(1)),
                                    sampleAt(3, 3, at(2))};
    EXPECT_EQ(
        VellumInkEngineFallback::frameSamples(coincident, settingsFor(BrushKind::brushPen)).size(),
        3u);
    // Despite the 100 px gap, a pressure pen keeps its two samples; the resampling depends on the
    // brush kind.
    const std::vector apart = {sampleAt(0, 0, at(0)), sampleAt(100, 0, at(1))};
    EXPECT_EQ(
        VellumInkEngineFallback::frameSamples(apart, settingsFor(BrushKind::pressurePen)).size(),
        2u);
    const auto frame = kFallback.processPressurePenFrame(InkInputBatch(apart), 0, 0,
                                                         settingsFor(BrushKind::pressurePen), "s");
    EXPECT_EQ(frame.commands().front().dabs().size(), 2u);
}

TEST(VellumInkEngineFallbackTest, LongBrushPenStrokesStayWithinTheFrameLimit) {
    std::vector<InkInputSample> samples;
    // Each step is about 26 px long, so the path exceeds 10,000 px and one point per pixel would
    // give more than 10,000 points.
    for (int i = 0; i <= 400; ++i) {
        samples.push_back(sampleAt(25.0 * i, (i % 2) * 7.0, at(i * 1000)));
    }
    const auto points =
        VellumInkEngineFallback::frameSamples(samples, settingsFor(BrushKind::brushPen));
    EXPECT_LE(points.size(), VellumInkEngineFallback::kMaxFrameSamples);
    // The lower bound makes sure that the limit widens the spacing without thinning the stroke to
    // a few points, and the checks after it that the stroke still ends exactly at its last sample.
    EXPECT_GT(points.size(), 1500u);
    EXPECT_EQ(points.back().x(), samples.back().x());
    EXPECT_EQ(points.back().y(), samples.back().y());
}

TEST(VellumInkEngineFallbackTest, InterpolatedSamplesRoundTimesHalfAwayAndKeepOnlyWhatBothHave) {
    const PressurePenSettings settings = settingsFor(BrushKind::brushPen);
    // The two samples are 2 px apart, so a single new point falls halfway. Pressure and both tilts
    // are averaged, while pointer and device come from the later sample. Only the first has an
    // azimuth, so the new point has none.
    const InkInputSample a(1, 0, 0, at(0), 0.2, true, InputDeviceKind::mouse, 1.0, 2.0, 0.5);
    const InkInputSample b(9, 2, 0, at(3), 0.6, true, InputDeviceKind::pen, 3.0, 4.0);
    const auto forward = VellumInkEngineFallback::frameSamples(std::vector{a, b}, settings);
    ASSERT_EQ(forward.size(), 3u);
    const InkInputSample& middle = forward[1];
    EXPECT_EQ(middle.timestampMicros(), 2);  // 1.5 rounds away from zero
    EXPECT_EQ(middle.pointerId(), 9);
    EXPECT_EQ(middle.deviceKind(), InputDeviceKind::pen);
    EXPECT_TRUE(middle.pressureAvailable());
    EXPECT_NEAR(middle.pressure(), 0.4, 1e-12);
    EXPECT_DOUBLE_EQ(middle.tiltX().value_or(-1), 2.0);
    EXPECT_DOUBLE_EQ(middle.tiltY().value_or(-1), 3.0);
    EXPECT_FALSE(middle.azimuth().has_value());

    // The first sample has no usable pressure and no second tilt. The midpoint therefore reports
    // pressure as unavailable with the value 1, and loses the first tilt although both samples
    // were given one.
    const InkInputSample c(1, 0, 0, at(3), 0.2, false, InputDeviceKind::mouse, 1.0);
    const InkInputSample d(1, 2, 0, at(0), 0.6, true, InputDeviceKind::mouse, 3.0, 4.0);
    const auto backward = VellumInkEngineFallback::frameSamples(std::vector{c, d}, settings);
    EXPECT_EQ(backward[1].timestampMicros(), 1);  // 3 - 1.5, rounded away from zero
    EXPECT_FALSE(backward[1].pressureAvailable());
    EXPECT_EQ(backward[1].pressure(), 1.0);
    EXPECT_FALSE(backward[1].tiltX().has_value());
}

TEST(VellumInkEngineFallbackTest, NoSamplesGiveNoDabsAndAFrameWithoutCommands) {
    EXPECT_TRUE(kFallback.processPressurePen({}, settingsFor(BrushKind::pencil)).empty());
    // An empty batch must give a frame with no command at all, not a command holding zero dabs.
    const auto frame = kFallback.processPressurePenFrame(InkInputBatch(), 0, 0,
                                                         settingsFor(BrushKind::brushPen), "s");
    EXPECT_TRUE(frame.commands().empty());
    EXPECT_EQ(kFallback.availability(), InkEngineAvailability::degraded("test"));
}

}  // namespace
}  // namespace corvane
