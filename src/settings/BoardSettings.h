#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "settings/HotkeySettings.h"
#include "settings/InputDevicePreference.h"
#include "settings/PermissionOnboardingState.h"
#include "settings/PressureCurveSettings.h"
#include "settings/RecordingDefaults.h"
#include "settings/ToolbarLayoutSettings.h"
#include "tools/BrushPresetCatalog.h"
#include "tools/ToolKind.h"

namespace corvane {

// The one persisted settings value: drawing defaults, the chosen display, the global hotkeys,
// the brush presets, records that are only carried through loads and saves, and the top-level
// entries of the settings file that this version does not know. An immutable value that
// compares by value; numbers hold what was read, without clamping: whoever applies them bounds
// them.
class BoardSettings {
  public:
    static constexpr int kSchemaVersion = 2;
    static constexpr std::int64_t kDefaultInkColor = 0xFFFF0000;  // opaque red
    static constexpr std::size_t kKnownKeyCount = 38;

    using Json = nlohmann::ordered_json;

    struct Fields {
        std::int64_t backgroundMode = 0;  // transparent 0, whiteboard 1, blackboard 2; unchecked
        std::int64_t displayIndex = -1;   // -1 for none; used only without a preferred display
        std::optional<std::string> preferredDisplayId;  // as the host reports it; never empty
        std::int64_t defaultTool = 0;                   // legacy code, see toolKindFromLegacyCode
        std::optional<std::string> defaultToolName;     // a ToolKind name wins over defaultTool
        std::int64_t inkColor = kDefaultInkColor;       // 32-bit ARGB
        double inkOpacity = 0.85;
        double penThickness = 3.0;
        double highlighterThickness = 10.0;
        double shapeThickness = 3.0;
        double eraserRadius = 14.0;
        double laserTrailLifetimeMs = 3000.0;
        double fadingInkLifetimeMs = 3000.0;
        HotkeySettings hotkeys;
        // Its selected id is the settings' brush preset id.
        BrushPresetCatalog brushPresets = BrushPresetCatalog::builtIn();
        PressureCurveSettings pressureCurve;
        InputDevicePreference inputDevicePreference = InputDevicePreference::vellumPointer;
        RecordingDefaults recordingDefaults;
        ToolbarLayoutSettings toolbarLayout;
        PermissionOnboardingState permissionOnboarding;
        // An object of unknown top-level entries in file order; shared between copies. Null
        // means none.
        std::shared_ptr<const Json> extras;
    };

    // Only the fields given are replaced.
    struct Changes {
        std::optional<std::int64_t> backgroundMode{};
        std::optional<std::int64_t> displayIndex{};
        std::optional<std::string> preferredDisplayId{};
        std::optional<std::int64_t> defaultTool{};
        std::optional<std::string> defaultToolName{};
        std::optional<std::int64_t> inkColor{};
        std::optional<double> penThickness{};
        std::optional<double> highlighterThickness{};
        std::optional<double> shapeThickness{};
        std::optional<double> eraserRadius{};
        // Selects that preset in the catalog when it has one; otherwise nothing changes.
        std::optional<std::string> brushPresetId{};
        std::optional<HotkeySettings> hotkeys{};
    };

    // The default settings value.
    BoardSettings() : BoardSettings(Fields{}) {}
    // An empty preferred display id or tool name is taken as absent.
    explicit BoardSettings(Fields fields);

    int schemaVersion() const { return kSchemaVersion; }
    std::int64_t backgroundMode() const { return fields_.backgroundMode; }
    std::int64_t displayIndex() const { return fields_.displayIndex; }
    const std::optional<std::string>& preferredDisplayId() const {
        return fields_.preferredDisplayId;
    }
    std::int64_t defaultTool() const { return fields_.defaultTool; }
    const std::optional<std::string>& defaultToolName() const { return fields_.defaultToolName; }
    std::int64_t inkColor() const { return fields_.inkColor; }
    double inkOpacity() const { return fields_.inkOpacity; }
    double penThickness() const { return fields_.penThickness; }
    double highlighterThickness() const { return fields_.highlighterThickness; }
    double shapeThickness() const { return fields_.shapeThickness; }
    double eraserRadius() const { return fields_.eraserRadius; }
    double laserTrailLifetimeMs() const { return fields_.laserTrailLifetimeMs; }
    double fadingInkLifetimeMs() const { return fields_.fadingInkLifetimeMs; }
    const HotkeySettings& hotkeys() const { return fields_.hotkeys; }
    const std::string& brushPresetId() const { return fields_.brushPresets.selectedPresetId(); }
    const BrushPresetCatalog& brushPresets() const { return fields_.brushPresets; }
    const PressureCurveSettings& pressureCurve() const { return fields_.pressureCurve; }
    InputDevicePreference inputDevicePreference() const { return fields_.inputDevicePreference; }
    const RecordingDefaults& recordingDefaults() const { return fields_.recordingDefaults; }
    const ToolbarLayoutSettings& toolbarLayout() const { return fields_.toolbarLayout; }
    const PermissionOnboardingState& permissionOnboarding() const {
        return fields_.permissionOnboarding;
    }
    // An object, possibly empty; shared, never changed.
    const Json& extras() const { return *fields_.extras; }
    const std::shared_ptr<const Json>& sharedExtras() const { return fields_.extras; }
    const Fields& fields() const { return fields_; }

    // The default tool: the tool named by defaultToolName when it names one, else the tool of
    // the legacy code; none when neither names a tool.
    std::optional<ToolKind> defaultToolKind() const;
    // pen 0, highlighter 1, line 2, rectangle 3, ellipse 4, eraser 5, laser 6, fading pen 7.
    static std::optional<ToolKind> toolKindFromLegacyCode(std::int64_t code);

    BoardSettings copyWith(const Changes& changes) const;

    // Reads a decoded settings file object; never fails. Every key that is missing or
    // unreadable takes its default, old default hotkeys are migrated, and unknown top-level
    // entries are kept in file order. Reals that are not finite take their default too, so that
    // a value read can always be written back.
    static BoardSettings fromJsonMap(const Json& map);
    // The settings file object: the extras first, then the known keys in file order. Encoding
    // it as text (and refusing reals that are not finite) is the store's.
    Json toJsonMap() const;
    // The 38 top-level keys the reader knows.
    static const std::array<std::string_view, kKnownKeyCount>& knownKeys();

    std::size_t hash() const;
    // Every field but the schema version; reals numerically (a NaN is unequal to everything,
    // itself included); extras as maps, whatever their order.
    friend bool operator==(const BoardSettings& a, const BoardSettings& b);

  private:
    Fields fields_;
};

}  // namespace corvane

template <>
struct std::hash<corvane::BoardSettings> {
    std::size_t operator()(const corvane::BoardSettings& settings) const { return settings.hash(); }
};
