/*
 * Checks how a single brush preset is read from JSON, compared, hashed and written. Reading starts
 * from a fallback preset and decides field by field: a usable value is taken, and clamped where
 * the field has limits, while a missing or unreadable one leaves the fallback's value. Two cases
 * go past single fields: input that is no object, or that leaves the preset without any id, gives
 * the fallback as a whole.
 */
#include "tools/BrushPreset.h"

#include <gtest/gtest.h>

#include <limits>

#include "tools/BrushPresetCatalog.h"

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;

const BrushPreset& fallbackPreset() {
    static const BrushPreset preset = *BrushPresetCatalog::builtIn().presetById("pencil");
    return preset;
}

TEST(BrushPresetTest, ClampsOpacityHardnessGrainAndSmoothing) {
    // Values outside the range move to the nearest limit and are not replaced by the fallback's.
    // Smoothing ends at 0.95, not at 1, so 0.99 is lowered as well.
    const BrushPreset read = BrushPreset::fromObject(
        Json{{"opacity", 1.7}, {"hardness", -2}, {"smoothing_weight", 0.99}, {"grain", 3}},
        fallbackPreset());
    EXPECT_EQ(read.opacity(), 1.0);
    EXPECT_EQ(read.hardness(), 0.0);
    EXPECT_EQ(read.smoothingWeight(), 0.95);
    EXPECT_EQ(read.grain(), 1.0);
}

TEST(BrushPresetTest, ReadsNumbersLenientlyAndFallsBackPerField) {
    struct Case {
        const char* name;
        Json minRadius;
        double expected;
    };
    const double fallback = fallbackPreset().minRadius();
    // Text counts as a number only if all of it is one, apart from surrounding spaces, so " +1e1 "
    // gives 10 but "2.5px" gives the fallback. A boolean is not taken as 0 or 1, and text for a
    // non-finite or too large number is refused.
    const Case cases[] = {
        {"real", 2.25, 2.25},
        {"integer", 3, 3.0},
        {"numeric text", "2.5", 2.5},
        {"numeric text with spaces and sign", " +1e1 ", 10.0},
        {"text that is no number", "wide", fallback},
        {"number with trailing text", "2.5px", fallback},
        {"text naming not-a-number", "nan", fallback},
        {"text naming infinity", "-inf", fallback},
        {"out of range text", "1e400", fallback},
        {"boolean", true, fallback},
        {"null", nullptr, fallback},
        {"object", Json::object(), fallback},
    };
    for (const Case& c : cases) {
        const BrushPreset read =
            BrushPreset::fromObject(Json{{"min_radius", c.minRadius}}, fallbackPreset());
        EXPECT_EQ(read.minRadius(), c.expected) << c.name;
    }
}

TEST(BrushPresetTest, MissingOrEmptyTextsTakeTheFallbackAndUnknownKindsArePressurePen) {
    // An empty id is treated like a missing one, while the other fields of the same object are
    // still taken.
    const BrushPreset emptyId = BrushPreset::fromObject(
        Json{{"id", ""}, {"name", "mine"}, {"kind", "marker"}}, fallbackPreset());
    EXPECT_EQ(emptyId.id(), "pencil");
    EXPECT_EQ(emptyId.name(), "mine");
    EXPECT_EQ(emptyId.kind(), BrushKind::marker);

    const BrushPreset missingKind = BrushPreset::fromObject(Json{{"id", "x"}}, fallbackPreset());
    EXPECT_EQ(missingKind.kind(), BrushKind::pencil);
    EXPECT_EQ(missingKind.grain(), fallbackPreset().grain());

    // A missing kind keeps the fallback's pencil, but a kind that is present and unknown becomes
    // the pressure pen.
    const BrushPreset unknownKind =
        BrushPreset::fromObject(Json{{"kind", "crayon"}}, fallbackPreset());
    EXPECT_EQ(unknownKind.kind(), BrushKind::pressurePen);
}

TEST(BrushPresetTest, ValuesThatAreNoObjectGiveTheFallbackItself) {
    // The text "pencil" is not looked up as a preset id; like the other values here it is simply
    // no object.
    for (const Json& value : {Json(5), Json("pencil"), Json::array(), Json(nullptr)}) {
        EXPECT_EQ(BrushPreset::fromObject(value, fallbackPreset()), fallbackPreset());
    }
}

TEST(BrushPresetTest, AFallbackWithoutIdGivesItselfWhenTheObjectHasNoId) {
    const BrushPreset anonymous(BrushPreset::Fields{.name = "nameless"});
    // Neither side has an id, so the nameless fallback comes back unchanged and the grain given in
    // the object is not applied.
    const BrushPreset read = BrushPreset::fromObject(Json{{"grain", 0.5}}, anonymous);
    EXPECT_EQ(read, anonymous);
}

TEST(BrushPresetTest, EqualityComparesEveryFieldNumerically) {
    const BrushPreset& base = fallbackPreset();
    BrushPreset::Fields changed = base.fields();
    changed.grain += 0.01;
    EXPECT_NE(BrushPreset(changed), base);

    BrushPreset::Fields negativeZero = base.fields();
    // Negative zero equals zero but has other bits, so a hash over the raw bits would break the
    // rule that equal presets hash alike.
    negativeZero.rotationDegrees = -0.0;
    EXPECT_EQ(BrushPreset(negativeZero), base);
    EXPECT_EQ(BrushPreset(negativeZero).hash(), base.hash());

    BrushPreset::Fields withNan = base.fields();
    withNan.minRadius = std::numeric_limits<double>::quiet_NaN();
    const BrushPreset nanPreset(withNan);
    // NaN is unequal to itself, so one such field makes a preset unequal even to itself.
    EXPECT_FALSE(nanPreset == nanPreset);
}

TEST(BrushPresetTest, JsonFormKeepsFieldOrderAndWritesEveryNumberAsAReal) {
    // Whole numbers such as 5.0 keep their decimal point, and the keys stand in a fixed order, so
    // the comparison is made on the dumped text.
    EXPECT_EQ(BrushPresetCatalog::builtIn().presetById("marker")->toJsonMap().dump(),
              R"({"id":"marker","name":"marker","kind":"marker","min_radius":5.0,)"
              R"("max_radius":14.0,"opacity":0.65,"smoothing_weight":0.18,)"
              R"("resample_distance":1.0,"pressure_min":0.0,"pressure_max":1.0,)"
              R"("pressure_gamma":1.0,"start_taper":0.0,"end_taper":0.0,)"
              R"("velocity_opacity":0.0,"footprint_aspect_ratio":1.25,)"
              R"("rotation_degrees":0.0,"hardness":0.65,"grain":0.0})");
}

}  // namespace
}  // namespace corvane
