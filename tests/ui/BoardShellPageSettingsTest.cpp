/*
 * Checks the editing and saving of shortcuts and of drawing defaults, from the typed text to the
 * status line shown to the user. Typed bindings become drafts on the page, a save hands them to
 * the fake host, and the test then plays the host by passing a SettingsOperationResult to
 * answerSettingsSave. Until that answer has been delivered by settle(), the save counts as
 * running. The result decides the status text, whether drafts are kept and which shortcuts count
 * as in force.
 */
#include <utility>

#include <gtest/gtest.h>

#include "ui/BoardShellPageFixture.h"

namespace corvane {
namespace {

using testing_support::BoardShellPageFixture;

// A registration in which no action failed; only the permission flag varies. Cases with refused
// actions build their own value.
HotkeySettingsRegistrationResult registration(bool permissionRequired) {
    return {.failedActions = {}, .permissionRequired = permissionRequired};
}

class BoardShellPageSettingsTest : public BoardShellPageFixture {
  protected:
    void SetUp() override {
        // Has to be set before startPage, because the page takes the initial settings when it
        // starts.
        fake_.bootstrap->initialSettings.hotkeysRegistered = true;
        startPage();
    }
    // The answer to a save that went well, with the given hotkeys in force. Tests for failures
    // start from this and change only the fields that matter.
    SettingsOperationResult inForce(const HotkeySettings& hotkeys) const {
        SettingsOperationResult result;
        result.settings = BoardSettings().copyWith({.hotkeys = hotkeys});
        result.hotkeysRegistered = true;
        result.registration = registration(false);
        return result;
    }
};

TEST_F(BoardShellPageSettingsTest, AParseErrorBlocksSavingAndKeepsThePreviousBinding) {
    // Keys without a key code parse, but no host can register them: they are refused while
    // typing, not by the save.
    const std::pair<const char*, HotkeyParseError> cases[] = {
        {"Control+", HotkeyParseError::missingKey},
        {" + ", HotkeyParseError::empty},
        {"Ctrl+A+B", HotkeyParseError::multipleKeys},
        {"hello", HotkeyParseError::invalidKeyCode},
        {"Control+Tab", HotkeyParseError::invalidKeyCode},
        {"Super+F25", HotkeyParseError::invalidKeyCode},
    };
    // One page serves all the rows. A refused text never becomes the shown binding, so the pen
    // keeps its default throughout and no save gets through to the host.
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text);
        page_->updateShortcutBinding("pen", text);
        // The lookup throws when no error is recorded for the pen, which fails the test as well.
        EXPECT_EQ(page_->shortcutParseErrors().at("pen"), error);
        EXPECT_EQ(page_->shownHotkeys().pen(), HotkeySettings().pen());
        EXPECT_FALSE(page_->canSaveShortcuts());
        page_->saveShortcutSettings();
        EXPECT_TRUE(fake_.savedHotkeys.empty());
    }

    // A valid text also clears the error left by the last row, which is what lets the save go
    // ahead.
    page_->updateShortcutBinding("pen", "Control+Shift+P");
    EXPECT_TRUE(page_->canSaveShortcuts());
    page_->saveShortcutSettings();
    ASSERT_EQ(fake_.savedHotkeys.size(), 1U);
    EXPECT_EQ(fake_.savedHotkeys[0].pen().format(HotkeyPlatform::macos), "Control+Shift+P");
}

TEST_F(BoardShellPageSettingsTest, ADuplicateBlocksSavingUntilCorrected) {
    // This is the pen's default binding. The text parses without an error, so saving is blocked
    // here by the clash between two actions alone.
    page_->updateShortcutBinding("highlighter", "Control+1");
    EXPECT_FALSE(page_->canSaveShortcuts());
    page_->saveShortcutSettings();
    EXPECT_TRUE(fake_.savedHotkeys.empty());
    page_->updateShortcutBinding("highlighter", "Control+9");
    page_->saveShortcutSettings();
    EXPECT_EQ(fake_.savedHotkeys.size(), 1U);
}

