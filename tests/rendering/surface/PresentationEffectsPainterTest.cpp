/*
 * Checks how a painter turns an effect state, a given time, an interaction mode and a cursor into
 * drawing steps. Helpers build a state with chosen effects and add clicks to it; a painter made
 * from that state lists its shapes, and the earlier tests compare their kinds, radii, colours and
 * strokes in list order. The later tests go on to real pixels: they paint into a transparent
 * image, then probe chosen points or compare the drawn area with the reported bounds. Time is
 * passed in and not read from a clock, so ages and the values derived from them are repeatable.
 */
#include "rendering/surface/PresentationEffectsPainter.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

namespace corvane {
namespace {

using Kind = PresentationEffectShape::Kind;
using std::chrono::milliseconds;

// Click ages are set relative to this instant, so no result depends on how long a test takes to
// run. The value is 1.7 billion seconds in microseconds.
const Instant kPainterNow = instantFromEpochMicros(1'700'000'000'000'000);

// Replaces the settings of the initial state, so no click is present until withClickAt adds one.
// Two calls with equal arguments give equal content in separate objects, which the repaint test
// relies on.
PresentationEffectStatePtr stateWith(bool halo, bool spotlight, bool clicks = true) {
    return PresentationEffectState::initial()->copyWith(
        {.settings = PresentationEffectSettings(halo, spotlight, clicks)});
}

PresentationEffectStatePtr withClickAt(const PresentationEffectStatePtr& state, BoardPoint point,
                                       Instant when) {
    return state->registerClick(point, when);
}

// Reduces shapes to their kinds in list order, so comparing two vectors checks presence, order and
// duplicates at once.
std::vector<Kind> kindsOf(const std::vector<PresentationEffectShape>& shapes) {
    std::vector<Kind> kinds;
    for (const auto& shape : shapes) {
        kinds.push_back(shape.kind);
    }
    return kinds;
}

// One row of the matrix. cursorKnown and inside are separate because either one being false must
// remove the cursor effects, whatever the other says.
struct MatrixCase {
    std::string name;
    bool halo;
    bool spotlight;
    InteractionMode mode;
    bool cursorKnown;
    bool inside;
    std::vector<Kind> expected;  // with one live click highlight in the state
};

TEST(PresentationEffectsPainterTest, HaloSpotlightAndHighlightMatrix) {
    // The order is part of the expectation: shade and rim lead, the click pair follows and the
    // halo pair closes the list. The same kinds in another order fail.
    const std::vector<Kind> all = {Kind::spotlightShade, Kind::spotlightRim, Kind::clickRing,
                                   Kind::clickDot,       Kind::haloFill,     Kind::haloRing};
    // What is left when the cursor effects are off or suppressed. Temporary annotating, an outside
    // cursor and a missing cursor all share this result, because a click is shown regardless of
    // them.
    const std::vector<Kind> clickOnly = {Kind::clickRing, Kind::clickDot};
    const std::vector<MatrixCase> cases = {
        {"both on, idle", true, true, InteractionMode::idle, true, true, all},
        {"both on, pointer", true, true, InteractionMode::pointer, true, true, all},
        {"both on, temporary annotating", true, true, InteractionMode::temporaryAnnotating, true,
         true, clickOnly},
        {"both on, cursor outside", true, true, InteractionMode::idle, true, false, clickOnly},
        {"both on, no cursor known", true, true, InteractionMode::idle, false, true, clickOnly},
        {"halo only",
         true,
         false,
         InteractionMode::pointer,
         true,
         true,
         {Kind::clickRing, Kind::clickDot, Kind::haloFill, Kind::haloRing}},
        {"spotlight only",
         false,
         true,
         InteractionMode::idle,
         true,
         true,
         {Kind::spotlightShade, Kind::spotlightRim, Kind::clickRing, Kind::clickDot}},
        {"neither", false, false, InteractionMode::idle, true, true, clickOnly},
    };
    for (const MatrixCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The click is 100 ms old, well within the 650 ms life tested below, so every row must
        // contain its ring and dot.
        const auto state = withClickAt(stateWith(c.halo, c.spotlight), {300.0, 40.0},
                                       kPainterNow - milliseconds(100));
        // The row without a cursor still sets inside to true, so the missing position alone has to
        // suppress the halo and the spotlight.
        const std::optional<BoardPoint> cursor =
            c.cursorKnown ? std::optional<BoardPoint>(BoardPoint(50.0, 60.0)) : std::nullopt;
        const PresentationEffectsPainter painter(state, kPainterNow, c.mode, cursor, c.inside,
                                                 false);
        EXPECT_EQ(kindsOf(painter.shapes()), c.expected);
    }
}

TEST(PresentationEffectsPainterTest, PressingGrowsTheHaloAndSpotlightAndStrengthensTheHalo) {
    // Both painters share this state, the time and the cursor and differ in the last argument
    // alone, so any difference between their shapes comes from pressing.
    const auto state = stateWith(true, true);
    const BoardPoint cursor(100.0, 100.0);
    const PresentationEffectsPainter released(state, kPainterNow, InteractionMode::idle, cursor,
                                              true, false);
    const PresentationEffectsPainter pressed(state, kPainterNow, InteractionMode::idle, cursor,
                                             true, true);
    // Holds the values that change with pressing. The base colours and the rim width of 2.0 stay
    // in the lambda because they must be the same in both conditions.
    struct Expected {
        double spotlight;
        double halo;
        std::uint8_t fillAlpha;
        std::uint8_t ringAlpha;
        double ringWidth;
    };
    // With both effects on and no click, index 0 is the shade, 1 the rim, 2 the halo fill and 3
    // the halo ring. The size assertion has to precede the indexing; when it fails it leaves this
    // lambda alone, so the other painter is still checked.
    const auto check = [&](const PresentationEffectsPainter& painter, const Expected& e) {
        const auto shapes = painter.shapes();
        ASSERT_EQ(shapes.size(), 4u);
        EXPECT_EQ(shapes[0].radius, e.spotlight);
        EXPECT_EQ(shapes[0].color, ArgbColor(0x99000000u));
        EXPECT_EQ(shapes[1].radius, e.spotlight);
        EXPECT_EQ(shapes[1].color, ArgbColor(0x55FFFFFFu));
        EXPECT_EQ(shapes[1].strokeWidth, 2.0);
        EXPECT_EQ(shapes[2].radius, e.halo);
        EXPECT_EQ(shapes[2].color, ArgbColor(0xFFFFD84Du).withAlpha(e.fillAlpha));
        // A filled shape carries no stroke width at all, which is not the same as a width of zero.
        EXPECT_FALSE(shapes[2].strokeWidth.has_value());
        EXPECT_EQ(shapes[3].radius, e.halo);
        EXPECT_EQ(shapes[3].color, ArgbColor(0xFFFFD84Du).withAlpha(e.ringAlpha));
        EXPECT_EQ(shapes[3].strokeWidth, e.ringWidth);
    };
    check(released, {96.0, 24.0, 63, 138, 3.0});
    check(pressed, {118.0, 30.0, 91, 199, 4.0});
}

TEST(PresentationEffectsPainterTest, HighlightsAnimateOldestFirstAndStopAtTheirDuration) {
    auto state = stateWith(false, false);
    // A click aged exactly 650 ms adds no shapes, so the end of its life is exclusive. Two clicks
    // remain with a ring and a dot each, hence four shapes and not six.
    state = withClickAt(state, {10.0, 10.0}, kPainterNow - milliseconds(650));  // just expired
    state = withClickAt(state, {20.0, 20.0}, kPainterNow - milliseconds(325));  // half its life
    // The age here is -50 ms. It must count as the start of the animation, since a negative
    // progress would push the fade beyond full opacity.
    state = withClickAt(state, {30.0, 30.0}, kPainterNow + milliseconds(50));   // after now
    const PresentationEffectsPainter painter(state, kPainterNow, InteractionMode::idle,
                                             std::nullopt, false, false);
    const auto shapes = painter.shapes();
    ASSERT_EQ(shapes.size(), 4u);

    EXPECT_EQ(shapes[0].kind, Kind::clickRing);
    EXPECT_EQ(shapes[0].center.x(), 20.0);
    // 325 of 650 ms is progress 0.5, by which the radius has grown from 12 to 25. The comparison
    // tolerates the last few bits of rounding in the computed radius.
    EXPECT_DOUBLE_EQ(shapes[0].radius, 25.0);
    EXPECT_EQ(shapes[0].strokeWidth, 4.0);
    EXPECT_EQ(shapes[0].color, ArgbColor(0x80FFD84Du));  // 127.5 rounds up
    EXPECT_EQ(shapes[1].kind, Kind::clickDot);
    EXPECT_EQ(shapes[1].radius, 4.0);
    EXPECT_EQ(shapes[1].color, ArgbColor(0x80FF3B30u));

    EXPECT_EQ(shapes[2].center.x(), 30.0);
    // Start-of-life values for the click after now: radius 12 and, below, an alpha of 0xFF.
    EXPECT_EQ(shapes[2].radius, 12.0);
    EXPECT_EQ(shapes[2].color, ArgbColor(0xFFFFD84Du));
    EXPECT_EQ(shapes[3].color, ArgbColor(0xFFFF3B30u));
}

TEST(PresentationEffectsPainterTest, ColourOpacityReplacesTheAlpha) {
    const ArgbColor base(0xFFFFD84Du);
    // 0.5 * 255 is 127.5, which rounds up to 128; truncation would give 127.
    EXPECT_EQ(PresentationEffectsPainter::colorAtOpacity(base, 0.5).alpha(), 128);
    // Opacities outside 0 to 1 are limited to that range; unlimited, 1.5 * 255 would be 382.5 and
    // not fit into eight bits.
    EXPECT_EQ(PresentationEffectsPainter::colorAtOpacity(base, 1.5).alpha(), 255);
    EXPECT_EQ(PresentationEffectsPainter::colorAtOpacity(base, -0.2).alpha(), 0);
    // NaN fails every ordered comparison, so it can slip through a plain range limit, and
    // converting it to an integer is undefined. It has to end as fully transparent.
    EXPECT_EQ(PresentationEffectsPainter::colorAtOpacity(base, std::nan("")).alpha(), 0);
    // The base alpha of 0x10 is discarded, not multiplied: opacity 1.0 gives 0xFF and leaves the
    // colour channels alone.
    EXPECT_EQ(PresentationEffectsPainter::colorAtOpacity(ArgbColor(0x10ABCDEFu), 1.0),
              ArgbColor(0xFFABCDEFu));
}

TEST(PresentationEffectsPainterTest, ACursorThatCannotBePlacedDrawsNoCursorEffects) {
    // Both effects are on and inside is true, so the NaN has to suppress them by itself. One bad
    // coordinate is enough, although y is a usable 10.
    const PresentationEffectsPainter painter(stateWith(true, true), kPainterNow,
                                             InteractionMode::idle, BoardPoint(std::nan(""), 10.0),
                                             true, false);
    EXPECT_TRUE(painter.shapes().empty());
}

// The new painter is the one asked, with the earlier painter as argument. Rows after the first
// change one input each, so a comparison that forgets an input fails under that row's name.
struct EffectsRepaintCase {
    std::string name;
    PresentationEffectsPainter next;
    bool expected;
};

TEST(PresentationEffectsPainterTest, RepaintsOnlyWhenAnInputChanges) {
    const auto state = stateWith(true, false);
    // The state is compared by identity, so this counts as a change even though its content is the
    // same. The price is a needless repaint, not a missed one.
    const auto equalState = stateWith(true, false);
    const auto old = PresentationEffectsPainter(state, kPainterNow, InteractionMode::idle,
                                                BoardPoint(5.0, 6.0), true, false);
    const auto absent = PresentationEffectsPainter(state, kPainterNow, InteractionMode::idle,
                                                   std::nullopt, true, false);
    const std::vector<EffectsRepaintCase> cases = {
        {"equal inputs, same state object",
         PresentationEffectsPainter(state, kPainterNow, InteractionMode::idle, BoardPoint(5.0, 6.0),
                                    true, false),
         false},
        {"equal but new state object",
         PresentationEffectsPainter(equalState, kPainterNow, InteractionMode::idle,
                                    BoardPoint(5.0, 6.0), true, false),
         true},
        {"time advanced",
         PresentationEffectsPainter(state, kPainterNow + Duration(1), InteractionMode::idle,
                                    BoardPoint(5.0, 6.0), true, false),
         true},
        {"mode",
         PresentationEffectsPainter(state, kPainterNow, InteractionMode::pointer,
                                    BoardPoint(5.0, 6.0), true, false),
         true},
        {"cursor moved",
         PresentationEffectsPainter(state, kPainterNow, InteractionMode::idle, BoardPoint(5.0, 6.5),
                                    true, false),
         true},
        {"cursor lost", absent, true},
        {"left the board",
         PresentationEffectsPainter(state, kPainterNow, InteractionMode::idle, BoardPoint(5.0, 6.0),
                                    false, false),
         true},
        {"pressed",
         PresentationEffectsPainter(state, kPainterNow, InteractionMode::idle, BoardPoint(5.0, 6.0),
                                    true, true),
         true},
    };
    for (const EffectsRepaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.next.shouldRepaint(old), c.expected);
    }
    // The table always has a known cursor on the old side, so the case of no cursor on either side
    // needs its own check.
    const auto alsoAbsent = PresentationEffectsPainter(state, kPainterNow, InteractionMode::idle,
                                                       std::nullopt, true, false);
    EXPECT_FALSE(alsoAbsent.shouldRepaint(absent));
}

QImage paintedOverlay(const PresentationEffectsPainter& painter, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without this fill the checks for untouched pixels
    // would read garbage.
    image.fill(Qt::transparent);
    QPainter qp(&image);
    painter.paint(qp, QSizeF(width, height));
    return image;
}

TEST(PresentationEffectsPainterTest, SpotlightInTheCornerShadesAllButTheQuarterDisc) {
    const PresentationEffectsPainter painter(stateWith(false, true), kPainterNow,
                                             InteractionMode::idle, BoardPoint(0.0, 0.0), true,
                                             false);
    const QImage image = paintedOverlay(painter, 300, 200);
    // The colour channels are zero, so premultiplying leaves 0x99000000 unchanged and the pixels
    // can be compared exactly.
    const QRgb shade = qPremultiply(0x99000000u);
    EXPECT_EQ(image.pixel(299, 199), shade);
    // This point and its mirror image below are about 150 from the corner, well beyond the radius
    // of 96.
    EXPECT_EQ(image.pixel(150, 10), shade);
    EXPECT_EQ(image.pixel(10, 150), shade);
    EXPECT_EQ(image.pixel(40, 40), 0u);  // inside the quarter disc of radius 96
    // The distance is about 80.6, still short of the rim, whose stroke of 2 around radius 96
    // begins at 95.
    EXPECT_EQ(image.pixel(80, 10), 0u);
    // The rim is the only paint on the circle itself.
    EXPECT_EQ(qAlpha(image.pixel(96, 0)), qAlpha(image.pixel(0, 96)));
    // Needed beside the symmetry check, which would also pass if both pixels were empty.
    EXPECT_GT(qAlpha(image.pixel(96, 0)), 0);
}

TEST(PresentationEffectsPainterTest, HighlightAtHalfItsLifePaintsAHalfTransparentRingOfRadius25) {
    const auto state =
        withClickAt(stateWith(false, false), {100.0, 100.0}, kPainterNow - milliseconds(325));
    const PresentationEffectsPainter painter(state, kPainterNow, InteractionMode::idle,
                                             std::nullopt, false, false);
    const QImage image = paintedOverlay(painter, 200, 200);
    // The ring covers radii 23..27 fully along the axes.
    for (const QPoint p : {QPoint(125, 100), QPoint(100, 74), QPoint(75, 100)}) {
        // The three pixels span distances of 24 to 26 from the centre, inside the full stroke, so
        // edge smoothing cannot lower their alpha of 128.
        const QColor c = QColor::fromRgba(image.pixel(p));
        EXPECT_EQ(c.alpha(), 128);
    }
    EXPECT_EQ(qAlpha(image.pixel(100, 100)), 128);  // the dot
    EXPECT_EQ(qAlpha(image.pixel(100, 110)), 0);    // between dot and ring
    EXPECT_EQ(qAlpha(image.pixel(100, 131)), 0);    // beyond the ring
}

TEST(PresentationEffectsPainterTest, PaintedBoundsCoverEveryDrawnPixel) {
    // At age zero the ring reaches 12 plus half its stroke of 4, so 14 from the click. The pressed
    // halo reaches 30 plus 2, so 32. Both fit inside the image, so clipping cannot hide paint that
    // goes too far.
    auto state = withClickAt(stateWith(true, false), {150.0, 40.0}, kPainterNow);
    const PresentationEffectsPainter painter(state, kPainterNow, InteractionMode::idle,
                                             BoardPoint(60.5, 70.25), true, true);
    const QImage image = paintedOverlay(painter, 240, 160);
    // Rounds outwards to whole pixels, since the fractional cursor position leaves partly covered
    // pixels at the edges. The loop checks one direction: bounds that are too large still pass.
    const QRect bounds = painter.paintedBounds(QSizeF(240, 160)).toAlignedRect();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                ASSERT_TRUE(bounds.contains(x, y)) << x << "," << y;
            }
        }
    }
    const PresentationEffectsPainter spotlight(stateWith(false, true), kPainterNow,
                                               InteractionMode::idle, BoardPoint(5.0, 5.0), true,
                                               false);
    // The shade fills everything outside the disc, so the bounds are the whole surface wherever
    // the cursor is.
    EXPECT_EQ(spotlight.paintedBounds(QSizeF(240, 160)), QRectF(0, 0, 240, 160));
    const PresentationEffectsPainter nothing(stateWith(false, false), kPainterNow,
                                             InteractionMode::idle, BoardPoint(5.0, 5.0), true,
                                             false);
    EXPECT_TRUE(nothing.paintedBounds(QSizeF(240, 160)).isEmpty());
}

}  // namespace
}  // namespace corvane
