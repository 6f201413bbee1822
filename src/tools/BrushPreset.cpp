/*
 * Turns one brush preset into JSON and back, and hashes and compares it. Reading goes key by key
 * through a lenient reader, with a fallback preset filling the gaps, and the finished field set is
 * moved into an immutable value. The same eighteen fields are spelled out in reading, writing,
 * hashing and equality, so a new field has to be added to all four. Range limits are applied only
 * while reading; a preset built directly from its fields keeps the numbers it was given.
 */
#include "tools/BrushPreset.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "json/LenientJsonReader.h"

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;

// A number that is not finite (a literal beyond a double) could never be written back.
double readNumber(const Json& object, const char* key, double fallback) {
    const auto value = kBrushPresetReader.real(LenientJsonReader::member(object, key));
    // The test is on the optional, not on the number, so a reading of 0.0 is kept and does not
    // fall back.
    return value && std::isfinite(*value) ? *value : fallback;
}

// The fallback replaces only an absent reading. An empty text that the reader hands back is kept,
// which is why fromObject tests id and name afterwards.
std::string readText(const Json& object, const char* key, const std::string& fallback) {
    return kBrushPresetReader.text(LenientJsonReader::member(object, key)).value_or(fallback);
}

// The lower bound is fixed at 0 and the caller sets the upper: with an upper of 0.95, 1.7 becomes
// 0.95 and -3 becomes 0.
double clampUnit(double value, double upper) {
    return std::clamp(value, 0.0, upper);
}

// Folds one more hash into the running seed. The old seed is shifted back in, so the order of the
// calls matters.
void combineHash(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6U) + (seed >> 2U);
}

std::size_t hashReal(double value) {
    // 0.0 and -0.0 are equal, so they must hash alike.
    return std::hash<double>{}(value == 0.0 ? 0.0 : value);
}

}  // namespace

BrushPreset BrushPreset::fromObject(const nlohmann::ordered_json& value,
                                    const BrushPreset& fallback) {
    if (!value.is_object()) {
        return fallback;
    }
    const Fields& base = fallback.fields_;
    Fields read;
    read.id = readText(value, "id", base.id);
    read.name = readText(value, "name", base.name);
    // Tested after the fallback has filled the gaps: an object without an id passes when the
    // fallback has one, while one with an empty id does not.
    if (read.id.empty() || read.name.empty()) {
        return fallback;
    }
    // The fallback's kind goes in as its name, so a stored kind and a missing one take the same
    // lookup.
    read.kind = brushKindFromName(readText(value, "kind", std::string(brushKindName(base.kind))));
    read.minRadius = readNumber(value, "min_radius", base.minRadius);
    read.maxRadius = readNumber(value, "max_radius", base.maxRadius);
    read.opacity = clampUnit(readNumber(value, "opacity", base.opacity), 1.0);
    // The limit is applied after the fallback is chosen, so a fallback above 0.95 is cut as well.
    read.smoothingWeight =
        clampUnit(readNumber(value, "smoothing_weight", base.smoothingWeight), 0.95);
    read.resampleDistance = readNumber(value, "resample_distance", base.resampleDistance);
    read.pressureMin = readNumber(value, "pressure_min", base.pressureMin);
    read.pressureMax = readNumber(value, "pressure_max", base.pressureMax);
    read.pressureGamma = readNumber(value, "pressure_gamma", base.pressureGamma);
    read.startTaper = readNumber(value, "start_taper", base.startTaper);
    read.endTaper = readNumber(value, "end_taper", base.endTaper);
    read.velocityOpacity = readNumber(value, "velocity_opacity", base.velocityOpacity);
    read.footprintAspectRatio =
        readNumber(value, "footprint_aspect_ratio", base.footprintAspectRatio);
    read.rotationDegrees = readNumber(value, "rotation_degrees", base.rotationDegrees);
    read.hardness = clampUnit(readNumber(value, "hardness", base.hardness), 1.0);
    read.grain = clampUnit(readNumber(value, "grain", base.grain), 1.0);
    return BrushPreset(std::move(read));
}

nlohmann::ordered_json BrushPreset::toJsonMap() const {
    // Reals are stored as JSON reals, so whole numbers keep their fraction ("2.0").
    Json object = Json::object();
    // ordered_json keeps insertion order, so the order of these assignments is the key order of
    // the output.
    object["id"] = fields_.id;
    object["name"] = fields_.name;
    object["kind"] = std::string(brushKindName(fields_.kind));
    object["min_radius"] = fields_.minRadius;
    object["max_radius"] = fields_.maxRadius;
    object["opacity"] = fields_.opacity;
    object["smoothing_weight"] = fields_.smoothingWeight;
    object["resample_distance"] = fields_.resampleDistance;
    object["pressure_min"] = fields_.pressureMin;
    object["pressure_max"] = fields_.pressureMax;
    object["pressure_gamma"] = fields_.pressureGamma;
    object["start_taper"] = fields_.startTaper;
    object["end_taper"] = fields_.endTaper;
    object["velocity_opacity"] = fields_.velocityOpacity;
    object["footprint_aspect_ratio"] = fields_.footprintAspectRatio;
    object["rotation_degrees"] = fields_.rotationDegrees;
    object["hardness"] = fields_.hardness;
    object["grain"] = fields_.grain;
    return object;
}

// Covers the same fields as operator==, with the reals going through hashReal, so that equal
// presets get equal hashes.
std::size_t BrushPreset::hash() const {
    std::size_t seed = 0;
    combineHash(seed, std::hash<std::string>{}(fields_.id));
    combineHash(seed, std::hash<std::string>{}(fields_.name));
    combineHash(seed, static_cast<std::size_t>(fields_.kind));
    for (const double number :
         {fields_.minRadius, fields_.maxRadius, fields_.opacity, fields_.smoothingWeight,
          fields_.resampleDistance, fields_.pressureMin, fields_.pressureMax, fields_.pressureGamma,
          fields_.startTaper, fields_.endTaper, fields_.velocityOpacity,
          fields_.footprintAspectRatio, fields_.rotationDegrees, fields_.hardness, fields_.grain}) {
        combineHash(seed, hashReal(number));
    }
    return seed;
}

// Reals are compared exactly, with no tolerance: 0.8 and 0.8000001 make two different presets.
bool operator==(const BrushPreset& a, const BrushPreset& b) {
    const BrushPreset::Fields& x = a.fields_;
    const BrushPreset::Fields& y = b.fields_;
    return x.id == y.id && x.name == y.name && x.kind == y.kind && x.minRadius == y.minRadius &&
           x.maxRadius == y.maxRadius && x.opacity == y.opacity &&
           x.smoothingWeight == y.smoothingWeight && x.resampleDistance == y.resampleDistance &&
           x.pressureMin == y.pressureMin && x.pressureMax == y.pressureMax &&
           x.pressureGamma == y.pressureGamma && x.startTaper == y.startTaper &&
           x.endTaper == y.endTaper && x.velocityOpacity == y.velocityOpacity &&
           x.footprintAspectRatio == y.footprintAspectRatio &&
           x.rotationDegrees == y.rotationDegrees && x.hardness == y.hardness && x.grain == y.grain;
}

}  // namespace corvane
