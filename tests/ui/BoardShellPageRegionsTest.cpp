/*
 * Checks which rectangles of the board the page reports to the host as interactive, and when it
 * reports them. The page runs against a fake host that records each list in sentRegions and can be
 * scripted to refuse one, so most tests change something, call settle() and compare the last list
 * or the number of lists sent. Others cover what goes along with those regions: the toolbar's
 * position and dragging, the docked panels, and the rescaling of items when the pixel ratio
 * changes.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <QWidget>

#include "ui/BoardShellPageFixture.h"

namespace corvane {
namespace {

using testing_support::BoardShellPageFixture;
using Answer = testing_support::ScriptedHostCall::Answer;
using Regions = std::vector<OverlayInteractiveRegion>;

class BoardShellPageRegionsTest : public BoardShellPageFixture {
  protected:
    void SetUp() override { startPage(); }

    // Looks a widget up by its Qt object name, at any depth below the page. The result is null
    // when there is no such child, so a caller that uses it directly relies on the widget having
    // been built.
    QWidget* find(const char* key) const {
        return page_->findChild<QWidget*>(QString::fromLatin1(key));
    }
};

TEST_F(BoardShellPageRegionsTest, StartUpMovesTheOverlayThenShowsItWithTheToolbarRegion) {
    EXPECT_EQ(fake_.movedTo, std::vector<std::string>{"1"});
    ASSERT_FALSE(fake_.hostCalls.empty());
    EXPECT_EQ(fake_.hostCalls.front(), "show") << "shown once the display is chosen";
    ASSERT_FALSE(fake_.sentRegions.empty());
    // The toolbar at the top centre of 1280 by 720: (271, 12) to (1009, 116).
    EXPECT_EQ(fake_.sentRegions.back(), (Regions{{271, 12, 1009, 116}}));
    // The toolbar is 738 wide and 104 high, so its left edge is (1280 - 738) / 2 = 271, and the
    // region ends at 271 + 738 = 1009 and 12 + 104 = 116.
    EXPECT_EQ(page_->toolbarPosition(), QPointF(271, 12));

    // Rebuilds with nothing new send nothing.
    const auto sent = fake_.sentRegions.size();
    page_->selectColor(0xFF5B8CFF);
    settle();
    EXPECT_EQ(fake_.sentRegions.size(), sent);
}

TEST_F(BoardShellPageRegionsTest, AHiddenBoardPublishesTheEmptyListOnce) {
    page_->handleHotkeyEvent(
        {.action = AppHotkeyAction::boardToggle, .phase = AppHotkeyPhase::down});
    settle();
    ASSERT_FALSE(fake_.sentRegions.empty());
    EXPECT_TRUE(fake_.sentRegions.back().empty());
    const auto sent = fake_.sentRegions.size();
    // Both changes are made while the board is hidden; the list stays empty, so it must not be
    // sent a second time.
    page_->selectTool(ToolKind::laser);
    page_->selectColor(0xFF5B8CFF);
    settle();
    EXPECT_EQ(fake_.sentRegions.size(), sent);
    // Nothing but the hidden layer is shown.
    EXPECT_TRUE(find("board-hidden-layer")->isVisible());
    // These widgets still exist while the board is hidden, which is why the result of find is used
    // without a null check.
    for (const char* key : {"board-input-layer", "board-toolbar", "board-drawing-cursor",
                            "presentation-effects-overlay", "recording-hud"}) {
        EXPECT_FALSE(find(key)->isVisible()) << key;
    }
}

TEST_F(BoardShellPageRegionsTest, ADockedPanelPublishesOnceMeasured) {
    const auto sent = fake_.sentRegions.size();
    page_->toggleSettingsPanel();
    settle();
    ASSERT_GT(fake_.sentRegions.size(), sent);
    // Goes through every list sent since the toggle, not just the last one, so an early list
    // holding only the toolbar would fail here. The old count serves as the index of the first new
    // list.
    for (auto it = fake_.sentRegions.begin() + static_cast<std::ptrdiff_t>(sent);
         it != fake_.sentRegions.end(); ++it) {
        EXPECT_EQ(it->size(), 2U) << "never without the panel's own region";
    }
    // The panel's region comes after the toolbar's in the list. The toolbar ends at 116, which
    // puts the panel's top at 116 + 8 = 124.
    const OverlayInteractiveRegion panel = fake_.sentRegions.back().back();
    EXPECT_DOUBLE_EQ(panel.left, 271);
    EXPECT_DOUBLE_EQ(panel.top, 124) << "8 below the toolbar";
    EXPECT_DOUBLE_EQ(panel.right - panel.left, 280);
}

TEST_F(BoardShellPageRegionsTest, ARefusedPanelIsRolledBackAndTheBoardSuspended) {
    // One refusal is scripted, meant for the list that includes the panel.
    fake_.regions.script({Answer::no});
    page_->toggleDisplayPanel();
    settle();
    // No panel was open before the toggle, so rolling back means no panel at all.
    EXPECT_FALSE(page_->dockedPanel().has_value()) << "back to the panel the host confirmed";
    EXPECT_EQ(session().availability(), AvailabilityState::suspended);
    const auto names = fake_.eventNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "native.failure"), names.end());
    // The list without the panel is published again after the rollback.
    EXPECT_EQ(fake_.sentRegions.back(), (Regions{{271, 12, 1009, 116}}));
}

TEST_F(BoardShellPageRegionsTest, ARefusedListIsResentOnlyOnARetry) {
    fake_.regions.script({Answer::no});
    page_->activatePopupMenuCapture();
    settle();
    const Regions refused = fake_.sentRegions.back();
    ASSERT_EQ(refused.size(), 2U) << "the toolbar and the whole viewport for the opening menu";
    const auto sent = fake_.sentRegions.size();
    page_->selectColor(0xFF5B8CFF);  // a plain rebuild
    settle();
    EXPECT_EQ(fake_.sentRegions.size(), sent);
    // Passing through 721 makes sure the size really changes, and returning to 720 makes the
    // viewport's rectangle equal to the one refused before, which the last comparison needs.
    page_->resize(1280, 720);
    page_->resize(1280, 721);  // a change of window metrics retries
    page_->resize(1280, 720);
    settle();
    EXPECT_GT(fake_.sentRegions.size(), sent);
    EXPECT_EQ(fake_.sentRegions.back(), refused);
}

TEST_F(BoardShellPageRegionsTest, DraggingTheToolbarKeepsItInsideTheMargins) {
    // The toolbar stands at (271, 12), so the grab point lies (9, 38) inside it. Later moves
    // subtract that offset from the pointer position.
    page_->startToolbarDrag(QPointF(280, 50));
    settle();
    ASSERT_FALSE(fake_.sentRegions.empty());
    EXPECT_EQ(fake_.sentRegions.back().back(), (OverlayInteractiveRegion{0, 0, 1280, 720}))
        << "the whole viewport while dragging";
    page_->dragToolbarTo(QPointF(5000, 5000));
    settle();
    // The pointer is far outside, so the position is held at 12 from the right and bottom edges:
    // (530, 604).
    EXPECT_EQ(page_->toolbarPosition(), QPointF(1280 - 738 - 12, 720 - 104 - 12));
    // A second press while dragging does not move the grab point.
    page_->startToolbarDrag(QPointF(10, 10));
    page_->dragToolbarTo(QPointF(290, 60));
    settle();
    // Still the first grab offset: 290 - 9 = 281 and 60 - 38 = 22.
    EXPECT_EQ(page_->toolbarPosition(), QPointF(281, 22));
    page_->endToolbarDrag();
    settle();
    EXPECT_EQ(fake_.sentRegions.back(), (Regions{{281, 22, 1019, 126}}));
}

TEST_F(BoardShellPageRegionsTest, HidingTheMenuEndsAToolbarDrag) {
    EXPECT_FALSE(page_->toolbarDragging());
    page_->startToolbarDrag(QPointF(280, 50));
    settle();
    EXPECT_TRUE(page_->toolbarDragging());
    const QPointF placed = page_->toolbarPosition();

    page_->toggleMenuVisibility();
    settle();
    EXPECT_FALSE(page_->toolbarDragging());
    // Counts only the rectangle of the whole viewport; the test leaves open what else is listed.
    const std::vector<OverlayInteractiveRegion> regions = page_->currentInteractiveRegions();
    EXPECT_EQ(std::count(regions.begin(), regions.end(), OverlayInteractiveRegion{0, 0, 1280, 720}),
              0)
        << "the viewport no longer takes every click";
    page_->dragToolbarTo(QPointF(600, 400));
    EXPECT_EQ(page_->toolbarPosition(), placed) << "moves after the drag ended change nothing";
}

TEST_F(BoardShellPageRegionsTest, AnotherPixelRatioRescalesTheBoard) {
    double ratio = 2.0;
    // The lambda reads the local variable by reference, so assigning to ratio later changes what
    // the page gets at its next reading. The resize below is what makes it read.
    page_->setDevicePixelRatioSource([&ratio] { return ratio; });
    page_->resize(1280, 721);  // a change of window metrics
    settle();
    drag({{100, 100}, {200, 150}});
    page_->handlePointerDown(mouseAt(300, 300));  // a gesture in progress is dropped
    ratio = 1.0;
    page_->resize(1280, 720);
    settle();
    EXPECT_FALSE(page_->draftItem());
    ASSERT_EQ(session().items().size(), 1U);
    const StrokeItem* stroke = session().items().front()->asStroke();
    // Coordinates are multiplied by old ratio over new ratio: the last point (200, 150) becomes
    // (400, 300).
    EXPECT_DOUBLE_EQ(stroke->samples().back().x(), 400) << "2.0 to 1.0 doubles the coordinates";
    EXPECT_DOUBLE_EQ(stroke->samples().back().y(), 300);
    EXPECT_EQ(fake_.sentRatios.back(), 1.0);
}

TEST_F(BoardShellPageRegionsTest, TheToolbarGoesWithTheMenu) {
    page_->toggleSettingsPanel();
    settle();
    EXPECT_TRUE(find("settings-panel")->isVisible());
    page_->toggleMenuVisibility();
    settle();
    EXPECT_FALSE(find("board-toolbar")->isVisible());
    // The panel may be gone or merely hidden; either one is accepted.
    QWidget* panel = find("settings-panel");
    EXPECT_TRUE(panel == nullptr || !panel->isVisible());
    EXPECT_TRUE(fake_.sentRegions.back().empty());
}

}  // namespace
}  // namespace corvane
