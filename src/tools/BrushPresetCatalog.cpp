/*
 * Supplies the built-in brush presets and reads, writes, searches and compares a list of presets
 * with one selected by id. Catalogs are not changed in place: selecting returns another catalog,
 * and reading returns either a complete new one or the whole fallback. The selection is kept as an
 * id, not an index, so it is resolved by a scan of the list when needed. Reading settles the
 * presets first, then the selected id, and last checks that the two agree, since an id can only be
 * checked against the presets that were kept.
 */
#include "tools/BrushPresetCatalog.h"

#include <algorithm>

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;

// The presets in catalog order. Designated initialisers must follow the declaration order of
// Fields, so moving a field there means moving it in each entry here. All seven use the pressure
// range 0.0 to 1.0 with exponent 1.0. The id "pressure-pen" must stay in step with the one builtIn
// selects.
std::vector<BrushPreset> builtInPresets() {
    using F = BrushPreset::Fields;
    return {
        BrushPreset(F{.id = "pressure-pen",
                      .name = "pen",
                      .kind = BrushKind::pressurePen,
                      .minRadius = 1.0,
                      .maxRadius = 2.0,
                      .opacity = 1.0,
                      .smoothingWeight = 0.2,
                      .resampleDistance = 0.8,
                      .pressureMin = 0.0,
                      .pressureMax = 1.0,
                      .pressureGamma = 1.0,
                      .startTaper = 0.0,
                      .endTaper = 0.0,
                      .velocityOpacity = 0.0,
                      .footprintAspectRatio = 1.0,
                      .rotationDegrees = 0.0,
                      .hardness = 1.0,
                      .grain = 0.0}),
        BrushPreset(F{.id = "brush-pen",
                      .name = "brush pen",
                      .kind = BrushKind::brushPen,
                      .minRadius = 1.4,
                      .maxRadius = 8.0,
                      .opacity = 0.92,
                      .smoothingWeight = 0.28,
                      .resampleDistance = 0.8,
                      .pressureMin = 0.0,
                      .pressureMax = 1.0,
                      .pressureGamma = 1.0,
                      .startTaper = 0.18,
                      .endTaper = 0.22,
                      .velocityOpacity = 0.18,
                      .footprintAspectRatio = 1.0,
                      .rotationDegrees = 0.0,
                      .hardness = 0.7,
                      .grain = 0.0}),
        BrushPreset(F{.id = "calligraphy-pen",
                      .name = "calligraphy",
                      .kind = BrushKind::calligraphyPen,
                      .minRadius = 1.8,
                      .maxRadius = 9.0,
                      .opacity = 0.9,
                      .smoothingWeight = 0.2,
                      .resampleDistance = 0.8,
                      .pressureMin = 0.0,
                      .pressureMax = 1.0,
                      .pressureGamma = 1.0,
                      .startTaper = 0.08,
                      .endTaper = 0.12,
                      .velocityOpacity = 0.12,
                      .footprintAspectRatio = 3.2,
                      .rotationDegrees = 38.0,
                      .hardness = 0.78,
                      .grain = 0.0}),
        BrushPreset(F{.id = "marker",
                      .name = "marker",
                      .kind = BrushKind::marker,
                      .minRadius = 5.0,
                      .maxRadius = 14.0,
                      .opacity = 0.65,
                      .smoothingWeight = 0.18,
                      .resampleDistance = 1.0,
                      .pressureMin = 0.0,
                      .pressureMax = 1.0,
                      .pressureGamma = 1.0,
                      .startTaper = 0.0,
                      .endTaper = 0.0,
                      .velocityOpacity = 0.0,
                      .footprintAspectRatio = 1.25,
                      .rotationDegrees = 0.0,
                      .hardness = 0.65,
                      .grain = 0.0}),
        BrushPreset(F{.id = "pencil",
                      .name = "pencil",
                      .kind = BrushKind::pencil,
                      .minRadius = 0.8,
                      .maxRadius = 4.0,
                      .opacity = 0.7,
                      .smoothingWeight = 0.22,
                      .resampleDistance = 0.7,
                      .pressureMin = 0.0,
                      .pressureMax = 1.0,
                      .pressureGamma = 1.0,
                      .startTaper = 0.0,
                      .endTaper = 0.0,
                      .velocityOpacity = 0.24,
                      .footprintAspectRatio = 1.0,
                      .rotationDegrees = 0.0,
                      .hardness = 0.38,
                      .grain = 0.55}),
        BrushPreset(F{.id = "ink-brush",
                      .name = "ink brush",
                      .kind = BrushKind::inkBrush,
                      .minRadius = 1.8,
                      .maxRadius = 12.0,
                      .opacity = 0.86,
                      .smoothingWeight = 0.32,
                      .resampleDistance = 0.9,
                      .pressureMin = 0.0,
                      .pressureMax = 1.0,
                      .pressureGamma = 1.0,
                      .startTaper = 0.16,
                      .endTaper = 0.25,
                      .velocityOpacity = 0.32,
                      .footprintAspectRatio = 1.45,
                      .rotationDegrees = 0.0,
                      .hardness = 0.52,
                      .grain = 0.25}),
        BrushPreset(F{.id = "dry-brush",
                      .name = "dry brush",
                      .kind = BrushKind::dryBrush,
                      .minRadius = 1.6,
                      .maxRadius = 11.0,
                      .opacity = 0.72,
                      .smoothingWeight = 0.3,
                      .resampleDistance = 0.9,
                      .pressureMin = 0.0,
                      .pressureMax = 1.0,
                      .pressureGamma = 1.0,
                      .startTaper = 0.2,
                      .endTaper = 0.3,
                      .velocityOpacity = 0.36,
                      .footprintAspectRatio = 1.5,
                      .rotationDegrees = 0.0,
                      .hardness = 0.36,
                      .grain = 0.82}),
    };
}

