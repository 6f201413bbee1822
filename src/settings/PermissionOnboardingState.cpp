/*
 * Converts the onboarding flag to and from its JSON object, where reading and writing must use the
 * same key for a saved value to survive a reload.
 */
#include "settings/PermissionOnboardingState.h"

#include "json/LenientJsonReader.h"

namespace corvane {

PermissionOnboardingState PermissionOnboardingState::fromObject(
    const nlohmann::ordered_json& value, const PermissionOnboardingState& fallback) {
    constexpr const LenientJsonReader& reader = kSettingsFileReader;
    if (!value.is_object()) {
        return fallback;
    }
    // The fallback's flag is used only when the reader yields nothing; a false that was read is
    // kept.
    return PermissionOnboardingState(
        reader.boolean(reader.member(value, "completed")).value_or(fallback.completed_));
}

nlohmann::ordered_json PermissionOnboardingState::toJsonMap() const {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["completed"] = completed_;
    return map;
}

}  // namespace corvane
