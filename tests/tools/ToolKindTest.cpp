/*
 * Pins the names and index values of the tool kinds and brush kinds, in both directions between
 * name and value. Position in the list, enum value and name have to agree, so a new kind put in
 * the middle would shift the ones after it. The two lookups differ on unknown names: a tool lookup
 * gives no value, while a brush lookup gives the pressure pen.
 */
#include "tools/ToolKind.h"

#include <gtest/gtest.h>

#include "tools/BrushKind.h"

namespace corvane {
namespace {

// The names are the words files carry and the indices what the settings and records carry, so a
// slip in either corrupts files.
TEST(ToolKindTest, NamesAndIndicesFollowTheToolOrder) {
    const char* const expected[] = {"pen",       "highlighter", "line",     "arrow",
                                    "rectangle", "ellipse",     "text",     "numberedMarker",
                                    "eraser",    "laser",       "fadingPen"};
    // Has to hold before the loop, which uses the same index for both arrays.
    ASSERT_EQ(kAllToolKinds.size(), std::size(expected));
    for (std::size_t i = 0; i < kAllToolKinds.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(kAllToolKinds[i]), i);
        EXPECT_EQ(toolKindName(kAllToolKinds[i]), expected[i]);
        EXPECT_EQ(toolKindFromName(expected[i]), kAllToolKinds[i]);
    }
}

TEST(ToolKindTest, UnknownOrMiscasedNamesAreNoTool) {
    // Matching is exact, including case. "pencil" and "pressurePen" are names of brushes, not of
    // tools.
    for (const char* name : {"", "Pen", "fading_pen", "pencil", "pressurePen"}) {
        EXPECT_FALSE(toolKindFromName(name)) << name;
    }
}

TEST(BrushKindTest, NamesFollowTheSharedIndexOrderAndUnknownNamesArePressurePen) {
    const char* const expected[] = {"pressurePen", "brushPen", "calligraphyPen", "marker",
                                    "pencil",      "inkBrush", "dryBrush"};
    for (std::size_t i = 0; i < kAllBrushKinds.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(kAllBrushKinds[i]), i);
        EXPECT_EQ(brushKindName(kAllBrushKinds[i]), expected[i]);
        EXPECT_EQ(brushKindFromName(expected[i]), kAllBrushKinds[i]);
    }
    // "pen" is a tool name and no brush name, so it ends at the default like the misspelled ones.
    for (const char* name : {"", "Marker", "pen", "dry brush"}) {
        EXPECT_EQ(brushKindFromName(name), BrushKind::pressurePen) << name;
    }
}

}  // namespace
}  // namespace corvane