// The old seed is shifted back in, so the result depends on the order of the presets, just as
// operator== does.
void mixHash(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6U) + (seed >> 2U);
}

}  // namespace

// Built on the first call and shared afterwards; a local static is initialised once even when
// threads race to it. Callers get a reference and need no copy of their own while the program
// runs.
const BrushPresetCatalog& BrushPresetCatalog::builtIn() {
    static const BrushPresetCatalog catalog("pressure-pen", builtInPresets());
    return catalog;
}

// The result is a copy, so it stays usable after the catalog is gone.
std::optional<BrushPreset> BrushPresetCatalog::presetById(std::string_view id) const {
    const auto found = std::find_if(presets_.begin(), presets_.end(),
                                    [id](const BrushPreset& preset) { return preset.id() == id; });
    if (found == presets_.end()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<BrushPreset> BrushPresetCatalog::selectedPreset() const {
    if (auto selected = presetById(selectedPresetId_)) {
        return selected;
    }
    // Reached when the selected id matches no preset, which the public constructor allows because
    // it does not check the id.
    if (presets_.empty()) {
        return std::nullopt;
    }
    return presets_.front();
}

BrushPresetCatalog BrushPresetCatalog::select(std::string_view id) const {
    // An unknown id leaves the selection alone, so a catalog whose selected id names a preset
    // keeps that property. Either way the returned catalog has its own copy of the list.
    if (!presetById(id)) {
        return *this;
    }
    return BrushPresetCatalog(std::string(id), presets_);
}

BrushPresetCatalog BrushPresetCatalog::fromObject(const nlohmann::ordered_json& value,
                                                  const BrushPresetCatalog& fallback) {
    if (!value.is_object()) {
        return fallback;
    }
    // Without a non-empty list the reading ends here, before the selected id is looked at. A block
    // holding only "selected_preset_id": "marker" therefore leaves the fallback's selection in
    // force.
    const auto items = value.find("items");
    if (items == value.end() || !items->is_array() || items->empty()) {
        return fallback;
    }
    // One preset fills the gaps of every element, whatever that element's id. With the built-in
    // catalog as fallback, an element giving only the id "marker" gets the pressure pen's radii
    // 1.0 and 2.0, not the marker's 5.0 and 14.0. An element that is not an object becomes a full
    // copy of this preset, so it adds a duplicate and is not skipped.
    const BrushPreset elementFallback =
        fallback.selectedPreset().value_or(BrushPreset(BrushPreset::Fields{}));
    std::vector<BrushPreset> kept;
    kept.reserve(items->size());
    for (const auto& element : *items) {
        BrushPreset preset = BrushPreset::fromObject(element, elementFallback);
        // BrushPreset::fromObject returns an empty id or name only when its fallback has one, so
        // this drops elements only when elementFallback itself is incomplete, as the blank
        // Fields{} is.
        if (!preset.id().empty() && !preset.name().empty()) {
            kept.push_back(std::move(preset));
        }
    }
    if (kept.empty()) {
        return fallback;
    }
    // A missing, non-text or empty stored id keeps this one, which then has to pass the same check
    // as a stored id.
    std::string selectedId = fallback.selectedPresetId_;
    const auto selected = value.find("selected_preset_id");
    // is_string has to come before get_ref, which throws when the value holds another type.
    if (selected != value.end() && selected->is_string() &&
        !selected->get_ref<const std::string&>().empty()) {
        selectedId = selected->get<std::string>();
    }
    // Looks among the presets just read, not the fallback's. If the items hold only "pencil", no
    // id is stored and the fallback selects "pressure-pen", the whole block is given up, the
    // pencil included.
    const bool selectionExists =
        std::any_of(kept.begin(), kept.end(),
                    [&selectedId](const BrushPreset& preset) { return preset.id() == selectedId; });
    if (!selectionExists) {
        return fallback;
    }
    return BrushPresetCatalog(std::move(selectedId), std::move(kept));
}

nlohmann::ordered_json BrushPresetCatalog::toJsonMap() const {
    Json items = Json::array();
    for (const BrushPreset& preset : presets_) {
        items.push_back(preset.toJsonMap());
    }
    Json object = Json::object();
    object["schema_version"] = kSchemaVersion;
    object["selected_preset_id"] = selectedPresetId_;
    // Moved in, so the finished array is not copied.
    object["items"] = std::move(items);
    return object;
}

// The list is hashed on its own and mixed in as one value. The schema version is the same for
// every catalog; the id and the presets are what operator== compares, so equal catalogs hash
// alike.
std::size_t BrushPresetCatalog::hash() const {
    std::size_t listHash = 0;
    for (const BrushPreset& preset : presets_) {
        mixHash(listHash, preset.hash());
    }
    std::size_t seed = 0;
    mixHash(seed, std::hash<int>{}(kSchemaVersion));
    mixHash(seed, std::hash<std::string>{}(selectedPresetId_));
    mixHash(seed, listHash);
    return seed;
}

// The lists are compared position by position: the same presets in another order make a different
// catalog.
bool operator==(const BrushPresetCatalog& a, const BrushPresetCatalog& b) {
    return a.selectedPresetId_ == b.selectedPresetId_ && a.presets_ == b.presets_;
}

}  // namespace corvane
