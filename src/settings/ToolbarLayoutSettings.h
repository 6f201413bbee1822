#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace corvane {

// Where the toolbar docks. Only carried through loads and saves.
class ToolbarLayoutSettings {
  public:
    ToolbarLayoutSettings() = default;
    explicit ToolbarLayoutSettings(std::string dock) : dock_(std::move(dock)) {}

    // Any non-empty text; "floating" by default.
    const std::string& dock() const { return dock_; }

    // "dock" read as a non-empty text with the fallback's as default; anything but an object
    // gives the fallback.
    static ToolbarLayoutSettings fromObject(const nlohmann::ordered_json& value,
                                            const ToolbarLayoutSettings& fallback);
    nlohmann::ordered_json toJsonMap() const;

    std::size_t hash() const;
    friend bool operator==(const ToolbarLayoutSettings&, const ToolbarLayoutSettings&) = default;

  private:
    std::string dock_ = "floating";
};

}  // namespace corvane
