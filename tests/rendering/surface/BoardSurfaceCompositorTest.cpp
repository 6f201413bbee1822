/*
 * Feeds BoardSurfaceCompositor a series of board states and checks that the picture is exact, how
 * much of the screen was damaged and how often the layer was rebuilt. Most tests go through
 * IncrementalScreen: show takes an Inputs value with the session, draft item, time and laser
 * trail, and expectExact and damagedShare then judge that latest show, so they have to come after
 * it. One screen carries its cached state from show to show, which makes the order of steps part
 * of what is tested. The widget test instead calls advance on its own compositor and then paints
 * through a real paint event.
 */
#include "rendering/surface/BoardSurfaceCompositor.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QPainter>
#include <QWidget>

#include "board/BoardCommand.h"
#include "rendering/surface/BoardSurfaceTestSupport.h"

namespace corvane {
namespace {

using namespace surface_testing;
using std::chrono::milliseconds;

// The varied items fill the top-left 320 × 240 of the screen (kScreenWidth × kScreenHeight); the
// rest is left for sparse changes.
std::vector<std::shared_ptr<const ToolStyle>> everyBrush() {
    ToolStyle::Fields tapered;
    tapered.startTaper = 0.3;
    tapered.endTaper = 0.4;
    tapered.velocityOpacity = 1.0;
    ToolStyle::Fields nib;
    nib.footprintAspectRatio = 2.5;
    ToolStyle::Fields grainy;
    grainy.grain = 0.8;
    // The order matters: variedItems gives the style at index 3, here the marker, the highlighter
    // tool. A style inserted before it would hand that role to another brush.
    return {
        styleOf(BrushKind::pressurePen, 5.0, 0xB0D02040),
        styleOf(BrushKind::brushPen, 9.0, 0xC02040D0, tapered),
        styleOf(BrushKind::calligraphyPen, 8.0, 0xA0008040, nib),
        styleOf(BrushKind::marker, 14.0, 0xFFF0C000),
        styleOf(BrushKind::pencil, 6.0, 0xFF303030, grainy),
        styleOf(BrushKind::inkBrush, 10.0, 0xE0102080, grainy),
        styleOf(BrushKind::dryBrush, 12.0, 0xD0602010, grainy),
    };
}

// Every kind of item, spread over the board, overlapping.
ItemList variedItems() {
    ItemList items;
    int i = 0;
    for (const auto& style : everyBrush()) {
        // Centres step by 30 across and 28 down, from (60, 40) for the first stroke to (240, 208)
        // for the seventh. That is less than the size of 35 given to each figure, so neighbours
        // overlap and their stacking order shows in the pixels.
        const double y = 20.0 + 28.0 * i;
        items.push_back(strokeOf(figureEight(60.0 + 30.0 * i, y + 20.0, 35.0, 40, 0, i % 2 == 0),
                                 style, i == 3 ? ToolKind::highlighter : ToolKind::pen,
                                 "stroke-" + std::to_string(i)));
        ++i;
    }
    // These come after the strokes and are placed across them, so shapes, marker and text are also
    // blended over ink. With the seven strokes they make thirteen items.
    items.push_back(shapeOf(ShapeKind::line, {10, 230}, {300, 150}));
    items.push_back(shapeOf(ShapeKind::arrow, {150, 120}, {280, 40}, 4.0));
    items.push_back(shapeOf(ShapeKind::rectangle, {250, 200}, {120, 90}));
    items.push_back(shapeOf(ShapeKind::ellipse, {30, 60}, {200, 140}));
    items.push_back(markerOf({260, 120}, 7));
    items.push_back(textOf({170, 190}, "Gain 42"));
    return items;
}

// Returns the session that results from the command. The one passed in stays usable: the diagonal
// test keeps showing both the board before its erase and the one after it.
BoardSessionPtr run(const BoardSessionPtr& session, const BoardCommand& command) {
    return command.apply(session);
}

// Holds no state, so the background mode from GetParam() is all that differs between two runs of
// the same test.
class BoardSurfaceCompositorTest : public ::testing::TestWithParam<BoardBackgroundMode> {};

TEST_P(BoardSurfaceCompositorTest, CachedPathMatchesFullRepaintThroughEveryKindOfChange) {
    // A single screen serves the whole test, so each step starts from the pixels and caches that
    // the steps before it left behind.
    IncrementalScreen screen;
    Instant now = atMillis(10'000);
    BoardSessionPtr session = sessionWith({}, GetParam());
    // Captures session and now by reference: a step reassigns one of them and then calls this. The
    // step name labels a failure.
    const auto show = [&](const std::string& step, BoardItemPtr draft = nullptr,
                          std::shared_ptr<const LaserTrail> trail = nullptr) {
        screen.show({.session = session, .currentItem = draft, .now = now, .laserTrail = trail});
        screen.expectExact(step);
    };
    show("empty board");

    // Items are added one at a time with a check after each, so a failure names the item that
    // caused it instead of the finished board.
    for (const BoardItemPtr& item : variedItems()) {
        session = appendBoardItem(session, item);
        show("add " + item->id());
    }
    // A few small overlapping strokes in a free corner, where undo, redo and erase repaint only a
    // part of the layer (grown by the items reaching into it).
    ToolStyle::Fields grainy;
    grainy.grain = 0.9;
    const ItemList corner = {
        strokeOf(figureEight(352.0, 266.0, 14.0, 24),
                 styleOf(BrushKind::pencil, 5.0, 0xFF202020, grainy), ToolKind::pen,
                 "corner-pencil"),
        strokeOf(figureEight(370.0, 274.0, 12.0, 20),
                 styleOf(BrushKind::dryBrush, 7.0, 0xC0A02020, grainy), ToolKind::pen,
                 "corner-dry"),
        strokeOf(lineOfSamples(335.0, 286.0, 392.0, 256.0, 6),
                 styleOf(BrushKind::pressurePen, 0.6, 0xFF000000), ToolKind::pen,
                 "corner-hairline"),
    };
    for (const BoardItemPtr& item : corner) {
        session = appendBoardItem(session, item);
        show("add " + item->id());
    }
    // The one rebuild belongs to the first show of the empty board; the thirteen varied items and
    // three corner strokes since then have added none.
    EXPECT_EQ(screen.compositor().layer().rebuildCount(), 1u);  // appends paint onto the layer
    session = session->undo();
    show("undo in the corner");
    session = session->redo();
    show("redo in the corner");
    // The point is the centre given to corner-pencil, where the figure crosses itself, so the
    // small radius of 3 is enough to hit it.
    session = run(session, EraseAtCommand({352.0, 266.0}, 3.0));
    show("erase in the corner");
    session = session->undo();
    show("undo of the erase");  // the pixels the erase replaced go back
    session = session->redo();
    show("redo of the erase");
    EXPECT_EQ(screen.compositor().layer().rebuildCount(), 1u);  // partial repaints only

    // Three history steps pass before the next show, so the compositor has to cope with a jump
    // over several changes, not just with neighbouring states.
    session = session->undo()->undo()->undo();
    show("undo three");
    session = session->undo()->undo();
    show("undo twice more");
    session = session->redo();
    show("redo");
    // This is the centre of stroke-1: x is 60 + 30 · 1 = 90, and y is 20 + 28 · 1 + 20 = 68.
    session = run(session, EraseAtCommand({60.0 + 30.0, 68.0}, 6.0));
    show("erase");
    // Clearing and undoing it make all items vanish and return at once, the largest change of the
    // item list in this test.
    session = run(session, ClearBoardCommand());
    show("clear");
    session = session->undo();
    show("undo clear");

    // A fading stroke with ordinary strokes drawn after it: those are painted live until it
    // expires and leaves the session.
    const auto fading =
        strokeOf(lineOfSamples(20, 120, 300, 130, 30, 10'000),
                 styleOf(BrushKind::pressurePen, 16, 0xFF00A0F0), ToolKind::fadingPen, "fading");
    // The samples are stamped from 10'000 ms, the value now has had since the start, so the stroke
    // is fresh when first shown. Changing one of the two times without the other would shift the
    // fade.
    session = appendBoardItem(session, fading);
    show("add fading");
    // The two strokes cross at (160, 125), halfway along both, so painting them in the wrong order
    // would change pixels there.
    session = appendBoardItem(session, strokeOf(lineOfSamples(150, 20, 170, 230, 12),
                                                styleOf(BrushKind::marker, 10, 0xFF40F040),
                                                ToolKind::pen, "after-fading"));
    show("add after fading");
    // The session stays the same object in this loop and only the time moves, so the repaint has
    // to be triggered by now alone. The last two times lie just before the end of the fade and
    // right on it.
    for (const int millis : {1'000, 2'000, 3'290, 3'300}) {
        now = atMillis(10'000 + millis);
        show("fading at " + std::to_string(millis));
    }
    // One tick past the limit, the item is still in the session's list but must no longer be seen.
    // This separates expiry by time from the removal that follows.
    now = atMillis(13'300) + Duration(1);
    show("fading expired, still in the session");
    session = run(session, ExpireFadingInkCommand(now, std::chrono::seconds(3)));
    show("expiry removes it");

    // A session loaded from a file: every item a new object.
    ItemList loaded;
    // variedItems() builds its items anew, so the strokes carry the same ids and contents as those
    // added at the start but are different objects. Neither a match by id nor one by pointer tells
    // the whole story here.
    for (const BoardItemPtr& item : variedItems()) {
        loaded.push_back(item);
    }
    session = sessionWith(std::move(loaded), GetParam());
    show("session loaded");
    // Blackboard is not among the instantiated modes, so this is a real change of background in
    // both runs, while the items stay as they are.
    session = session->copyWith({.backgroundMode = BoardBackgroundMode::blackboard});
    show("background changed");
}

TEST_P(BoardSurfaceCompositorTest, StrokesBeingDrawnRepaintExactlyWithEveryBrush) {
    int brush = 0;
    for (const auto& style : everyBrush()) {
        // The increment happens here, so the trace counts from 0 while later uses of brush in this
        // pass count from 1. For the first style the trace says "brush 0" and brush % 2 == 1 below
        // is true.
        SCOPED_TRACE("brush " + std::to_string(brush++));
        // A new screen for each brush keeps one brush's cached pixels from hiding or causing an
        // error in the next.
        IncrementalScreen screen;
        BoardSessionPtr session = sessionWith(variedItems(), GetParam());
        const Instant now = atMillis(20'000);
        screen.show({.session = session, .now = now});

        // The page rebuilds with a new time on every move; the draft item stays the same object.
        DraftStroke draft(style);
        // Centred on the 320 × 240 area that the varied items fill, so the growing stroke passes
        // over many of them and its repaints have to restore what lies beneath.
        const auto path = figureEight(160.0, 120.0, 90.0, 60, 0, brush % 2 == 1);
        for (std::size_t i = 0; i < path.size(); ++i) {
            draft.add(path[i]);
            screen.show({.session = session,
                         .currentItem = draft.item(),
                         .now = now + milliseconds(8 * static_cast<int>(i))});
            screen.expectExact("sample " + std::to_string(i));
            // Stops at the first bad sample, because a wrong pixel can stay on the screen and fail
            // every later comparison too. Returning also skips the remaining brushes.
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
        // The stroke moves from draft to stored item within one show: the session gains it and
        // currentItem is left at its default. The time of +1000 ms lies after the last sample's
        // +472 ms (59 · 8).
        session = appendBoardItem(session, draft.committed());
        screen.show({.session = session, .now = now + milliseconds(1000)});
        screen.expectExact("committed");
    }
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, BoardSurfaceCompositorTest,
                         ::testing::Values(BoardBackgroundMode::transparent,
                                           BoardBackgroundMode::whiteboard),
                         [](const ::testing::TestParamInfo<BoardBackgroundMode>& param) {
                             // Every mode other than transparent is named "whiteboard". A third
                             // mode in the list needs its own name here, since gtest requires the
                             // names within a suite to be unique.
                             return param.param == BoardBackgroundMode::transparent
                                        ? std::string("transparent")
                                        : std::string("whiteboard");
                         });

TEST(BoardSurfaceCompositorDamageTest, ANewSegmentRepaintsLittleAndNeverRebuildsTheLayer) {
    IncrementalScreen screen;
    BoardSessionPtr session = sessionWith(variedItems());
    const Instant now = atMillis(20'000);
    screen.show({.session = session, .now = now});
    DraftStroke draft(styleOf(BrushKind::pressurePen, 4.0));
    for (int i = 0; i < 40; ++i) {
        // Each sample moves 7 right and 4 up, a segment of about 8 units, so the area that needs
        // repainting stays small however long the stroke has become.
        draft.add(sampleAt(20.0 + 7.0 * i, 200.0 - 4.0 * i, std::int64_t{8} * i));
        screen.show(
            {.session = session, .currentItem = draft.item(), .now = now + milliseconds(8 * i)});
        // The first sample is exempt from the bound, as the draft only enters the picture with
        // that show. From then on each show adds one segment.
        if (i > 0) {
            EXPECT_LT(screen.damagedShare(), 0.02) << "sample " << i;
        }
    }
    // Only the show before the draft built the layer; forty samples of drawing must leave it
    // alone.
    EXPECT_EQ(screen.compositor().layer().rebuildCount(), 1u);

    // The same inputs again: nothing to repaint.
    EXPECT_TRUE(screen
                    .show({.session = session,
                           .currentItem = draft.item(),
                           .now = now + milliseconds(8 * 39)})
                    .isEmpty());
}

TEST(BoardSurfaceCompositorDamageTest, TheFrameImageWaitsForTheFirstLiveItem) {
    IncrementalScreen screen;
    BoardSessionPtr session = sessionWith(variedItems());
    const Instant now = atMillis(20'000);
    screen.show({.session = session, .now = now});
    screen.expectExact("stored items only");
    // Without a live item the frame would equal the layer, so holding a second image would only
    // cost memory.
    EXPECT_FALSE(screen.compositor().holdsFrameImage()) << "a copy of the layer";
    session = appendBoardItem(session, strokeOf(lineOfSamples(330, 20, 390, 60, 8),
                                                styleOf(BrushKind::marker, 6, 0xFF40F040)));
    screen.show({.session = session, .now = now});
    screen.expectExact("an item added");
    EXPECT_FALSE(screen.compositor().holdsFrameImage());

    DraftStroke draft(styleOf(BrushKind::pressurePen, 4.0));
    for (int i = 0; i < 4; ++i) {
        draft.add(sampleAt(40.0 + 7.0 * i, 200.0 - 4.0 * i, std::int64_t{8} * i));
        screen.show(
            {.session = session, .currentItem = draft.item(), .now = now + milliseconds(8 * i)});
        screen.expectExact("drawing, sample " + std::to_string(i));
    }
    EXPECT_TRUE(screen.compositor().holdsFrameImage());
    // Stores the very object that was the draft until now, where other tests store committed().
    // The longer session is used for this show only and session itself keeps its value.
    screen.show({.session = appendBoardItem(session, draft.item()), .now = now + milliseconds(40)});
    screen.expectExact("drawn");
}

TEST(BoardSurfaceCompositorDamageTest, TheLaserRepaintsWhereItWasAndWhereItIs) {
    IncrementalScreen screen;
    const BoardSessionPtr session = sessionWith(variedItems());
    auto trail = LaserTrail::empty();
    Instant now = atMillis(30'000);
    screen.show({.session = session,
                 .now = now,
                 .laserTrail = trail,
                 .laserTrailLifetime = milliseconds(200)});
    for (int i = 0; i < 30; ++i) {
        now += milliseconds(16);
        // The id changes halfway, at point 15, which starts a second laser line. With a lifetime
        // of 200 ms and ticks of 16 ms, the first line is still fading while the second grows, so
        // both have to be repainted.
        const std::string id = i < 15 ? "laser-a" : "laser-b";
        // Both calls return a trail, so the result must be assigned. Pruning uses the same now as
        // the new point, which therefore has age 0 and survives.
        trail = trail->addPoint({120.0 + 3.0 * i, 100.0 + 2.0 * i}, now, id)
                    ->pruneExpired(milliseconds(200), now);
        screen.show({.session = session,
                     .now = now,
                     .laserTrail = trail,
                     .laserTrailLifetime = milliseconds(200)});
        screen.expectExact("laser point " + std::to_string(i));
        EXPECT_LT(screen.damagedShare(), 0.3);
    }
    // The trail is no longer pruned, so its points can fade only through the painter's lifetime
    // and the advancing time. Twenty ticks make 320 ms; the newest point passes 200 ms at the
    // thirteenth (208 ms), and the remaining shows cover the emptied trail.
    for (int i = 0; i < 20; ++i) {
        now += milliseconds(16);
        screen.show({.session = session,
                     .now = now,
                     .laserTrail = trail,
                     .laserTrailLifetime = milliseconds(200)});
        screen.expectExact("laser fading " + std::to_string(i));
    }
}

TEST(BoardSurfaceCompositorDamageTest, SuppressionAndVisibilityChangesRepaintEverything) {
    IncrementalScreen screen;
    const BoardSessionPtr session = sessionWith(variedItems(), BoardBackgroundMode::whiteboard);
    const Instant now = atMillis(40'000);
    DraftStroke draft(styleOf(BrushKind::brushPen, 6.0));
    draft.add(sampleAt(10, 10, 0));
    draft.add(sampleAt(100, 50, 10));
    screen.show({.session = session, .now = now});
    struct Step {
        std::string name;
        BoardSurfacePainter::Inputs inputs;
    };
    // Each entry is judged against the one before it, so the order is part of the test. The second
    // keeps the suppression and merely drops the draft, yet it too must damage the whole screen.
    const std::vector<Step> steps = {
        {"suppressed while drawing",
         {.session = session,
          .currentItem = draft.item(),
          .now = now,
          .nativeInkPaintingSuppressed = true}},
        {"suppressed, idle", {.session = session, .now = now, .nativeInkPaintingSuppressed = true}},
        {"shown again", {.session = session, .now = now}},
        {"hidden",
         {.session = session->copyWith({.visibility = BoardVisibility::hidden}), .now = now}},
        {"visible", {.session = session, .currentItem = draft.item(), .now = now}},
    };
    for (const Step& step : steps) {
        const QRegion damage = screen.show(step.inputs);
        // Compares regions for equality, so damage that misses even one row or column of the
        // screen fails.
        EXPECT_EQ(damage, QRegion(0, 0, kScreenWidth, kScreenHeight)) << step.name;
        screen.expectExact(step.name);
    }
}

// The laser's blurred glows go through another path than its lines; at a ratio other than 1 they
// once landed at the trail's position times the ratio and piled up tick after tick.
TEST(BoardSurfaceCompositorDamageTest, TheLaserIsExactAndInPlaceAtHighPixelRatios) {
    for (const double ratio : {1.5, 2.0}) {
        SCOPED_TRACE("ratio " + std::to_string(ratio));
        IncrementalScreen screen(ratio, 200, 150);
        auto trail = LaserTrail::empty();
        Instant now = atMillis(30'000);
        // The lifetime of 3000 ms far exceeds the 500 ms that the five ticks take, so no point
        // expires and all five count towards the centre measured below.
        BoardSurfacePainter::Inputs inputs{.session = BoardSession::newBoard(),
                                           .now = now,
                                           .laserTrailLifetime = milliseconds(3000)};
        for (int tick = 0; tick < 5; ++tick) {
            now += milliseconds(100);
            trail = trail->addPoint({50.0 + 5.0 * tick, 40.0}, now, "laser");
            inputs.now = now;
            inputs.laserTrail = trail;
            screen.show(inputs);
            screen.expectExact("tick " + std::to_string(tick));
        }

        // The glow is centred on the trail: the ink's weighted centre lies on the trail's line
        // (y = 40), not at 40 times the ratio.
        QImage image(static_cast<int>(std::ceil(200 * ratio)),
                     static_cast<int>(std::ceil(150 * ratio)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            // Painted directly by BoardSurfacePainter, without the compositor, so this measures
            // the position itself and not just agreement with the cached path. The enclosing block
            // ends the painter before the pixels are read.
            QPainter painter(&image);
            QtBoardCanvas canvas(painter);
            BoardSurfacePainter(inputs).paint(canvas, {200.0, 150.0});
        }
        double weight = 0.0;
        double weightedX = 0.0;
        double weightedY = 0.0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const double alpha = qAlpha(image.pixel(x, y));
                weight += alpha;
                // Adding 0.5 takes the pixel's centre, and dividing by the ratio returns to board
                // units: at ratio 2, pixel row 80 counts as 40.25.
                weightedX += alpha * (x + 0.5) / ratio;
                weightedY += alpha * (y + 0.5) / ratio;
            }
        }
        // Guards the divisions below: with nothing painted the weight would be 0.
        ASSERT_GT(weight, 0.0);
        EXPECT_NEAR(weightedY / weight, 40.0, 1.0);
        // The points run from x = 50 to x = 70, so their middle is 60.
        EXPECT_NEAR(weightedX / weight, 60.0, 6.0);
    }
}

// Erasing a long thin stroke changes pixels along its path only: the damage follows that path
// instead of its bounding box, and must still hold every pixel that changed.
TEST(BoardSurfaceCompositorDamageTest, ErasingALongDiagonalDamagesEveryChangedPixelAndLittleElse) {
    ItemList items;
    items.push_back(strokeOf(lineOfSamples(10, 150, 390, 150, 20),
                             styleOf(BrushKind::marker, 12.0, 0xC0F0C000), ToolKind::pen, "under"));
    // Runs nearly corner to corner between "under", painted before it, and "over", painted after
    // it. Erasing it therefore has to repaint strokes from both sides of the stack where they meet
    // the path.
    items.push_back(strokeOf(lineOfSamples(5, 5, 395, 295, 200),
                             styleOf(BrushKind::pressurePen, 3.0, 0xE02040D0), ToolKind::pen,
                             "diagonal"));
    items.push_back(strokeOf(lineOfSamples(300, 10, 300, 290, 20),
                             styleOf(BrushKind::brushPen, 8.0, 0xA0D02040), ToolKind::pen, "over"));
    items.push_back(strokeOf(figureEight(200, 150, 60, 40),
                             styleOf(BrushKind::pencil, 5.0, 0xFF303030), ToolKind::pen, "eight"));
    const BoardSessionPtr board = sessionWith(std::move(items));
    // On the diagonal, away from every other stroke.
    const BoardSessionPtr erased =
        run(board, EraseAtCommand({100.0, 5.0 + 95.0 * 290.0 / 390.0}, 2.0));
    // Three of the four strokes must be left. If the erase hit none or several, the damage
    // measured below would describe another change, so the test stops here.
    ASSERT_EQ(erased->items().size(), 3u);

    for (const double ratio : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE("ratio " + std::to_string(ratio));
        IncrementalScreen screen(ratio);
        const Instant now = atMillis(60'000);
        // Paints a session from nothing at the current ratio, giving a reference that owes nothing
        // to the compositor's caches or its damage.
        const auto paintedAlone = [&](const BoardSessionPtr& session) {
            QImage image(static_cast<int>(std::ceil(kScreenWidth * ratio)),
                         static_cast<int>(std::ceil(kScreenHeight * ratio)),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            QtBoardCanvas canvas(painter);
            BoardSurfacePainter({.session = session, .now = now})
                .paint(canvas,
                       {static_cast<double>(kScreenWidth), static_cast<double>(kScreenHeight)});
            return image;
        };
        screen.show({.session = board, .now = now});
        // Taken after the first show at this ratio, so the build of the layer for the new screen
        // is not counted against the steps.
        const std::size_t rebuilds = screen.compositor().layer().rebuildCount();
        // Each from must match what the screen shows when its step begins: the first is the board
        // just shown, and each later one has the content of the previous step's to.
        const struct {
            const char* name;
            BoardSessionPtr from;
            BoardSessionPtr to;
        } steps[] = {{"erase", board, erased},
                     {"undo", erased, erased->undo()},
                     {"redo", erased->undo(), erased->undo()->redo()}};
        for (const auto& step : steps) {
            const QImage before = paintedAlone(step.from);
            const QImage after = paintedAlone(step.to);
            const QRegion damage = screen.show({.session = step.to, .now = now});
            int changed = 0;
            int missed = 0;
            for (int y = 0; y < after.height(); ++y) {
                for (int x = 0; x < after.width(); ++x) {
                    if (before.pixel(x, y) == after.pixel(x, y)) {
                        continue;
                    }
                    ++changed;
                    // Damage is in board units while the images are in device pixels, so each
                    // pixel is mapped by its centre: at ratio 2, pixel 5 gives 5.5 / 2 = 2.75 and
                    // falls in unit 2.
                    const QPoint logical(static_cast<int>(std::floor((x + 0.5) / ratio)),
                                         static_cast<int>(std::floor((y + 0.5) / ratio)));
                    missed += damage.contains(logical) ? 0 : 1;
                }
            }
            // Without this, a step that changed nothing would pass the next check with no pixels
            // compared.
            EXPECT_GT(changed, 0) << step.name;
            EXPECT_EQ(missed, 0) << step.name << ": changed pixels outside the damage";
            // The diagonal's bounding box is the whole screen; the pixels it covered a small
            // part of it.
            EXPECT_LT(screen.damagedShare(), 0.12) << step.name;
            screen.expectExact(step.name);
        }
        EXPECT_EQ(screen.compositor().layer().rebuildCount(), rebuilds);
    }
}

// A widget's paint event is clipped through its engine, in its window's pixels: painting the
// area asked for rectangle by rectangle must find where in the window the widget stands.
TEST(BoardSurfaceCompositorDamageTest, AWidgetAwayFromItsWindowsCornerPaintsExactlyTheAreaAsked) {
    // Paints whatever state the compositor holds and passes it no inputs, so advance has to run
    // before the widget is rendered. It keeps only a reference, so the compositor must outlive it.
    class Surface : public QWidget {
      public:
        Surface(BoardSurfaceCompositor& compositor, QWidget* parent)
            : QWidget(parent), compositor_(compositor) {}

      protected:
        void paintEvent(QPaintEvent* /*event*/) override {
            QPainter painter(this);
            compositor_.paint(painter);
        }

      private:
        BoardSurfaceCompositor& compositor_;
    };
    // The two offsets differ and neither is 0, so a missing or swapped offset shows. They also
    // stay below the 60 and 40 added to the window's size, which keeps the whole surface inside
    // the window.
    const QPoint at(37, 23);
    QWidget window;
    window.resize(kScreenWidth + 60, kScreenHeight + 40);
    BoardSurfaceCompositor compositor;
    // Declared after its parent window so that it is destroyed first and leaves the parent's list
    // of children. In the opposite order the window would try to delete an object on the stack.
    Surface surface(compositor, &window);
    surface.setGeometry(QRect(at, QSize(kScreenWidth, kScreenHeight)));
    const BoardSurfacePainter inputs({.session = sessionWith(variedItems()), .now = atMillis(0)});
    compositor.advance(inputs, QSize(kScreenWidth, kScreenHeight), 1.0);

    // Three rectangles with gaps between them, the last two overlapping from (200, 200) to (210,
    // 210). Painting their bounding box instead of the region would fill the gaps and fail the
    // comparison.
    const QRegion area =
        QRegion(20, 30, 100, 50) + QRect(200, 120, 80, 90) + QRect(60, 200, 150, 40);
    QImage shown = blankImage(window.width(), window.height());
    // The area's corner lands at the offset given: where it stands in the window.
    const QRegion asked = area.translated(at);
    // The corner passed is (20 + 37, 30 + 23) = (57, 53), which keeps window coordinates unchanged
    // in the image. DrawChildren alone leaves out the window's own background, so pixels outside
    // the area stay blank as in the expected image.
    window.render(&shown, asked.boundingRect().topLeft(), asked, QWidget::DrawChildren);

    const QImage board = fullRepaint(inputs, kScreenWidth, kScreenHeight);
    QImage expected = blankImage(window.width(), window.height());
    {
        QPainter painter(&expected);
        painter.setClipRegion(area.translated(at));
        painter.drawImage(at, board);
    }
    const PixelDifference diff = compareImages(expected, shown);
    EXPECT_EQ(diff.count, 0) << "first at " << diff.firstX << "," << diff.firstY << " expected "
                             << std::hex << diff.expected << " got " << diff.actual;
}

TEST(BoardSurfaceCompositorDamageTest, ExactAtAFractionalPixelRatio) {
    // 401 × 1.5 pixels: the whiteboard only partly covers the last column and row.
    IncrementalScreen screen(1.5, 401, 301);
    ItemList items = variedItems();
    // Ends at (400.5, 300.5), inside the last column and row, so ink reaches the pixels that the
    // background only partly covers.
    items.push_back(strokeOf(lineOfSamples(380, 200, 400.5, 300.5, 8),
                             styleOf(BrushKind::pressurePen, 6.0, 0xFF2020A0), ToolKind::pen,
                             "edge"));
    BoardSessionPtr session = sessionWith(std::move(items), BoardBackgroundMode::whiteboard);
    Instant now = atMillis(50'000);
    screen.show({.session = session, .now = now});
    DraftStroke draft(styleOf(BrushKind::calligraphyPen, 7.0));
    // The picture is compared only after the last sample, so any error left by one of the 24
    // partial repaints must survive to the end to be seen.
    for (const auto& sample : figureEight(150, 110, 70, 24)) {
        draft.add(sample);
        now += milliseconds(8);
        screen.show({.session = session, .currentItem = draft.item(), .now = now});
    }
    screen.expectExact("drawn");
    session = appendBoardItem(session, draft.committed());
    screen.show({.session = session, .now = now});
    screen.expectExact("committed");
    session = run(session, EraseAtCommand({150, 110}, 10));
    screen.show({.session = session, .now = now});
    screen.expectExact("erased");
    // Read after the erase in the middle, so only the erase at the edge is held to causing no
    // rebuild.
    const std::size_t rebuilds = screen.compositor().layer().rebuildCount();
    // The edge stroke's midpoint is (390.25, 250.25), well within the radius of 4.
    session = run(session, EraseAtCommand({390, 250}, 4));
    screen.show({.session = session, .now = now});
    screen.expectExact("erased at the edge");
    EXPECT_EQ(screen.compositor().layer().rebuildCount(), rebuilds);  // a partial repaint
}

}  // namespace
}  // namespace corvane
