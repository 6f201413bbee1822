/*
 * Checks how the page divides painting between its own surface and a native ink layer in the host.
 * The fake host records each frame it is sent, answers from a script or a paintability rule, and
 * counts the requests to clear; the tests compare those records with what the surface painter was
 * given. Most of the behaviour hangs on time: a draft is sent at a limited rate, and a committed
 * stroke is sent again after a re-sync delay, so tests move the clock to either side of those
 * limits. Whatever the layer cannot take, or loses, must come back to the surface, or ink would
 * vanish from the board.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "rendering/surface/BoardSurface.h"
#include "ui/BoardShellPageFixture.h"

namespace corvane {
namespace {

using std::chrono::milliseconds;
using testing_support::BoardShellPageFixture;
using testing_support::FakeNativeInkHost;

// An empty list holds no command of any kind, so the answer is then false.
bool holdsCommand(const BoardRenderCommandList& commands, BoardRenderCommandKind kind) {
    return std::any_of(commands.begin(), commands.end(),
                       [kind](const BoardRenderCommandPtr& c) { return c->kind() == kind; });
}

// A page whose host has a native ink layer that paints every frame unless a test says otherwise.
class BoardShellPageNativeInkTest : public BoardShellPageFixture {
  protected:
    void SetUp() override {
        // Must come before `startPage()`: the page sends the empty board to the layer while
        // starting, and the tests count on that first frame.
        host().attachTo(*fake_.bootstrap);
        startPage();
    }

    FakeNativeInkHost& host() { return fake_.nativeInk; }
    // Looks the surface up on each call, so it stays right after a test has destroyed `page_` and
    // started another. A page must exist when it is called.
    const BoardSurfacePainter& surface() const {
        return page_->findChild<BoardSurface*>("board-surface")->painter();
    }
    // Keeps the logged order: `front()` is the submission made at start, `back()` the latest one.
    std::vector<DiagnosticEvent> submitEvents() const {
        std::vector<DiagnosticEvent> found;
        for (const DiagnosticEvent& event : fake_.events()) {
            if (event.name() == "overlay_compositor.ink_frame_submit") {
                found.push_back(event);
            }
        }
        return found;
    }
    // Draws a stroke and lets the commit re-sync run, so the layer holds it.
    void drawAndSettle(std::initializer_list<QPointF> points) {
        drag(points);
        // Stops exactly at the delay, which is enough for the re-sync to be sent but not for later
        // retries.
        advance(NativeInkSubmitScheduler::kResyncDelay);
    }
    // Commits a stroke the layer draws and a rectangle it refuses.
    void drawStrokeAndRefusedRectangle() {
        // The rule stays in force after the helper returns, so rectangles are refused for the rest
        // of the test.
        host().canPaint = [](const BoardRenderCommandList& commands) {
            return !holdsCommand(commands, BoardRenderCommandKind::drawRectangle);
        };
        drawAndSettle({{100, 100}, {200, 140}});
        // The rectangle tool is still selected when the helper returns; a test that wants to draw
        // ink next has to select the pen.
        page_->selectTool(ToolKind::rectangle);
        drawAndSettle({{300, 300}, {400, 380}});
    }
};

TEST_F(BoardShellPageNativeInkTest, OffTheSurfacePaintsTheWholeBoardAndTheHostHearsNothing) {
    // `SetUp()` has already run a page with the layer on. That page goes first, then the switch is
    // turned off and the records emptied, so what is counted below comes from the new page alone.
    page_.reset();
    fake_.bootstrap->nativeCompositorInk = false;
    host().frames.clear();
    host().paintabilityQuestions = 0;
    startPage();
    page_->handlePointerDown(mouseAt(100, 100));
    page_->handlePointerMove(mouseAt(150, 120));
    settle();
    EXPECT_EQ(surface().currentItem(), page_->draftItem());
    page_->handlePointerUp(mouseAt(150, 120));
    settle();
    // Far longer than the re-sync delay, so a submission that was merely postponed would show up
    // in the counts.
    advance(milliseconds(500));
    page_->clearBoard();
    drag({{10, 10}, {40, 40}});
    advance(milliseconds(500));

    EXPECT_EQ(surface().session(), page_->session());
    EXPECT_FALSE(surface().currentItem());
    EXPECT_FALSE(surface().nativeInkPaintingSuppressed());
    EXPECT_FALSE(page_->nativeInkPaintingActive());
    EXPECT_TRUE(host().frames.empty());
    EXPECT_EQ(host().clears, 0);
    EXPECT_EQ(host().paintabilityQuestions, 0) << "nothing is built for a layer that is off";
}

TEST_F(BoardShellPageNativeInkTest, TheLayerTakesOverOnceTheHostPaints) {
    ASSERT_FALSE(host().frames.empty()) << "the empty board goes to the layer at start";
    EXPECT_TRUE(page_->nativeInkPaintingActive());

    drag({{100, 100}, {150, 120}, {200, 140}});
    // Between release and re-sync the stroke lives in the commit preview, which bridges the gap
    // until the host has confirmed a frame containing it.
    ASSERT_TRUE(page_->nativeInkCommitState().commitPreview());
    const std::size_t beforeResync = host().frames.size();
    // One millisecond short of the delay nothing may be sent; the next millisecond must send
    // exactly one frame.
    advance(NativeInkSubmitScheduler::kResyncDelay - milliseconds(1));
    EXPECT_EQ(host().frames.size(), beforeResync) << "the committed stroke waits for the re-sync";
    advance(milliseconds(1));
    ASSERT_EQ(host().frames.size(), beforeResync + 1);
    const NativeInkFrame& frame = host().frames.back();
    // The stroke has moved from the draft into the session, so a current item here would paint it
    // twice.
    EXPECT_FALSE(frame.currentItem);
    ASSERT_EQ(frame.session->items().size(), 1U);
    EXPECT_EQ(frame.session->items().front(), session().items().front());
    EXPECT_FALSE(page_->nativeInkCommitState().commitPreview()) << "the host confirmed it";

    EXPECT_TRUE(surface().nativeInkPaintingSuppressed());
    EXPECT_TRUE(surface().session()->items().empty())
        << "the surface leaves the stroke to the layer";
}

TEST_F(BoardShellPageNativeInkTest, AnItemTheLayerRefusesStaysWithTheSurface) {
    drawStrokeAndRefusedRectangle();
    ASSERT_EQ(session().items().size(), 2U);

    // Two items are parted one to each side: the stroke to the layer, the rectangle to the
    // surface. Native painting is therefore active while the surface still has to paint.
    EXPECT_TRUE(page_->nativeInkPaintingActive());
    EXPECT_FALSE(surface().nativeInkPaintingSuppressed()) << "never fully suppressed";
    ASSERT_EQ(surface().session()->items().size(), 1U);
    EXPECT_NE(surface().session()->items().front()->asShape(), nullptr);
    const NativeInkFrame& frame = host().frames.back();
    ASSERT_EQ(frame.session->items().size(), 1U);
    EXPECT_NE(frame.session->items().front()->asStroke(), nullptr);

    // Drawing a rectangle: nothing is sent while an item the layer cannot draw is in progress.
    const std::size_t sent = host().frames.size();
    page_->handlePointerDown(mouseAt(500, 500));
    page_->handlePointerMove(mouseAt(600, 600));
    settle();
    // Well past the 16 ms between submissions, so a frame that was only held back would have been
    // sent by now.
    advance(milliseconds(100));
    EXPECT_EQ(host().frames.size(), sent);
    EXPECT_EQ(surface().currentItem(), page_->draftItem());
}

TEST_F(BoardShellPageNativeInkTest, TheBoardIsPartedOnceUntilItOrTheViewportChanges) {
    drawStrokeAndRefusedRectangle();
    // The helper left the rectangle tool selected, and a rectangle draft would not be sent to the
    // layer at all.
    page_->selectTool(ToolKind::pen);
    settle();
    const BoardSessionPtr surfacePart = surface().session();
    ASSERT_EQ(surfacePart->items().size(), 1U);

    // Every frame and submission while a stroke is drawn uses the same two parts.
    const std::size_t sent = host().frames.size();
    page_->handlePointerDown(mouseAt(500, 100));
    for (int i = 1; i <= 4; ++i) {
        // 20 ms is more than the 16 ms between submissions, so the rate limit does not hold the
        // moves back. The check asks for at least three frames rather than an exact number.
        advance(milliseconds(20));
        page_->handlePointerMove(mouseAt(500 + 20 * i, 100 + 5 * i));
        settle();
    }
    ASSERT_GE(host().frames.size(), sent + 3);
    const BoardSessionPtr layerPart = host().frames[sent].session;
    EXPECT_EQ(layerPart->items().size(), 1U);
    for (std::size_t i = sent; i < host().frames.size(); ++i) {
        EXPECT_TRUE(host().frames[i].currentItem);
        // Compares the session handles, not their contents: a board parted afresh for each frame
        // would hold equal items and still fail.
        EXPECT_EQ(host().frames[i].session, layerPart) << "frame " << i;
    }
    EXPECT_EQ(surface().session(), surfacePart);

    // The committed stroke makes a new board, a new size a new viewport: each is parted again.
    page_->handlePointerUp(mouseAt(580, 120));
    advance(NativeInkSubmitScheduler::kResyncDelay);
    EXPECT_EQ(host().frames.back().session->items().size(), 2U);
    const BoardSessionPtr committedPart = surface().session();
    // The surface gets a new session although its only item, the rectangle, is unchanged; the new
    // stroke went to the layer's part.
    EXPECT_NE(committedPart, surfacePart);
    EXPECT_EQ(committedPart->items(), surfacePart->items());
    page_->resize(1000, 700);
    settle();
    EXPECT_NE(surface().session(), committedPart);
    EXPECT_EQ(surface().session()->items(), surfacePart->items());
}

TEST_F(BoardShellPageNativeInkTest, RoutingIsNotEligibleOnABackgroundOrWithoutAWidth) {
    struct Case {
        const char* what;
        std::function<void(BoardShellPage&)> change;
    };
    const std::vector<Case> cases = {
        {"whiteboard",
         [](BoardShellPage& page) { page.selectBackground(BoardBackgroundMode::whiteboard); }},
        {"blackboard",
         [](BoardShellPage& page) { page.selectBackground(BoardBackgroundMode::blackboard); }},
        {"width 0", [](BoardShellPage& page) { page.resize(0, 720); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the previous case changed, either the background or the width, and the
        // stroke drawn next brings the layer back into use. Without this the later cases would
        // start with native painting already off.
        page_->selectBackground(BoardBackgroundMode::transparent);
        page_->resize(1280, 720);
        drawAndSettle({{100, 100}, {200, 140}});
        ASSERT_TRUE(page_->nativeInkPaintingActive());
        ASSERT_TRUE(surface().nativeInkPaintingSuppressed());
        // Counts carry over from case to case, so each round compares with its own starting
        // values.
        const int clears = host().clears;
        const std::size_t sent = host().frames.size();

        c.change(*page_);
        settle();
        EXPECT_FALSE(page_->nativeInkPaintingActive());
        EXPECT_EQ(host().clears, clears + 1) << "the layer's ink is stale";
        EXPECT_EQ(host().frames.size(), sent);
        EXPECT_FALSE(surface().nativeInkPaintingSuppressed());
        EXPECT_EQ(surface().session(), page_->session()) << "the surface paints everything";
    }
}

TEST_F(BoardShellPageNativeInkTest,
       AShortDirectionalStrokeStaysWithTheSurfaceUntilItsSecondSample) {
    page_->selectBrushPreset("calligraphy-pen");
    // A finished stroke first, so that its re-sync is over and cannot add a frame to the count
    // taken below.
    drawAndSettle({{10, 10}, {20, 20}});
    ASSERT_TRUE(page_->nativeInkPaintingActive());

    const std::size_t sent = host().frames.size();
    page_->handlePointerDown(mouseAt(100, 100));
    settle();
    EXPECT_EQ(surface().currentItem(), page_->draftItem()) << "one sample: the surface draws it";
    EXPECT_EQ(host().frames.size(), sent);

    // 20 ms clears the rate limit, so the second sample alone decides that the draft is now sent.
    advance(milliseconds(20));
    page_->handlePointerMove(mouseAt(140, 110));
    settle();
    ASSERT_EQ(host().frames.size(), sent + 1);
    EXPECT_EQ(host().frames.back().currentItem, page_->draftItem());
    EXPECT_FALSE(surface().currentItem()) << "the layer draws it from the second sample on";
}

TEST_F(BoardShellPageNativeInkTest, AStrokeIsSentAtMostEverySixteenMilliseconds) {
    page_->handlePointerDown(mouseAt(100, 100));
    settle();
    ASSERT_FALSE(host().frames.empty());
    // The submit time of the frame sent on the press is the base for the 16 ms interval.
    const auto first = host().submittedAt.back();
    const std::size_t sent = host().frames.size();

    advance(milliseconds(5));
    page_->handlePointerMove(mouseAt(110, 105));
    settle();
    EXPECT_EQ(host().frames.size(), sent) << "5 ms after a submit the sample waits";
    // 5 + 10 = 15 ms since the last submit, still one short. The next millisecond reaches 16 and
    // sends the waiting sample.
    advance(milliseconds(10));
    EXPECT_EQ(host().frames.size(), sent);
    advance(milliseconds(1));
    ASSERT_EQ(host().frames.size(), sent + 1);
    EXPECT_EQ(host().submittedAt.back() - first, milliseconds(16)) << "sent 11 ms later";
    const StrokeItem* stroke = host().frames.back().currentItem->asStroke();
    ASSERT_NE(stroke, nullptr);
    // The frame sent late holds both the press and the move: waiting delays a sample but does not
    // drop it.
    EXPECT_EQ(stroke->samples().size(), 2U);

    // Two builds of an unchanged board send nothing more.
    page_->selectColor(0xFF00FF00);
    settle();
    page_->selectThickness(9);
    settle();
    advance(milliseconds(100));
    EXPECT_EQ(host().frames.size(), sent + 1);
}

TEST_F(BoardShellPageNativeInkTest, AHiddenLayerGetsTheCommitTwiceMoreThenItIsDropped) {
    // Scripted answers are given before the default one, so the layer reports itself as not
    // visible several times in a row.
    for (int i = 0; i < 3; ++i) {
        host().script.push_back(FakeNativeInkHost::notVisible());
    }
    drag({{100, 100}, {200, 140}});
    const auto released = executor_.now();
    const std::size_t before = host().frames.size();
    // Leaves time for a further attempt after the third, so the count of three proves that the
    // page gives up.
    advance(milliseconds(1000));

    ASSERT_EQ(host().frames.size(), before + 3);
    for (std::size_t i = 0; i < 3; ++i) {
        // Attempts are evenly spaced from the release: 120, 240 and 360 ms.
        EXPECT_EQ(host().submittedAt[before + i] - released, milliseconds(120) * (i + 1));
    }
    EXPECT_FALSE(page_->nativeInkCommitState().commitPreview());
    EXPECT_TRUE(page_->nativeInkPaintingActive()) << "a kept frame does not end native painting";
    const std::vector<DiagnosticEvent> events = submitEvents();
    ASSERT_GE(events.size(), 3U);
    EXPECT_EQ(events.back().severity(), DiagnosticSeverity::warning);
    EXPECT_EQ(events.back().properties().at("reasonCode"), "native_not_visible");
}

TEST_F(BoardShellPageNativeInkTest, ARefusedStrokeFallsBackAndEmptiesTheLayer) {
    NativeInkSubmitResult refused = FakeNativeInkHost::refused("unsupported_commands");
    // Fills in the fields that the logged event reports, so that the comparison below covers each
    // of them with a value of its own.
    refused.submitted = true;
    refused.commandCount = 4;
    refused.reasonMessage = "cannot draw";
    refused.diagnostics.emplace("lastUnsupportedCommandCount", 1);
    host().script.push_back(refused);

    page_->handlePointerDown(mouseAt(100, 100));
    settle();
    EXPECT_FALSE(page_->nativeInkPaintingActive());
    // The layer may still show earlier ink, so falling back also clears it; otherwise it would
    // remain under what the surface now paints.
    EXPECT_EQ(host().clears, 1);
    EXPECT_EQ(surface().currentItem(), page_->draftItem());
    EXPECT_EQ(surface().session(), page_->session());

    const DiagnosticEvent event = submitEvents().back();
    EXPECT_EQ(event.category(), DiagnosticCategory::overlayCompositor);
    EXPECT_EQ(event.severity(), DiagnosticSeverity::warning);
    // Compared as text, so the order of the properties counts too: the host's own diagnostics come
    // after the fixed fields and before the reason.
    EXPECT_EQ(DiagnosticValue(event.properties()).dump(),
              R"({"submitted":true,"nativePainting":false,"commandCount":4,"preview":true,)"
              R"("cursorHaloRequested":false,"cursorHaloDrawn":false,"cursorHaloOnlyFrame":false,)"
              R"("lastUnsupportedCommandCount":1,"reasonCode":"unsupported_commands",)"
              R"("reasonMessage":"cannot draw"})");
    // The first submission, the empty board at start, was painted and is logged as info; only the
    // refusal raises the severity.
    EXPECT_EQ(submitEvents().front().severity(), DiagnosticSeverity::info);
}

TEST_F(BoardShellPageNativeInkTest, ClearingTheBoardEmptiesTheLayerAndSendsTheEmptyBoard) {
    drawAndSettle({{100, 100}, {200, 140}});
    const std::size_t sent = host().frames.size();
    page_->clearBoard();
    settle();
    // Clearing does two things: it empties the layer once and sends one frame with no items, whose
    // answer keeps native painting active.
    EXPECT_EQ(host().clears, 1);
    ASSERT_EQ(host().frames.size(), sent + 1);
    EXPECT_TRUE(host().frames.back().session->items().empty());
    EXPECT_TRUE(page_->nativeInkPaintingActive()) << "the host painted the empty board";
}

TEST_F(BoardShellPageNativeInkTest, AnswersAfterThePageIsGoneChangeNothing) {
    // Answers take 30 ms while the page is destroyed after 5 ms, so one is still on its way when
    // its receiver goes.
    host().answerDelay = milliseconds(30);
    page_->handlePointerDown(mouseAt(100, 100));
    page_->handlePointerMove(mouseAt(150, 100));
    settle();
    advance(milliseconds(5));
    page_.reset();
    // Counted after the page is gone, so events logged during its destruction do not matter, only
    // those from late answers.
    const std::size_t events = fake_.events().size();
    advance(milliseconds(500));
    EXPECT_EQ(fake_.events().size(), events);
}

// A refusal that is not about the commands or the layer's visibility makes the page stop hiding
// ink from the surface before the host confirms; the stored frame is then no longer taken as
// paintable and must be tested again before it is sent, until the board is refreshed.
TEST_F(BoardShellPageNativeInkTest, ARefusalOfTheLayerItselfStopsOptimisticHidingUntilARefresh) {
    struct Case {
        const char* reasonCode;
        bool suppressionDisabled;
    };
    for (const Case c : {Case{"compositor_lost", true}, Case{"unsupported_commands", false}}) {
        SCOPED_TRACE(c.reasonCode);
        // Serves as the refresh as well: in the second round the checks below prove that clearing
        // the board undid what the first refusal had switched off.
        page_->clearBoard();
        settle();
        ASSERT_TRUE(page_->nativeInkPaintingActive());
        EXPECT_TRUE(page_->nativeInkFramePaintable());
        EXPECT_FALSE(page_->nativeInkNeedsPreflight());
        EXPECT_FALSE(page_->nativeInkOptimisticSuppressionDisabled());

        // Only one answer is scripted. Later frames get the default answer again, so what stays
        // off afterwards is due to the page and not to the host.
        host().script.push_back(FakeNativeInkHost::refused(c.reasonCode));
        page_->handlePointerDown(mouseAt(100, 100));
        settle();
        EXPECT_FALSE(page_->nativeInkPaintingActive());
        EXPECT_EQ(page_->nativeInkOptimisticSuppressionDisabled(), c.suppressionDisabled);
        page_->handlePointerMove(mouseAt(150, 120));
        page_->handlePointerUp(mouseAt(150, 120));
        settle();
        // Passes the re-sync delay, the point at which the committed stroke could return to the
        // layer.
        advance(milliseconds(500));
        EXPECT_EQ(page_->nativeInkFramePaintable(), !c.suppressionDisabled);
        EXPECT_EQ(page_->nativeInkNeedsPreflight(), c.suppressionDisabled);
        // Without the hiding the surface paints until the board is refreshed; a refusal of the
        // commands alone lets the committed stroke go to the layer at the re-sync.
        EXPECT_EQ(page_->nativeInkPaintingActive(), !c.suppressionDisabled);
        EXPECT_EQ(surface().nativeInkPaintingSuppressed(), !c.suppressionDisabled);
    }
    page_->clearBoard();
    settle();
    EXPECT_TRUE(page_->nativeInkFramePaintable());
    EXPECT_FALSE(page_->nativeInkNeedsPreflight());
    EXPECT_FALSE(page_->nativeInkOptimisticSuppressionDisabled());
}

}  // namespace
}  // namespace corvane
