#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvane {

// The pressure curve of the settings file. Only carried through loads and saves: nothing in the
// system applies it.
class PressureCurveSettings {
  public:
    PressureCurveSettings() = default;
    PressureCurveSettings(bool enabled, std::vector<double> controlPoints)
        : enabled_(enabled), controlPoints_(std::move(controlPoints)) {}

    bool enabled() const { return enabled_; }
    // Any number of points, none included.
    const std::vector<double>& controlPoints() const { return controlPoints_; }

    // "enabled" (boolean) and "control_points" (list of reals) of an object, each with the
    // fallback's field as default; anything but an object gives the fallback. A point that is
    // not finite reads as 0.0, so that the value can always be written again.
    static PressureCurveSettings fromObject(const nlohmann::ordered_json& value,
                                            const PressureCurveSettings& fallback);
    // {"enabled", "control_points"}.
    nlohmann::ordered_json toJsonMap() const;

    std::size_t hash() const;
    // Points compare numerically and position by position; a NaN point is unequal to all.
    friend bool operator==(const PressureCurveSettings&, const PressureCurveSettings&) = default;

  private:
    bool enabled_ = false;
    std::vector<double> controlPoints_ = {0.0, 1.0};
};

}  // namespace corvane
