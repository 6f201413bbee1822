/*
 * Checks which display the page moves its overlay to and how it copes with reloads, refusals and
 * unusable lists. The fake host supplies the displays and records each accepted or requested move,
 * and a test can hold or refuse the answers. The page loads the list when it starts, when a
 * topology change is signalled, and again before pointer mode if the earlier load failed. What the
 * host answers then decides the selected display and the availability of the session.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QTest>

#include "ui/BoardDisplayPanel.h"
#include "ui/BoardShellPageFixture.h"
#include "ui/FloatingLayout.h"

namespace corvane {
namespace {

using testing_support::BoardShellPageFixture;
using testing_support::ScriptedHostCall;

// Makes a display of 1280 by 720 at scale 1 whose visible bounds equal its full bounds. Two of
// them at x 0 and x 1280 stand side by side.
OverlayDisplayInfo display(const std::string& id, double x, bool primary) {
    return {.id = id,
            .bounds = {x, 0, 1280, 720},
            .visibleBounds = {x, 0, 1280, 720},
            .scaleFactor = 1.0,
            .primary = primary};
}

// There is no SetUp that starts the page, because the displays and the saved preference have to be
// in the fake before the page first loads them.
class BoardShellPageDisplaysTest : public BoardShellPageFixture {
  protected:
    // Changes only what the fake will report. A page that is already running learns of it at its
    // next load of the list.
    void useDisplays(std::vector<OverlayDisplayInfo> displays) {
        fake_.displays = std::move(displays);
    }
    void preferDisplay(std::optional<std::string> id) {
        fake_.bootstrap->initialSettings.settings =
            fake_.bootstrap->initialSettings.settings.copyWith({.preferredDisplayId = id});
    }
    // Counts the failures recorded with exactly this operation and code. The name is compared
    // first, so the two properties are looked up only on native.failure events.
    int failuresOf(const std::string& operation, const std::string& code) const {
        int count = 0;
        for (const DiagnosticEvent& event : fake_.events()) {
            if (event.name() == "native.failure" &&
                event.properties().at("operation") == DiagnosticValue(operation) &&
                event.properties().at("code") == DiagnosticValue(code)) {
                ++count;
            }
        }
        return count;
    }
    // Looks the panel up by its object name and gives null while the page has no such child, so
    // tests assert on it before using it.
    BoardDisplayPanel* displayPanel() const {
        return page_->findChild<BoardDisplayPanel*>(QStringLiteral("display-panel"));
    }
};

TEST_F(BoardShellPageDisplaysTest, ThePreferredDisplayIsChosenInOrder) {
    struct Case {
        const char* name;
        std::vector<OverlayDisplayInfo> displays;
        std::optional<std::string> preferred;
        std::string chosen;
    };
    const std::vector<Case> cases = {
        {"the saved preference", {display("A", 0, true), display("B", 1280, false)}, "B", "B"},
        {"a preference no longer there: the primary",
         {display("A", 0, false), display("B", 1280, true)},
         "C",
         "B"},
        {"no primary: the first", {display("A", 0, false), display("B", 1280, false)}, {}, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old page goes before the fake is changed, so the moves recorded from here on belong
        // to the new page alone.
        page_.reset();
        fake_.movedTo.clear();
        useDisplays(c.displays);
        preferDisplay(c.preferred);
        startPage();
        // The whole list is compared, so a start has to move the overlay exactly once.
        EXPECT_EQ(fake_.movedTo, std::vector<std::string>{c.chosen});
        EXPECT_EQ(page_->selectedDisplayId(), c.chosen);
    }
}

TEST_F(BoardShellPageDisplaysTest, AfterASelectionATopologyChangeKeepsTheSelectedDisplay) {
    useDisplays({display("A", 0, true), display("B", 1280, false)});
    preferDisplay("B");
    startPage();
    page_->selectDisplay(display("A", 0, true));
    settle();
    EXPECT_EQ(page_->selectedDisplayId(), "A");
    // The signal makes the page load the list again. B is still the saved preference at this
    // point, so a reload that went by the settings would move back to it.
    fake_.topologyChanges.add(Signal{});
    settle();
    EXPECT_EQ(fake_.movedTo.back(), "A") << "the saved preference counts only until a selection";
}

TEST_F(BoardShellPageDisplaysTest, ASelectionOvertakesAReloadWaitingForTheHost) {
    useDisplays({display("A", 0, true), display("B", 1280, false)});
    startPage();
    // From here on moves wait for the test to answer them, which keeps the reload open while the
    // selection arrives.
    fake_.displayMove.holdAll(true);
    fake_.topologyChanges.add(Signal{});
    settle();
    page_->selectDisplay(display("B", 1280, false));
    settle();
    // The reload asked first and the selection second, and the answers below are released in that
    // order.
    ASSERT_EQ(fake_.displayMove.heldCount(), 2U);
    fake_.displayMove.release(true);  // the reload's move to A
    settle();
    EXPECT_EQ(page_->selectedDisplayId(), "A") << "the reload's answer is dropped";
    // This answers the selection's own move, and only now does the selected display change.
    fake_.displayMove.release(true);
    settle();
    EXPECT_EQ(page_->selectedDisplayId(), "B");
}

TEST_F(BoardShellPageDisplaysTest, RepeatedIdsAreRecordedAndReloadedBeforePointerMode) {
    // Two displays share the id A, so the id could not tell them apart and the whole list is
    // rejected.
    useDisplays({display("A", 0, true), display("A", 1280, false)});
    startPage();
    EXPECT_EQ(failuresOf("getDisplays", "invalidTopology"), 1);
    EXPECT_TRUE(fake_.movedTo.empty());
    EXPECT_TRUE(page_->loadedDisplays().empty());

    // The list is repaired without a topology signal, so the reload can come only from the switch
    // to pointer mode.
    useDisplays({display("A", 0, true)});
    page_->togglePointerMode();
    settle();
    EXPECT_EQ(fake_.movedTo, std::vector<std::string>{"A"}) << "reloaded first";
    EXPECT_EQ(page_->loadedDisplays().size(), 1U);
}

TEST_F(BoardShellPageDisplaysTest, TheDisplayPanelListsTheDisplaysAndATapMovesTheOverlay) {
    useDisplays({display("A", 0, true), display("B", 1280, false)});
    startPage();
    page_->selectThickness(8);
    // The toolbar is moved away from its starting place so that its return after the selection can
    // be seen.
    page_->dragToolbarTo(QPointF(40, 500));
    page_->toggleDisplayPanel();
    settle();
    BoardDisplayPanel* panel = displayPanel();
    ASSERT_NE(panel, nullptr);
    auto* first = panel->findChild<DisplayOption*>(QStringLiteral("display-option-A"));
    auto* second = panel->findChild<DisplayOption*>(QStringLiteral("display-option-B"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Titles count the displays from 1 in list order and do not show the ids, which appear in the
    // object names only.
    EXPECT_EQ(first->title(), QStringLiteral("Display 1"));
    EXPECT_EQ(second->title(), QStringLiteral("Display 2"));
    EXPECT_EQ(first->subtitle(), QStringLiteral("1280 x 720 primary"));
    EXPECT_TRUE(first->selected());
    EXPECT_FALSE(second->selected());

    QTest::mouseClick(second, Qt::LeftButton);
    settle();
    EXPECT_EQ(fake_.movedTo.back(), "B");
    EXPECT_EQ(page_->selectedDisplayId(), "B");
    EXPECT_FALSE(page_->dockedPanel()) << "a selection closes the panel";
    // Moving to another display puts the toolbar back at the initial position for that size, and
    // the dragged position is given up.
    EXPECT_EQ(page_->toolbarPosition(), FloatingLayout::initialToolbarPosition(QSizeF(1280, 720)));
}

TEST_F(BoardShellPageDisplaysTest, AWindowWithNoPixelsYetLeavesTheToolbarToTheFirstRealSize) {
    // No monitor at start: the window has no pixels, and the list of displays is not usable.
    useDisplays({});
    // The page is built by hand because startPage() would give it 1280 by 720 before showing it.
    page_ = std::make_unique<BoardShellPage>(fake_.bootstrap, executor_, [this] { return now(); });
    page_->resize(0, 0);
    page_->show();
    settle();
    // A monitor comes: the window takes its size.
    useDisplays({display("A", 0, true)});
    // No topology change is signalled, so the resize alone has to place the toolbar. A position
    // worked out earlier for a size of 0 by 0 must not survive it.
    page_->resize(1280, 720);
    settle();
    EXPECT_EQ(page_->toolbarPosition(), FloatingLayout::initialToolbarPosition(QSizeF(1280, 720)));
}

TEST_F(BoardShellPageDisplaysTest, ARefusedMoveSuspendsTheBoardAndKeepsTheSelection) {
    useDisplays({display("A", 0, true), display("B", 1280, false)});
    startPage();
    // The refusals are scripted after the start, so the first move to A has already gone through
    // and both land on the selections of B.
    fake_.displayMove.script({ScriptedHostCall::Answer::no, ScriptedHostCall::Answer::no});
    for (int i = 0; i < 2; ++i) {
        page_->selectDisplay(display("B", 1280, false));
        settle();
    }
    // Each refused attempt is recorded, so trying the same display again is a fresh request to the
    // host.
    EXPECT_EQ(failuresOf("setOverlayBounds", "rejected"), 2);
    EXPECT_EQ(session().availability(), AvailabilityState::suspended);
    EXPECT_EQ(page_->selectedDisplayId(), "A");
}

TEST_F(BoardShellPageDisplaysTest, WithoutALoadedListThePanelSaysSo) {
    useDisplays({});
    startPage();
    page_->toggleDisplayPanel();
    settle();
    ASSERT_NE(displayPanel(), nullptr);
    const auto* empty = displayPanel()->findChild<QLabel*>(QStringLiteral("display-panel-empty"));
    ASSERT_NE(empty, nullptr);
    // An empty list still opens the panel, with a label in place of the options.
    EXPECT_EQ(empty->text(), QStringLiteral("No displays"));
}

}  // namespace
}  // namespace corvane
