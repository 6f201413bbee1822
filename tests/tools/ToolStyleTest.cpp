/*
 * Checks how a drawing style is made from a brush preset and a colour, and how a changed copy is
 * made from an existing style. Making a style copies the brush's settings into it, and copyWith()
 * then replaces just the fields it is given, leaving the original as it was.
 */
#include "tools/ToolStyle.h"

#include <gtest/gtest.h>

#include "tools/BrushPresetCatalog.h"

namespace corvane {
namespace {

// Compares field by field because comparing two style handles, as the copy test does, tells
// whether they are the same style and not whether their contents match.
void expectSameFields(const ToolStyle& a, const ToolStyle& b) {
    EXPECT_EQ(a.argbColor(), b.argbColor());
    EXPECT_EQ(a.thickness(), b.thickness());
    EXPECT_EQ(a.opacity(), b.opacity());
    EXPECT_EQ(a.brushPresetId(), b.brushPresetId());
    EXPECT_EQ(a.brushKind(), b.brushKind());
    EXPECT_EQ(a.startTaper(), b.startTaper());
    EXPECT_EQ(a.endTaper(), b.endTaper());
    EXPECT_EQ(a.velocityOpacity(), b.velocityOpacity());
    EXPECT_EQ(a.footprintAspectRatio(), b.footprintAspectRatio());
    EXPECT_EQ(a.rotationDegrees(), b.rotationDegrees());
    EXPECT_EQ(a.hardness(), b.hardness());
    EXPECT_EQ(a.grain(), b.grain());
}

// The id has to name a built-in preset, since value() is taken without a check.
BrushPreset builtInPreset(const char* id) {
    return BrushPresetCatalog::builtIn().presetById(id).value();
}

TEST(ToolStyleTest, CopyWithNothingGivenIsANewStyleWithEqualFields) {
    const auto original = ToolStyle::fromBrushPreset(0xFF112233, builtInPreset("dry-brush"));
    const auto copy = original->copyWith({});
    EXPECT_NE(copy, original);
    expectSameFields(*copy, *original);
}

TEST(ToolStyleTest, CopyWithReplacesOnlyTheGivenFields) {
    const auto original = ToolStyle::fromBrushPreset(0xFF112233, builtInPreset("calligraphy-pen"));
    // Fields left out of the braces stay unset and keep the original's value, so a new thickness
    // does not disturb the brush settings.
    const auto thicker = original->copyWith({.thickness = 30.0});
    EXPECT_EQ(thicker->thickness(), 30.0);
    EXPECT_EQ(thicker->brushPresetId(), "calligraphy-pen");
    EXPECT_EQ(thicker->brushKind(), BrushKind::calligraphyPen);
    EXPECT_EQ(thicker->rotationDegrees(), 38.0);
    EXPECT_EQ(thicker->footprintAspectRatio(), 3.2);
    EXPECT_EQ(thicker->argbColor(), 0xFF112233);
    EXPECT_EQ(thicker->opacity(), 0.9);

    // Starts again from the original, so the thickness is the one from the preset and not 30. The
    // colour's alpha of 0x80 and the opacity of 0.25 are kept as separate values.
    const auto recoloured = original->copyWith({.argbColor = 0x80FFFFFF, .opacity = 0.25});
    EXPECT_EQ(recoloured->argbColor(), 0x80FFFFFF);
    EXPECT_EQ(recoloured->opacity(), 0.25);
    EXPECT_EQ(recoloured->thickness(), original->thickness());
}

TEST(ToolStyleTest, FromBrushPresetTakesThicknessFromTheRadiusUnlessGiven) {
    const BrushPreset calligraphy = builtInPreset("calligraphy-pen");
    const auto derived = ToolStyle::fromBrushPreset(0xFF000000, calligraphy);
    EXPECT_EQ(derived->thickness(), 18.0);
    EXPECT_EQ(derived->opacity(), 0.9);
    EXPECT_EQ(derived->brushPresetId(), "calligraphy-pen");
    EXPECT_EQ(derived->startTaper(), 0.08);
    EXPECT_EQ(derived->endTaper(), 0.12);
    EXPECT_EQ(derived->velocityOpacity(), 0.12);
    EXPECT_EQ(derived->hardness(), 0.78);

    // The optional last argument takes the place of the 18 derived above.
    const auto given = ToolStyle::fromBrushPreset(0xFF000000, calligraphy, 5.0);
    EXPECT_EQ(given->thickness(), 5.0);
}

}  // namespace
}  // namespace corvane
