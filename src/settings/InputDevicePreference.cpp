/*
 * Translates between the preference values and their stored names through one shared table,
 * scanned from the top in both directions, so a name written by one function reads back as the
 * same value in the other.
 */
#include "settings/InputDevicePreference.h"

#include <array>

namespace corvane {
namespace {

// The first row must stay first: its name is also the answer for a value that has no row.
constexpr std::array<std::pair<InputDevicePreference, std::string_view>, 5> kNames = {{
    {InputDevicePreference::vellumPointer, "vellumPointer"},
    {InputDevicePreference::automatic, "auto"},
    {InputDevicePreference::mouse, "mouse"},
    {InputDevicePreference::pen, "pen"},
    {InputDevicePreference::touch, "touch"},
}};

}  // namespace

std::string_view inputDevicePreferenceName(InputDevicePreference preference) {
    for (const auto& [value, name] : kNames) {
        if (value == preference) {
            return name;
        }
    }
    return kNames.front().second;
}

InputDevicePreference inputDevicePreferenceFromName(std::string_view name) {
    for (const auto& [value, valueName] : kNames) {
        if (valueName == name) {
            return value;
        }
    }
    return InputDevicePreference::vellumPointer;
}

}  // namespace corvane
