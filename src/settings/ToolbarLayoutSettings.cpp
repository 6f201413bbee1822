/*
 * Converts the dock text to and from its JSON object and hashes it; the text is not compared with
 * a list of known docks, so an unfamiliar one is carried along.
 */
#include "settings/ToolbarLayoutSettings.h"

#include <functional>

#include "json/LenientJsonReader.h"

namespace corvane {

ToolbarLayoutSettings ToolbarLayoutSettings::fromObject(const nlohmann::ordered_json& value,
                                                        const ToolbarLayoutSettings& fallback) {
    constexpr const LenientJsonReader& reader = kSettingsFileReader;
    if (!value.is_object()) {
        return fallback;
    }
    return ToolbarLayoutSettings(
        reader.text(reader.member(value, "dock")).value_or(fallback.dock_));
}

nlohmann::ordered_json ToolbarLayoutSettings::toJsonMap() const {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["dock"] = dock_;
    return map;
}

std::size_t ToolbarLayoutSettings::hash() const {
    // With a single field there is nothing to combine, so its own hash serves.
    return std::hash<std::string>{}(dock_);
}

}  // namespace corvane
