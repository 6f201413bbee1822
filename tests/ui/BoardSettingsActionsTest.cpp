/*
 * Checks the state behind the settings panel: status texts, the shortcut draft and the drawing
 * defaults waiting to be saved. The actions are built over a fake host whose start-up result a
 * test can edit first, and they ask the page for the current tool and width through a callback.
 * Saves are answered through the manual executor, so a test can let the page go before an answer
 * arrives.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "toolkit/async/ManualExecutor.h"
#include "ui/BoardSettingsActions.h"
#include "ui/FakeBootstrap.h"

namespace corvane {
namespace {

using testing_support::FakeBootstrap;

// The settings actions over the fake host, with a page whose drawing state the test sets.
class BoardSettingsActionsTest : public ::testing::Test {
  protected:
    BoardSettingsActionsTest() : fake_(executor_) {
        // With this set, the shortcut status starts out empty unless a test changes the start-up
        // result.
        fake_.bootstrap->initialSettings.hotkeysRegistered = true;
    }

    // Built on first use from the start-up settings as they are at that moment, so changes to them
    // have to come before the first call or after a reset.
    BoardSettingsActions& actions() {
        if (!actions_) {
            actions_ = std::make_unique<BoardSettingsActions>(
                fake_.bootstrap, executor_,
                BoardSettingsActions::Page{.drawingState = [this] { return drawing_; },
                                           .changed = [this] { ++changes_; },
                                           .alive = [this] { return alive_; }});
        }
        return *actions_;
    }

    toolkit::ManualExecutor executor_;
    FakeBootstrap fake_;
    // The width is kept apart from the fields because the tool decides which thickness it belongs
    // to: 5.0 with the pen is a pen thickness.
    BoardSettingsActions::DrawingState drawing_{
        .fields = {.tool = ToolKind::pen, .background = BoardBackgroundMode::transparent},
        .width = 5.0};
    bool alive_ = true;
    int changes_ = 0;
    std::unique_ptr<BoardSettingsActions> actions_;
};

// What the panel says before anything was saved follows how the application started.
TEST_F(BoardSettingsActionsTest, StartUpStatusesFollowTheSettingsTheApplicationStartedWith) {
    struct Case {
        const char* name;
        bool hotkeysRegistered;
        std::optional<SettingsOperationFailure> failure;
        bool permissionRequired;
        // -1 stands for no display chosen by index and gives no status; 1 brings the request to
        // choose a display.
        std::int64_t displayIndex;
        std::optional<std::string> shortcutStatus;
        std::optional<std::string> defaultsStatus;
    };
    const Case cases[] = {
        {"all well", true, std::nullopt, false, -1, std::nullopt, std::nullopt},
        {"permission", true, std::nullopt, true, -1,
         "Input permission is required for global shortcuts.", std::nullopt},
        {"not registered", false, std::nullopt, false, -1,
         "Shortcut registration could not be confirmed. Retry saving.", std::nullopt},
        {"unreadable settings", true, SettingsOperationFailure::loadFailed, false, -1,
         "Settings could not be loaded. Defaults are configured; try saving shortcuts.",
         std::nullopt},
        {"display by index only", true, std::nullopt, false, 1, std::nullopt,
         "Choose a display and save defaults to remember it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsOperationResult& start = fake_.bootstrap->initialSettings;
        start.hotkeysRegistered = c.hotkeysRegistered;
        start.failure = c.failure;
        // Built anew for each row, so a permission demand from an earlier row does not linger.
        start.registration = HotkeySettingsRegistrationResult{
            .failedActions = {}, .permissionRequired = c.permissionRequired};
        start.settings = BoardSettings().copyWith({.displayIndex = c.displayIndex});
        // Discards the previous row's actions, so that the next call builds new ones from the
        // edited settings.
        actions_.reset();
        EXPECT_EQ(actions().state().shortcutStatus, c.shortcutStatus);
        EXPECT_EQ(actions().state().drawingDefaultsStatus, c.defaultsStatus);
        // Confirmation follows the registration flag alone: the rows for permission and unreadable
        // settings show a message and still count as confirmed.
        EXPECT_EQ(actions().state().shortcutsConfirmed, c.hotkeysRegistered);
    }
}

// A width joins the defaults only when it is what changed, and a field once noted stays even
// after the board moved on to a tool with another width field.
TEST_F(BoardSettingsActionsTest, TheDefaultsTakeAWidthOnlyWhenItChanged) {
    // False says that the width is not what changed, so the tool is noted and the pen's 5.0 is
    // not.
    actions().noteDrawingDefaults(false);
    EXPECT_EQ(actions().state().pendingDrawingDefaults.fields().tool, ToolKind::pen);
    EXPECT_FALSE(actions().state().pendingDrawingDefaults.fields().penThickness);

    actions().noteDrawingDefaults(true);
    EXPECT_EQ(actions().state().pendingDrawingDefaults.fields().penThickness, 5.0);

    drawing_ = {.fields = {.tool = ToolKind::highlighter}, .width = 20.0};
    // The tool is replaced, the pen thickness noted earlier stays, and the highlighter's 20.0 is
    // left out because the width did not change.
    actions().noteDrawingDefaults(false);
    const DrawingPreferencesPatch::Fields& pending =
        actions().state().pendingDrawingDefaults.fields();
    EXPECT_EQ(pending.tool, ToolKind::highlighter);
    EXPECT_EQ(pending.penThickness, 5.0);
    EXPECT_FALSE(pending.highlighterThickness);

    // Saving adds the current width without its having been noted as a change.
    actions().saveDrawingDefaults();
    ASSERT_EQ(fake_.savedDrawingDefaults.size(), 1U);
    EXPECT_EQ(fake_.savedDrawingDefaults[0].fields().highlighterThickness, 20.0)
        << "a save takes the current tool's width";
}

// A host that cannot save keeps the draft for another try; an answer after the page went
// changes nothing.
TEST_F(BoardSettingsActionsTest, ASaveTheHostCannotTakeKeepsTheDraftAndALateAnswerIsIgnored) {
    actions().updateShortcutBinding("pen", "Control+9");
    // Taken away once the draft exists, so the save fails with an edit still to lose.
    fake_.bootstrap->saveHotkeys = nullptr;
    actions().saveShortcuts();
    executor_.runUntilIdle();
    EXPECT_FALSE(actions().state().savingShortcuts);
    EXPECT_FALSE(actions().state().shortcutsConfirmed);
    EXPECT_EQ(actions().state().shortcutStatus,
              "Shortcut registration could not be confirmed. Retry saving.");
    // The draft is still what the panel shows, written the Linux way: Control+9 reads Ctrl+9.
    EXPECT_EQ(actions().shownHotkeys().pen().format(HotkeyPlatform::linux), "Ctrl+9");

    actions().saveDrawingDefaults();
    // The fake host holds the save back until answerSettingsSave, which leaves time for the page
    // to go.
    ASSERT_EQ(fake_.heldSettingsSaves.size(), 1U);
    alive_ = false;
    const int changesBefore = changes_;
    fake_.answerSettingsSave(SettingsOperationResult());
    executor_.runUntilIdle();
    // The flag set when the save began stays on, which shows that the late answer did not touch
    // the state.
    EXPECT_TRUE(actions().state().savingDrawingDefaults);
    EXPECT_EQ(changes_, changesBefore);
}

}  // namespace
}  // namespace corvane