TEST_F(BoardShellPageSettingsTest, EachSaveResultHasItsStatus) {
    // shape turns a successful answer into the one under test, and draftKept says whether the
    // typed binding must survive it.
    struct Case {
        const char* name;
        std::function<void(SettingsOperationResult&)> shape;
        std::string status;
        bool draftKept;
    };
    const std::vector<Case> cases = {
        {"saved", [](SettingsOperationResult&) {}, "Shortcuts saved.", false},
        {"saved, permission needed",
         [](SettingsOperationResult& r) { r.registration = registration(true); },
         "Shortcuts saved. Input permission is required for global use.", false},
        {"not registered", [](SettingsOperationResult& r) { r.hotkeysRegistered = false; },
         "Shortcut registration could not be confirmed. Retry saving.", true},
        {"refused, restored",
         [](SettingsOperationResult& r) {
             // With no registration result but with a restoration, the status tells only that the
             // old shortcuts are back.
             r.failure = SettingsOperationFailure::registrationFailed;
             r.registration.reset();
             r.restoration = registration(false);
         },
         "Shortcuts were not saved. Previous shortcuts restored.", true},
        {"refused, permission needed",
         [](SettingsOperationResult& r) {
             r.failure = SettingsOperationFailure::registrationFailed;
             // No restoration is set here, so the missing permission is reported in place of the
             // restored shortcuts.
             r.registration = registration(true);
         },
         "Shortcuts were not saved. Input permission is required.", true},
        {"taken by the host, file not written",
         [](SettingsOperationResult& r) {
             // The registration stays successful, as inForce made it; the failure comes from
             // writing the settings. The user sees the same text as after a refusal without named
             // actions.
             r.failure = SettingsOperationFailure::saveFailed;
             r.restoration = registration(false);
         },
         "Shortcuts were not saved. Previous shortcuts restored.", true},
        {"one refused by the host",
         [](SettingsOperationResult& r) {
             r.failure = SettingsOperationFailure::registrationFailed;
             // The refused action is shown with the binding the user typed, not with the default
             // that is back in force.
             r.registration = {.failedActions = {HotkeyAction::selectPen}};
             r.restoration = registration(false);
         },
         "Shortcuts were not saved. Previous shortcuts restored. The shortcut for pen "
         "(Ctrl+Shift+P) could not be registered.",
         true},
        {"two refused by the host, named in the editor's order",
         [](SettingsOperationResult& r) {
             r.failure = SettingsOperationFailure::registrationFailed;
             // The host lists hold annotate first, yet the status names the pen first. Only the
             // pen was edited, so the other action appears with its unedited key.
             r.registration = {
                 .failedActions = {HotkeyAction::temporaryAnnotate, HotkeyAction::selectPen}};
             r.restoration = registration(false);
         },
         "Shortcuts were not saved. Previous shortcuts restored. The shortcuts for pen "
         "(Ctrl+Shift+P), hold annotate (SPACE) could not be registered.",
         true},
        {"all refused by the host",
         [](SettingsOperationResult& r) {
             r.failure = SettingsOperationFailure::registrationFailed;
             // When every action failed, one general sentence replaces the list of names.
             r.registration = {
                 .failedActions = {kAllHotkeyActions.begin(), kAllHotkeyActions.end()}};
             r.restoration = registration(false);
         },
         "Shortcuts were not saved. Previous shortcuts restored. None of the shortcuts could be "
         "registered.",
         true},
        {"settings unreadable",
         [](SettingsOperationResult& r) {
             // Neither a registration nor a restoration is present, so the status can speak only
             // of the defaults.
             r.failure = SettingsOperationFailure::loadFailed;
             r.registration.reset();
         },
         "Settings could not be loaded. Defaults are configured; try saving shortcuts.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is reused from row to row, and rows that succeed drop the draft, so the binding
        // is typed again each time.
        page_->updateShortcutBinding("pen", "Control+Shift+P");
        page_->saveShortcutSettings();
        EXPECT_TRUE(page_->savingShortcuts());
        // The answer names the default hotkeys as in force even for the rows that succeed. That is
        // why the pen shows Control+1 again once the draft is dropped, and why the saved hotkeys
        // equal the defaults in every row.
        SettingsOperationResult result = inForce(HotkeySettings());
        c.shape(result);
        fake_.answerSettingsSave(result);
        settle();
        EXPECT_FALSE(page_->savingShortcuts());
        EXPECT_EQ(page_->shortcutStatus(), c.status);
        EXPECT_EQ(page_->shortcutDrafts().empty(), !c.draftKept);
        EXPECT_EQ(page_->shownHotkeys().pen().format(HotkeyPlatform::macos),
                  c.draftKept ? "Control+Shift+P" : "Control+1");
        EXPECT_EQ(page_->savedHotkeys(), HotkeySettings()) << "what the answer says is in force";
    }
}

TEST_F(BoardShellPageSettingsTest, AShortcutRefusedAtStartUpIsNamed) {
    // The refused binding came from the file and is no longer in force: only the action is
    // named.
    SettingsOperationResult& initial = fake_.bootstrap->initialSettings;
    initial.failure = SettingsOperationFailure::registrationFailed;
    initial.registration = {.failedActions = {HotkeyAction::clear}};
    initial.restoration = registration(false);
    // SetUp has already started a page with the earlier settings; starting again is what makes the
    // changed ones count.
    startPage();
    EXPECT_EQ(page_->shortcutStatus(),
              "Shortcuts were not saved. Previous shortcuts restored. The shortcut for clear "
              "board could not be registered.");
}

TEST_F(BoardShellPageSettingsTest, AColourChangedDuringADefaultsSaveStaysPending) {
    // Only a chosen tool is changed before the first save, so the saved width must be the
    // highlighter's and no other.
    page_->selectTool(ToolKind::highlighter);
    page_->saveDrawingDefaults();
    ASSERT_EQ(fake_.savedDrawingDefaults.size(), 1U);
    const auto& saved = fake_.savedDrawingDefaults[0].fields();
    EXPECT_EQ(saved.tool, ToolKind::highlighter);
    EXPECT_TRUE(saved.highlighterThickness.has_value()) << "the width of the current tool";
    EXPECT_FALSE(saved.penThickness.has_value()) << "and only of that tool";

    // The colour changes after the save was sent and before it is answered. A successful answer
    // may clear only what was sent, so this colour has to stay pending.
    page_->selectColor(0xFF50E090);
    fake_.answerSettingsSave(inForce(HotkeySettings()));
    settle();
    EXPECT_EQ(page_->drawingDefaultsStatus(), "Drawing defaults saved. New changes are not saved.");
    EXPECT_EQ(page_->pendingDrawingDefaults().fields().inkColor, 0xFF50E090);

    page_->saveDrawingDefaults();
    SettingsOperationResult failed = inForce(HotkeySettings());
    // The second save carries the pending colour but fails, and the status must then replace the
    // earlier success text.
    failed.failure = SettingsOperationFailure::saveFailed;
    fake_.answerSettingsSave(failed);
    settle();
    EXPECT_EQ(page_->drawingDefaultsStatus(), "Drawing defaults could not be saved. Try again.");
}

}  // namespace
}  // namespace corvane
