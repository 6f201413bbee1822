#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/BrushPreset.h"

namespace corvane {

// The brush presets in catalog order and which one is selected. An immutable value that compares
// by value. Every catalog the operations below make holds at least one preset and one with the
// selected id; preset ids need not be unique.
class BrushPresetCatalog {
  public:
    static constexpr int kSchemaVersion = 1;

    BrushPresetCatalog(std::string selectedPresetId, std::vector<BrushPreset> presets)
        : selectedPresetId_(std::move(selectedPresetId)), presets_(std::move(presets)) {}

    // The seven built-in presets with "pressure-pen" selected: the fallback of every catalog read
    // and the catalog of the default settings.
    static const BrushPresetCatalog& builtIn();

    int schemaVersion() const { return kSchemaVersion; }
    const std::string& selectedPresetId() const { return selectedPresetId_; }
    const std::vector<BrushPreset>& presets() const { return presets_; }

    // The first preset with that id, or none.
    std::optional<BrushPreset> presetById(std::string_view id) const;
    // The preset with the selected id, else the first preset; none only for a catalog without
    // presets, which no operation of this type makes.
    std::optional<BrushPreset> selectedPreset() const;
    // When a preset with that id exists, a catalog with that id selected; otherwise an equal
    // copy of this catalog.
    BrushPresetCatalog select(std::string_view id) const;

    // Reads the "brush_presets" block leniently; never fails. Malformed presets fall back field
    // by field to `fallback`'s selected preset; a block that yields no preset, or whose selected
    // id names none of the presets read, gives `fallback` whole. The block's "schema_version" is
    // ignored.
    static BrushPresetCatalog fromObject(const nlohmann::ordered_json& value,
                                         const BrushPresetCatalog& fallback);

    // {"schema_version": 1, "selected_preset_id": ..., "items": [...]} in that key order.
    nlohmann::ordered_json toJsonMap() const;

    std::size_t hash() const;

    friend bool operator==(const BrushPresetCatalog& a, const BrushPresetCatalog& b);

  private:
    std::string selectedPresetId_;
    std::vector<BrushPreset> presets_;
};

}  // namespace corvane

template <>
struct std::hash<corvane::BrushPresetCatalog> {
    std::size_t operator()(const corvane::BrushPresetCatalog& catalog) const {
        return catalog.hash();
    }
};
