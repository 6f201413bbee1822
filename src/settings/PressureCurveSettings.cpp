/*
 * Converts the pressure curve to and from its JSON object and hashes it, with each field falling
 * back on its own when reading.
 */
#include "settings/PressureCurveSettings.h"

#include <cmath>

#include "json/LenientJsonReader.h"
#include "settings/SettingsHash.h"

namespace corvane {

PressureCurveSettings PressureCurveSettings::fromObject(const nlohmann::ordered_json& value,
                                                        const PressureCurveSettings& fallback) {
    constexpr const LenientJsonReader& reader = kSettingsFileReader;
    if (!value.is_object()) {
        return fallback;
    }
    auto points = reader.realList(reader.member(value, "control_points"));
    if (points) {
        for (double& point : *points) {
            // JSON has no form for NaN or infinity; the library would write such a point as null.
            if (!std::isfinite(point)) {
                point = 0.0;
            }
        }
    }
    // A list that was read replaces the fallback's points even when it is empty; the two are not
    // merged.
    return PressureCurveSettings(
        reader.boolean(reader.member(value, "enabled")).value_or(fallback.enabled_),
        points ? std::move(*points) : std::vector<double>(fallback.controlPoints_));
}

nlohmann::ordered_json PressureCurveSettings::toJsonMap() const {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["enabled"] = enabled_;
    map["control_points"] = controlPoints_;
    return map;
}

// Points are added in order, as equality compares them by position. 0.0 and -0.0 are equal and
// hash alike under std::hash.
std::size_t PressureCurveSettings::hash() const {
    SettingsHash hash;
    hash.add(enabled_);
    for (const double point : controlPoints_) {
        hash.add(point);
    }
    return hash.value();
}

}  // namespace corvane
