#pragma once

#include <cstddef>

#include <nlohmann/json.hpp>

namespace corvane {

// Whether the permission onboarding was completed. Only carried through loads and saves.
class PermissionOnboardingState {
  public:
    PermissionOnboardingState() = default;
    explicit PermissionOnboardingState(bool completed) : completed_(completed) {}

    bool completed() const { return completed_; }

    // "completed" read as a boolean with the fallback's as default; anything but an object
    // gives the fallback.
    static PermissionOnboardingState fromObject(const nlohmann::ordered_json& value,
                                                const PermissionOnboardingState& fallback);
    nlohmann::ordered_json toJsonMap() const;

    std::size_t hash() const { return completed_ ? 1u : 0u; }
    friend bool operator==(const PermissionOnboardingState&,
                           const PermissionOnboardingState&) = default;

  private:
    bool completed_ = false;
};

}  // namespace corvane
