#pragma once

#include <string_view>

namespace corvane {

// Which input device the user prefers; written by name. Only carried through loads and saves.
// `automatic` is written "auto".
enum class InputDevicePreference { vellumPointer, automatic, mouse, pen, touch };

// "vellumPointer", "auto", "mouse", "pen" or "touch".
std::string_view inputDevicePreferenceName(InputDevicePreference preference);
// The value whose name equals the text exactly; `vellumPointer` for any other text.
InputDevicePreference inputDevicePreferenceFromName(std::string_view name);

}  // namespace corvane
