#include "settings/ToolbarLayoutSettings.h"

#include <functional>

#include "settings/LenientJsonReader.h"

namespace corvane {

ToolbarLayoutSettings ToolbarLayoutSettings::fromObject(const nlohmann::ordered_json& value,
                                                        const ToolbarLayoutSettings& fallback) {
    using Reader = LenientJsonReader;
    if (!value.is_object()) {
        return fallback;
    }
    return ToolbarLayoutSettings(
        Reader::text(Reader::find(value, "dock")).value_or(fallback.dock_));
}

nlohmann::ordered_json ToolbarLayoutSettings::toJsonMap() const {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["dock"] = dock_;
    return map;
}

std::size_t ToolbarLayoutSettings::hash() const {
    return std::hash<std::string>{}(dock_);
}

}  // namespace corvane
