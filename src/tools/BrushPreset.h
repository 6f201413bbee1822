#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "tools/BrushKind.h"

namespace corvane {

// One tuning of a brush kind: radius range, opacity, smoothing, resampling, pressure curve,
// tapers, speed-dependent opacity, footprint shape, hardness and grain. An immutable value that
// compares by value: all eighteen fields equal, numbers numerically (NaN is never equal).
class BrushPreset {
  public:
    // The eighteen fields in their order; the JSON key of each is given beside it. The defaults
    // are the numbers of the built-in pressure pen, with no id and no name.
    struct Fields {
        std::string id{};                         // "id": identity in the catalog
        std::string name{};                       // "name": shown to the user
        BrushKind kind = BrushKind::pressurePen;  // "kind", written by name
        double minRadius = 1.0;             // "min_radius": smallest dab radius, logical pixels
        double maxRadius = 2.0;             // "max_radius": twice this is a style's thickness
        double opacity = 1.0;               // "opacity", 0.0..1.0
        double smoothingWeight = 0.2;       // "smoothing_weight", 0.0..0.95
        double resampleDistance = 0.8;      // "resample_distance", logical pixels
        double pressureMin = 0.0;           // "pressure_min": low end of the curve's input
        double pressureMax = 1.0;           // "pressure_max": high end of the curve's input
        double pressureGamma = 1.0;         // "pressure_gamma": exponent of the curve
        double startTaper = 0.0;            // "start_taper"
        double endTaper = 0.0;              // "end_taper"
        double velocityOpacity = 0.0;       // "velocity_opacity": how much speed lowers opacity
        double footprintAspectRatio = 1.0;  // "footprint_aspect_ratio": 1.0 is round
        double rotationDegrees = 0.0;       // "rotation_degrees"
        double hardness = 1.0;              // "hardness", 0.0..1.0
        double grain = 0.0;                 // "grain", 0.0..1.0
    };

    explicit BrushPreset(Fields fields) : fields_(std::move(fields)) {}

    const Fields& fields() const { return fields_; }
    const std::string& id() const { return fields_.id; }
    const std::string& name() const { return fields_.name; }
    BrushKind kind() const { return fields_.kind; }
    double minRadius() const { return fields_.minRadius; }
    double maxRadius() const { return fields_.maxRadius; }
    double opacity() const { return fields_.opacity; }
    double smoothingWeight() const { return fields_.smoothingWeight; }
    double resampleDistance() const { return fields_.resampleDistance; }
    double pressureMin() const { return fields_.pressureMin; }
    double pressureMax() const { return fields_.pressureMax; }
    double pressureGamma() const { return fields_.pressureGamma; }
    double startTaper() const { return fields_.startTaper; }
    double endTaper() const { return fields_.endTaper; }
    double velocityOpacity() const { return fields_.velocityOpacity; }
    double footprintAspectRatio() const { return fields_.footprintAspectRatio; }
    double rotationDegrees() const { return fields_.rotationDegrees; }
    double hardness() const { return fields_.hardness; }
    double grain() const { return fields_.grain; }

    // Reads a preset from a decoded JSON value, field by field, with `fallback`'s values for what
    // is missing or unreadable; never fails. A value that is not an object, or an id or name that
    // ends up empty, gives `fallback` itself. Numbers may be JSON numbers or numeric texts; texts
    // that do not parse, and those naming non-finite values, take the fallback's value.
    static BrushPreset fromObject(const nlohmann::ordered_json& value, const BrushPreset& fallback);

    // The JSON object with the eighteen keys in field order, every number as a real.
    nlohmann::ordered_json toJsonMap() const;

    std::size_t hash() const;

    friend bool operator==(const BrushPreset& a, const BrushPreset& b);

  private:
    Fields fields_;
};

}  // namespace corvane

template <>
struct std::hash<corvane::BrushPreset> {
    std::size_t operator()(const corvane::BrushPreset& preset) const { return preset.hash(); }
};
