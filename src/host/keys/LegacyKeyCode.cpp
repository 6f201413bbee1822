/*
 * Translates legacy key codes into platform key codes by position in small tables, and tests
 * action names against a fixed list. It keeps no state, so the functions can be called in any
 * order.
 */
#include "host/keys/LegacyKeyCode.h"

#include <algorithm>
#include <array>

namespace corvane::host {

namespace {

// Position is the meaning in these tables: entry i belongs to the legacy code i above the table's
// first one, so the entries must not be reordered.
constexpr std::array<std::int64_t, 10> kDigitKeyCodes = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
constexpr std::array<std::int64_t, 26> kLetterKeyCodes = {
    0, 11, 8, 2, 14, 3, 5, 4, 34, 38, 40, 37, 46, 45, 31, 35, 12, 15, 1, 17, 32, 9, 13, 7, 16, 6};
constexpr std::array<std::int64_t, 12> kFunctionKeyCodes = {122, 120, 99,  118, 96,  97,
                                                            98,  100, 101, 109, 103, 111};

// The hold key's action is not in this list, so callers have to test for it separately.
constexpr std::array<std::string_view, 16> kProductActions = {"boardToggle",
                                                              "menuToggle",
                                                              "pointerToggle",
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

// The lower bound is tested first, so the subtraction can neither go negative nor overflow. For
// letters, 67 - 65 = 2 picks the third entry, 8; code 91 gives 26, which is past the end, and so
// no value.
template <std::size_t N>
std::optional<std::int64_t> lookUp(const std::array<std::int64_t, N>& table, std::int64_t first,
                                   std::int64_t code) {
    if (code < first || code - first >= static_cast<std::int64_t>(N)) {
        return std::nullopt;
    }
    return table[static_cast<std::size_t>(code - first)];
}

}  // namespace

std::optional<std::int64_t> macOSKeyCodeForLegacyKeyCode(std::int64_t legacyKeyCode) {
    if (legacyKeyCode == kSpaceLegacyKeyCode) {
        return kSpaceKeyCode;
    }
    // The test is on the optional and not on the code, since 0 is a valid result for legacy code
    // 65. The ranges 48 to 57, 65 to 90 and 112 to 123 do not overlap, so at most one table
    // answers.
    if (auto code = lookUp(kDigitKeyCodes, 48, legacyKeyCode)) {
        return code;
    }
    if (auto code = lookUp(kLetterKeyCodes, 65, legacyKeyCode)) {
        return code;
    }
    return lookUp(kFunctionKeyCodes, 112, legacyKeyCode);
}

bool isProductHotkeyAction(std::string_view action) {
    return std::find(kProductActions.begin(), kProductActions.end(), action) !=
           kProductActions.end();
}

}  // namespace corvane::host
