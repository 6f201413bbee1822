/*
 * Converts the three recording switches to and from a JSON object and hashes them, each switch
 * being read independently of the others.
 */
#include "settings/RecordingDefaults.h"

#include "json/LenientJsonReader.h"
#include "settings/SettingsHash.h"

namespace corvane {

RecordingDefaults RecordingDefaults::fromObject(const nlohmann::ordered_json& value,
                                                const RecordingDefaults& fallback) {
    constexpr const LenientJsonReader& reader = kSettingsFileReader;
    if (!value.is_object()) {
        return fallback;
    }
    // Reads one switch, so that a missing or unreadable key costs only that switch its stored
    // value.
    const auto flag = [&](const char* key, bool fallbackFlag) {
        return reader.boolean(reader.member(value, key)).value_or(fallbackFlag);
    };
    // The constructor takes three booleans in a row, so a swapped pair would still compile; the
    // order here must match its parameters.
    return RecordingDefaults(flag("enabled_by_default", fallback.enabledByDefault_),
                             flag("include_system_audio", fallback.includeSystemAudio_),
                             flag("include_microphone", fallback.includeMicrophone_));
}

nlohmann::ordered_json RecordingDefaults::toJsonMap() const {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["enabled_by_default"] = enabledByDefault_;
    map["include_system_audio"] = includeSystemAudio_;
    map["include_microphone"] = includeMicrophone_;
    return map;
}

std::size_t RecordingDefaults::hash() const {
    // The combination depends on order, so the same flags in different positions generally give
    // different hashes. A new field that equality compares belongs here as well.
    SettingsHash hash;
    hash.add(enabledByDefault_);
    hash.add(includeSystemAudio_);
    hash.add(includeMicrophone_);
    return hash.value();
}

}  // namespace corvane
