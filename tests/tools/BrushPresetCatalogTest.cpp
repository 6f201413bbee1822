/*
 * Checks the list of brush presets with its selected id: the built-in contents, reading from and
 * writing to JSON, selection, lookup and hashing. Reading works on two levels. A block that is
 * unusable as a whole gives the fallback catalog unchanged, while a flawed element inside a usable
 * block is repaired from the fallback's selected preset. The selection is settled after that, and
 * it has to name one of the presets that were read, or the whole block is given up.
 */
#include "tools/BrushPresetCatalog.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;

// Builds the smallest element the tests need; the fields it leaves out are filled from the
// fallback's preset on reading.
Json presetObject(const char* id, const char* kind = "pencil") {
    return Json{{"id", id}, {"name", id}, {"kind", kind}};
}

// A fallback different from the built-in catalog, so that a test can tell the two apart.
const BrushPresetCatalog& otherFallback() {
    // Built once on first use and kept, so the returned reference stays valid. The marker is
    // selected but stands second, which lets a test notice code that takes the first preset in
    // place of the selected one.
    static const BrushPresetCatalog catalog = [] {
        const BrushPresetCatalog& builtIn = BrushPresetCatalog::builtIn();
        return BrushPresetCatalog("marker",
                                  {*builtIn.presetById("pencil"), *builtIn.presetById("marker")});
    }();
    return catalog;
}

TEST(BrushPresetCatalogTest, BuiltInCatalogHasTheSevenPresetsWithThePenSelected) {
    const BrushPresetCatalog& catalog = BrushPresetCatalog::builtIn();
    const char* const ids[] = {"pressure-pen", "brush-pen", "calligraphy-pen", "marker",
                               "pencil",       "ink-brush", "dry-brush"};
    ASSERT_EQ(catalog.presets().size(), std::size(ids));
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        EXPECT_EQ(catalog.presets()[i].id(), ids[i]);
        // The catalog lists its presets in the order of the BrushKind values, so position and kind
        // index agree.
        EXPECT_EQ(static_cast<std::size_t>(catalog.presets()[i].kind()), i);
    }
    EXPECT_EQ(catalog.schemaVersion(), 1);
    EXPECT_EQ(catalog.selectedPreset()->id(), "pressure-pen");
}

TEST(BrushPresetCatalogTest, WritingAndReadingBackGivesAnEqualCatalog) {
    const BrushPresetCatalog& builtIn = BrushPresetCatalog::builtIn();
    const Json reparsed = Json::parse(builtIn.toJsonMap().dump(2));
    // With the built-in fallback alone, a field lost in writing could be filled in again
    // unnoticed; the other fallback would put the marker's value there.
    for (const BrushPresetCatalog* fallback : {&builtIn, &otherFallback()}) {
        EXPECT_EQ(BrushPresetCatalog::fromObject(reparsed, *fallback), builtIn);
    }
    const Json block = builtIn.toJsonMap();
    EXPECT_EQ(block.begin().key(), "schema_version");
    // The dumped text tells the integer 1 from a real, which would be written as 1.0.
    EXPECT_EQ(block["schema_version"].dump(), "1");
    EXPECT_EQ(block["selected_preset_id"], "pressure-pen");
}

