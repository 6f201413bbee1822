#pragma once

#include <memory>
#include <optional>

#include "board/BoardState.h"
#include "settings/BoardSettings.h"
#include "time/Instant.h"
#include "tools/BrushPresetCatalog.h"
#include "tools/ToolKind.h"
#include "tools/ToolStyle.h"

namespace corvane {

// The board page's starting state read leniently from the persisted settings: the tool, the
// background, the brush catalog and style of a tool, the global opacity and the laser and fading
// ink lifetimes. Out-of-range and non-finite values fall back to the stated defaults.
class LoadedBoardPreferences {
  public:
    static constexpr double kDefaultOpacity = 0.85;
    static constexpr Duration kDefaultLifetime = std::chrono::milliseconds(3000);

    explicit LoadedBoardPreferences(BoardSettings settings) : settings_(std::move(settings)) {}

    const BoardSettings& settings() const { return settings_; }

    // The tool whose name the settings hold (exact case), else the legacy code held to 0..7.
    ToolKind tool() const;
    // The background index held to 0..2.
    BoardBackgroundMode background() const;
    // The ink opacity held to 0..1; 0.85 when it is not a finite number.
    double globalOpacity() const;
    Duration laserLifetime() const;
    Duration fadingLifetime() const;
    // The settings' catalog with its preset selected; for the highlighter a marker preset.
    BrushPresetCatalog catalogFor(ToolKind tool) const;
    // The colour, width and preset of `tool`, its opacity scaled by the global opacity.
    std::shared_ptr<const ToolStyle> styleFor(ToolKind tool) const;
    // The tool's code in the settings' eight-entry legacy table, or none.
    static std::optional<std::int64_t> legacyCodeFor(ToolKind tool);

  private:
    BoardSettings settings_;
};

}  // namespace corvane
