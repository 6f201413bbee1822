/*
 * Pins the order in which an export configuration is checked against a board session: target path,
 * then size, then pixel ratio, then whether the board holds an item. Table rows pass through
 * config() and validate(), and the failure code that comes back is compared by name with the row's
 * expectation. Several rows break more than one check on purpose, so moving a check changes the
 * answer. A second test fixes the text that goes with each of the four failures.
 */
#include "export/BoardExportConfig.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "board/BoardSession.h"

namespace corvane {
namespace {

// NaN answers false to ordered comparisons, so a size test written as "height <= 0" would let it
// through. Infinity passes "greater than zero" and needs the finiteness test.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Gives a session that gets past the empty-board check, so the valid row can succeed. The session
// used is the one replaceItems() returns.
BoardSessionPtr boardWithOneItem() {
    auto marker = std::make_shared<const NumberedMarkerItem>(
        "m1", Instant{}, ToolKind::numberedMarker, ToolStyle::defaultStyle(), 1.0,
        BoardPoint(10, 10), 1, 12.0);
    return BoardSession::newBoard()->replaceItems(ItemList{marker});
}

// Format and overlay policy stay fixed, so cases differ only in path, size and ratio.
BoardExportConfig config(std::string path, double width, double height, double ratio) {
    return BoardExportConfig(std::move(path), BoardExportFormat::png, width, height, ratio,
                             BoardExportOverlayPolicy::annotationWithBoardBackground);
}

struct ValidationCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    std::string path;
    double width;
    double height;
    double ratio;
    bool emptyBoard;
    // Empty when validation must succeed.
    std::optional<BoardExportFailureCode> expected;
};

class BoardExportValidationTest : public ::testing::TestWithParam<ValidationCase> {};

// Each case breaks one or more checks; the first broken check in the fixed order decides.
TEST_P(BoardExportValidationTest, AnswersTheFirstFailingCheck) {
    const ValidationCase& c = GetParam();
    const BoardSessionPtr session = c.emptyBoard ? BoardSession::newBoard() : boardWithOneItem();
    const BoardExportValidationResult result =
        config(c.path, c.width, c.height, c.ratio).validate(*session);
    // The return keeps a valid row away from the lines below, which dereference the expected code.
    if (!c.expected) {
        EXPECT_TRUE(result.isValid());
        EXPECT_FALSE(result.failure().has_value());
        return;
    }
    // Stops here if no failure was reported, since failure() is dereferenced next.
    ASSERT_FALSE(result.isValid());
    EXPECT_EQ(boardExportFailureCodeName(result.failure()->code()),
              boardExportFailureCodeName(*c.expected));
}

// The row unicodeSpacesPath breaks all four checks: its path is a no-break space, a tab and an
// ideographic space, both sizes and the ratio are 0, and the board is empty. It must still answer
// missingTargetPath.
INSTANTIATE_TEST_SUITE_P(
    CheckOrder, BoardExportValidationTest,
    ::testing::Values(ValidationCase{"valid", "/tmp/board.png", 1280, 720, 1.0, false,
                                     std::nullopt},
                      ValidationCase{"spacesPathBeforeEmptyBoard", "   ", 1280, 720, 1.0, true,
                                     BoardExportFailureCode::missingTargetPath},
                      ValidationCase{"unicodeSpacesPath", "\u00A0\t\u3000", 0, 0, 0, true,
                                     BoardExportFailureCode::missingTargetPath},
                      ValidationCase{"zeroWidth", "a.png", 0, 720, 1.0, false,
                                     BoardExportFailureCode::invalidSize},
                      ValidationCase{"nanHeight", "a.png", 1280, kNaN, 1.0, false,
                                     BoardExportFailureCode::invalidSize},
                      ValidationCase{"negativeHeight", "a.png", 1280, -1, 1.0, false,
                                     BoardExportFailureCode::invalidSize},
                      ValidationCase{"infiniteWidthBeforeRatio", "a.png", kInfinity, 720, 0, false,
                                     BoardExportFailureCode::invalidSize},
                      ValidationCase{"zeroRatio", "a.png", 1280, 720, 0, false,
                                     BoardExportFailureCode::invalidPixelRatio},
                      ValidationCase{"nanRatioBeforeEmptyBoard", "a.png", 1280, 720, kNaN, true,
                                     BoardExportFailureCode::invalidPixelRatio},
                      ValidationCase{"emptyBoard", "a.png", 1280, 720, 2.0, true,
                                     BoardExportFailureCode::emptyBoard}),
    [](const ::testing::TestParamInfo<ValidationCase>& param) { return param.param.name; });

// The board is empty in all four calls, so a failure exists each time and its message can be read
// directly. The empty-board text appears only once path, size and ratio pass.
TEST(BoardExportValidationMessages, AreTheUserFacingTexts) {
    const BoardSessionPtr empty = BoardSession::newBoard();
    EXPECT_EQ(config(" ", 1, 1, 1).validate(*empty).failure()->message(),
              "Export target path is required.");
    EXPECT_EQ(config("a", 0, 1, 1).validate(*empty).failure()->message(),
              "Export size must be finite and greater than zero.");
    EXPECT_EQ(config("a", 1, 1, -kInfinity).validate(*empty).failure()->message(),
              "Export pixel ratio must be finite and greater than zero.");
    EXPECT_EQ(config("a", 1, 1, 1).validate(*empty).failure()->message(),
              "Board has no exportable annotations.");
}

}  // namespace
}  // namespace corvane