TEST(BrushPresetCatalogTest, MalformedBlocksGiveTheFallbackWhole) {
    struct Case {
        const char* name;
        Json block;
    };
    // In the last three cases the presets themselves are readable and only the selection fails.
    // Without a usable selected id the fallback's, "marker", is tried, and as no preset here has
    // it, the readable presets are dropped too.
    const Case cases[] = {
        {"not an object", Json::array({presetObject("a")})},
        {"no items", Json{{"selected_preset_id", "a"}}},
        {"items not an array", Json{{"items", presetObject("a")}}},
        {"empty items", Json{{"items", Json::array()}, {"selected_preset_id", "a"}}},
        {"selection names no preset read, all well formed",
         Json{{"selected_preset_id", "c"},
              {"items", Json::array({presetObject("a"), presetObject("b")})}}},
        {"no selection and no preset with the fallback's selected id",
         Json{{"items", Json::array({presetObject("a")})}}},
        {"selection is empty text, falling back to an id no preset has",
         Json{{"selected_preset_id", ""}, {"items", Json::array({presetObject("a")})}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BrushPresetCatalog::fromObject(c.block, otherFallback()), otherFallback())
            << c.name;
    }
}

TEST(BrushPresetCatalogTest, WithoutSelectionKeepsPresetsWhenOneHasTheFallbacksSelectedId) {
    // The block names no selection, so "marker" is taken from the fallback; it is found among the
    // presets read, which are therefore kept.
    const Json block{{"items", Json::array({presetObject("a"), presetObject("marker")})}};
    const BrushPresetCatalog read = BrushPresetCatalog::fromObject(block, otherFallback());
    EXPECT_EQ(read.selectedPresetId(), "marker");
    ASSERT_EQ(read.presets().size(), 2U);
    EXPECT_EQ(read.presets()[0].id(), "a");
}

TEST(BrushPresetCatalogTest, PresetsWithUnknownKindsAreKeptAsPressurePens) {
    // "Marker" counts as unknown because kind names are case-sensitive. An unknown kind does not
    // take the fallback's kind, which would be marker here.
    const Json block{
        {"selected_preset_id", "b"},
        {"items", Json::array({presetObject("a", "crayon"), presetObject("b", "Marker")})}};
    const BrushPresetCatalog read = BrushPresetCatalog::fromObject(block, otherFallback());
    ASSERT_EQ(read.presets().size(), 2U);
    for (const BrushPreset& preset : read.presets()) {
        EXPECT_EQ(preset.kind(), BrushKind::pressurePen) << preset.id();
    }
    EXPECT_EQ(read.selectedPreset()->id(), "b");
}

TEST(BrushPresetCatalogTest, ElementsThatAreNoObjectsBecomeCopiesOfTheFallbacksSelectedPreset) {
    const BrushPresetCatalog read =
        BrushPresetCatalog::fromObject(Json{{"items", Json::array({5})}}, otherFallback());
    ASSERT_EQ(read.presets().size(), 1U);
    EXPECT_EQ(read.presets()[0], *otherFallback().selectedPreset());
    EXPECT_EQ(read.selectedPresetId(), "marker");
    // The copy carries the id "marker", so the default selection finds it and the block counts as
    // usable. The result is a catalog of one preset, not the fallback with its two.
    EXPECT_NE(read, otherFallback());
}

TEST(BrushPresetCatalogTest, ElementWithoutIdTakesTheFallbackPresetsId) {
    const Json block{{"selected_preset_id", "marker"},
                     {"items", Json::array({Json{{"name", "thick"}, {"max_radius", "30"}}})}};
    const BrushPresetCatalog read = BrushPresetCatalog::fromObject(block, otherFallback());
    ASSERT_EQ(read.presets().size(), 1U);
    EXPECT_EQ(read.presets()[0].id(), "marker");
    EXPECT_EQ(read.presets()[0].name(), "thick");
    // The radius is given as text and still read as a number; the marker's own value is 14.
    EXPECT_EQ(read.presets()[0].maxRadius(), 30.0);
    EXPECT_EQ(read.presets()[0].grain(), otherFallback().selectedPreset()->grain());
}

TEST(BrushPresetCatalogTest, SelectChangesOnlyTheSelectedIdAndIgnoresUnknownIds) {
    const BrushPresetCatalog& builtIn = BrushPresetCatalog::builtIn();
    EXPECT_EQ(builtIn.select("no-such-preset"), builtIn);

    const BrushPresetCatalog selected = builtIn.select("ink-brush");
    EXPECT_EQ(selected.selectedPresetId(), "ink-brush");
    EXPECT_EQ(selected.presets(), builtIn.presets());
    EXPECT_NE(selected, builtIn);
    EXPECT_EQ(selected.selectedPreset()->kind(), BrushKind::inkBrush);
}

TEST(BrushPresetCatalogTest, SelectedPresetFallsBackToTheFirstAndLookupTakesTheFirstMatch) {
    const BrushPreset first(BrushPreset::Fields{.id = "same", .name = "first"});
    const BrushPreset second(BrushPreset::Fields{.id = "same", .name = "second"});
    // The constructor takes repeated ids and, as below, a selected id that no preset has, so
    // lookup and selection have to cope with both.
    const BrushPresetCatalog duplicated("same", {first, second});
    EXPECT_EQ(duplicated.presetById("same")->name(), "first");

    const BrushPresetCatalog dangling("gone", {second, first});
    EXPECT_EQ(dangling.selectedPreset()->name(), "second");
    // With no presets there is no first one to fall back to, so the result is empty.
    EXPECT_FALSE(BrushPresetCatalog("gone", {}).selectedPreset());
}

TEST(BrushPresetCatalogTest, EqualCatalogsHashAlike) {
    // The pen is already selected in the built-in catalog, so selecting it again gives an equal
    // catalog. The set merges the two only if their hashes agree as well, which leaves two of the
    // three.
    const std::unordered_set<BrushPresetCatalog> set{
        BrushPresetCatalog::builtIn(), BrushPresetCatalog::builtIn().select("pressure-pen"),
        BrushPresetCatalog::builtIn().select("pencil")};
    EXPECT_EQ(set.size(), 2U);
}

}  // namespace
}  // namespace corvane
