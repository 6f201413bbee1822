/*
 * Fixes the names, order and numeric values of the hotkey actions, and checks that names convert
 * back to their actions. The loop walks the action array once and collects the names, which are
 * then compared with a list written out by hand.
 */
#include "platform/HotkeyService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

TEST(HotkeyServiceTest, ActionsTravelByNameInTheirFixedOrder) {
    // Spelled out rather than derived, so renaming, moving or adding an action fails until this
    // list is changed too.
    const std::vector<std::string> expected = {"boardToggle",
                                               "menuToggle",
                                               "pointerToggle",
                                               "temporaryAnnotate",
                                               "selectPen",
                                               "selectHighlighter",
                                               "selectLine",
                                               "selectRectangle",
                                               "selectEllipse",
                                               "selectEraser",
                                               "selectLaser",
                                               "selectFadingInk",
                                               "selectTransparentBoard",
                                               "selectWhiteboard",
                                               "selectBlackboard",
                                               "undo",
                                               "clear"};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kAllHotkeyActions.size(); ++i) {
        // Each enumerator's number must equal its array position: the first action is 0 and the
        // last of the 17 is 16.
        EXPECT_EQ(static_cast<std::size_t>(kAllHotkeyActions[i]), i);
        names.emplace_back(hotkeyActionName(kAllHotkeyActions[i]));
        EXPECT_EQ(hotkeyActionFromName(names.back()), kAllHotkeyActions[i]);
    }
    // Vector equality also compares lengths, so a missing or extra action is caught.
    EXPECT_EQ(names, expected);
    // Names are matched with their case: "undo" is known, "Undo" is not.
    EXPECT_EQ(hotkeyActionFromName("Undo"), std::nullopt);
    EXPECT_EQ(hotkeyActionFromName(""), std::nullopt);
    EXPECT_EQ(hotkeyPhaseName(HotkeyPhase::cancelled), "cancelled");
}

}  // namespace
}  // namespace corvane
