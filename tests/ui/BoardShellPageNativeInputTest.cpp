/*
 * Feeds pen and mouse samples from the host into the page and checks which of them extend the
 * stroke being drawn. A stroke begins with a pointer press on the page; host samples are added to
 * that draft as long as position, time, tool and board state allow it, and the page counts the
 * accepted ones. Tests tell acceptance from refusal by the number of samples in the draft or by
 * those counts. The clock stands still unless a test advances it, so a press and a following
 * sample share one timestamp by default.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ui/BoardShellPageFixture.h"

namespace corvane {
namespace {

using testing_support::BoardShellPageFixture;

// Every ordered comparison with a NaN is false, so a range check that only looks for values
// outside the limits would let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

class BoardShellPageNativeInputTest : public BoardShellPageFixture {
  protected:
    void SetUp() override { startPage(); }

    // A host sample at (x, y), `age` before the page's clock, from a pen with pressure and tilt.
    InkInputSample hostSample(double x, double y, std::chrono::microseconds age = {}) const {
        // With the default age of zero the sample carries the page's current time, which counts as
        // not older than a press made at the same moment.
        return InkInputSample(0, x, y, now() - age, 0.5, true, InputDeviceKind::pen, 0.1, 0.2);
    }
    void send(const InkInputSample& sample) {
        fake_.inkSamples.add(sample);
        settle();
    }
    // Gives 0 both without a draft and for a draft that is not a stroke, so it can be called in
    // any state.
    std::size_t draftSamples() const {
        const BoardItemPtr& item = page_->draftItem();
        return item && item->asStroke() ? item->asStroke()->samples().size() : 0;
    }
};

TEST_F(BoardShellPageNativeInputTest, SamplesOnlyExtendAStrokeStartedByThePage) {
    send(hostSample(300, 300));
    EXPECT_FALSE(page_->draftItem()) << "a host sample never starts a stroke";

    page_->handlePointerDown(mouseAt(100, 100));
    advance(std::chrono::milliseconds(5));
    send(hostSample(110, 104));
    // A mouse sample with the pressure flag off and no tilt, so only the total rises and the
    // pressure and tilt counts stay at one.
    send(InkInputSample(0, 120, 108, now(), 1.0, false, InputDeviceKind::mouse));
    // One sample from the press plus two from the host. The counts checked next are 2, because
    // they leave out the page's own sample.
    ASSERT_EQ(draftSamples(), 3U);
    EXPECT_DOUBLE_EQ(page_->draftItem()->asStroke()->samples().back().x(), 120);
    EXPECT_EQ(
        page_->nativeInputSampleCounts(),
        (NativeInputSampleCounts{
            .samples = 2, .pressureAvailable = 1, .tiltAvailable = 1, .azimuthAvailable = 0}));

    const std::vector<DiagnosticEvent> events = fake_.events();
    // Searches from the end, since each accepted sample is logged with running totals; the newest
    // event has the count of 2 and the device of the last sample.
    const auto accepted = std::find_if(events.rbegin(), events.rend(), [](const auto& event) {
        return event.name() == "native_input.sample_accepted";
    });
    ASSERT_NE(accepted, events.rend());
    EXPECT_EQ(accepted->category(), DiagnosticCategory::nativeInput);
    EXPECT_EQ(accepted->severity(), DiagnosticSeverity::debug);
    EXPECT_EQ(DiagnosticValue(accepted->properties()).dump(),
              R"({"sampleCount":2,"pressureAvailableCount":1,"tiltAvailableCount":1,)"
              R"("azimuthAvailableCount":0,"deviceKind":"mouse"})");

    page_->handlePointerUp(mouseAt(120, 108));
    settle();
    send(hostSample(200, 200));
    EXPECT_FALSE(page_->draftItem());
    ASSERT_EQ(session().items().size(), 1U);
    EXPECT_EQ(session().items().front()->asStroke()->samples().size(), 3U)
        << "a sample after the pointer-up reaches neither the draft nor the committed stroke";
}

TEST_F(BoardShellPageNativeInputTest, AcceptanceFollowsThePositionAndTimeRules) {
    const std::vector<OverlayInteractiveRegion> regions = page_->currentInteractiveRegions();
    ASSERT_FALSE(regions.empty()) << "the toolbar reports its region";
    // The toolbar's edges come from the page itself, so the cases hold for whatever size and place
    // it has.
    const OverlayInteractiveRegion toolbar = regions.front();

    struct Case {
        const char* what;
        double x;
        double y;
        std::chrono::microseconds age;
        bool accepted;
    };
    // Each case is judged against a press at (100, 100) made at the same clock time. Edges count
    // as inside for both areas: a sample exactly on the viewport's border is accepted, one exactly
    // on the toolbar's border is refused. A sample is a duplicate only if both coordinates match,
    // so (100, 101) passes.
    const std::vector<Case> cases = {
        {"inside", 400, 400, {}, true},
        {"same position as the last sample", 100, 100, {}, false},
        {"older than the last sample", 400, 420, std::chrono::milliseconds(1), false},
        {"same time, same x, other y", 100, 101, {}, true},
        {"on the viewport's bottom-right corner", 1280, 720, {}, true},
        {"on the viewport's top-left corner", 0, 0, {}, true},
        {"just outside the viewport", 1280.5, 300, {}, false},
        {"above the viewport", 300, -0.5, {}, false},
        {"x not a number", kNaN, 300, {}, false},
        {"y infinite", 300, kInfinity, {}, false},
        {"on the toolbar's top-left edge", toolbar.left, toolbar.top, {}, false},
        {"on the toolbar's bottom-right edge", toolbar.right, toolbar.bottom, {}, false},
        {"just below the toolbar", toolbar.left, toolbar.bottom + 1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page_->handlePointerDown(mouseAt(100, 100));
        settle();
        send(hostSample(c.x, c.y, c.age));
        // The press alone makes one sample, so 2 means accepted and 1 means refused.
        EXPECT_EQ(draftSamples(), c.accepted ? 2U : 1U);
        // Cancelling drops the draft, so the next case starts again from a single sample.
        page_->handlePointerCancel(mouseAt(100, 100));
        settle();
    }
}

TEST_F(BoardShellPageNativeInputTest, NoSampleIsTakenWhereThePageDrawsNoStroke) {
    struct Case {
        const char* what;
        std::function<void(BoardShellPage&)> arrange;
        // Defaults to the mouse, so only the last case, which keeps the pen, differs by pointer.
        std::int64_t pointerId = BoardPointerEvent::kMousePointer;
    };
    const std::vector<Case> cases = {
        {"line", [](BoardShellPage& page) { page.selectTool(ToolKind::line); }},
        {"rectangle", [](BoardShellPage& page) { page.selectTool(ToolKind::rectangle); }},
        {"ellipse", [](BoardShellPage& page) { page.selectTool(ToolKind::ellipse); }},
        {"eraser", [](BoardShellPage& page) { page.selectTool(ToolKind::eraser); }},
        {"marker", [](BoardShellPage& page) { page.selectTool(ToolKind::numberedMarker); }},
        {"reserved pointer", [](BoardShellPage&) {}, BoardShellPage::kReservedPointerId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page_->selectTool(ToolKind::pen);
        c.arrange(*page_);
        BoardPointerEvent down = mouseAt(100, 100);
        down.pointerId = c.pointerId;
        page_->handlePointerDown(down);
        settle();
        // Kept as it is, whether there is a draft or not: the check is that the sample changes
        // nothing, not that a draft exists.
        const BoardItemPtr before = page_->draftItem();
        send(hostSample(300, 300));
        EXPECT_EQ(page_->draftItem(), before) << "the draft is untouched";
        // Cancels with the same event that pressed, so the pointer id matches in the reserved
        // pointer case too.
        page_->handlePointerCancel(down);
        settle();
    }
    // Checked once after the loop, because the count adds up over all the cases.
    EXPECT_EQ(page_->nativeInputSampleCounts().samples, 0);
}

TEST_F(BoardShellPageNativeInputTest, PointerModeAndAHiddenBoardTakeNoSamples) {
    page_->handlePointerDown(mouseAt(100, 100));
    settle();
    // The switch comes after a press, so the test covers a stroke interrupted by pointer mode and
    // not just an idle page.
    page_->togglePointerMode();
    settle();
    ASSERT_EQ(session().interactionMode(), InteractionMode::pointer);
    send(hostSample(300, 300));
    EXPECT_EQ(page_->nativeInputSampleCounts().samples, 0);

    page_->togglePointerMode();
    settle();
    // A second press after returning to drawing, so the hidden board is likewise tested with a
    // stroke already begun.
    page_->handlePointerDown(mouseAt(100, 100));
    page_->handleHotkeyEvent(
        {.action = AppHotkeyAction::boardToggle, .phase = AppHotkeyPhase::down});
    settle();
    ASSERT_EQ(session().visibility(), BoardVisibility::hidden);
    send(hostSample(300, 300));
    EXPECT_EQ(page_->nativeInputSampleCounts().samples, 0);
}

}  // namespace
}  // namespace corvane
