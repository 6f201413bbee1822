#pragma once

#include <cstddef>

#include <nlohmann/json.hpp>

namespace corvane {

// The recording switches of the settings file. Only carried through loads and saves.
class RecordingDefaults {
  public:
    RecordingDefaults() = default;
    RecordingDefaults(bool enabledByDefault, bool includeSystemAudio, bool includeMicrophone)
        : enabledByDefault_(enabledByDefault),
          includeSystemAudio_(includeSystemAudio),
          includeMicrophone_(includeMicrophone) {}

    bool enabledByDefault() const { return enabledByDefault_; }
    bool includeSystemAudio() const { return includeSystemAudio_; }
    bool includeMicrophone() const { return includeMicrophone_; }

    // "enabled_by_default", "include_system_audio", "include_microphone" read as booleans with
    // the fallback's fields as defaults; anything but an object gives the fallback.
    static RecordingDefaults fromObject(const nlohmann::ordered_json& value,
                                        const RecordingDefaults& fallback);
    nlohmann::ordered_json toJsonMap() const;

    std::size_t hash() const;
    friend bool operator==(const RecordingDefaults&, const RecordingDefaults&) = default;

  private:
    bool enabledByDefault_ = false;
    bool includeSystemAudio_ = false;
    bool includeMicrophone_ = false;
};

}  // namespace corvane
