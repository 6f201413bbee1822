#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/DiagnosticEvent.h"

namespace corvane {

// Lenient readings of recorded events, for reports that look back at what happened. Each takes
// an event that may be absent (then the reading is absent too); a property whose value is null
// counts as absent.
namespace diagnostic_readings {

// The most recent event with this name, or nullptr.
const DiagnosticEvent* lastEventNamed(const std::vector<DiagnosticEvent>& events,
                                      std::string_view name);

// A value written as text: strings as they are, numbers and booleans as JSON writes them (NaN
// and the infinities by name), lists and maps as compact JSON.
std::string textForm(const DiagnosticValue& value);

// A non-empty string as it is; any other present value by its text form; else absent.
std::optional<std::string> stringProperty(const DiagnosticEvent* event, std::string_view key);
// An integer as it is; another number truncated (absent when it does not fit); a string read
// as a decimal integer, surrounding white space allowed (absent when it does not parse).
std::optional<std::int64_t> integerProperty(const DiagnosticEvent* event, std::string_view key);
// A bool as it is; a number is true when not zero; a string is true when it is "true" in any
// case, false otherwise.
std::optional<bool> boolProperty(const DiagnosticEvent* event, std::string_view key);

}  // namespace diagnostic_readings

}  // namespace corvane
