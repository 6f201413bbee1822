#pragma once

#include <string_view>

#include "environment/ProcessEnvironment.h"

namespace corvane {

// Whether native pen samples from the host reach the board, and where that was decided.
struct NativeInputFeatureFlag {
    static constexpr std::string_view kVariable = "CORVANE_NATIVE_INPUT";
    static constexpr std::string_view kEnvironmentSource = "environment";

    bool enabled = false;
    std::string_view source = kEnvironmentSource;

    // Missing or empty is off; otherwise the value, lower-cased but not trimmed, is on when it
    // is "1", "true", "on" or "enabled", and off for anything else.
    static NativeInputFeatureFlag fromEnvironment(const ProcessEnvironment& environment);

    friend bool operator==(const NativeInputFeatureFlag&, const NativeInputFeatureFlag&) = default;
};

}  // namespace corvane
