#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Shortens every full path of the pen-dynamics library in a message to ".../" and its file
// name, so that a shared diagnostics report does not show where the user's programs live.
// A path here runs from a "/" up to the last "/" before the library's file name
// (libcorvane_ink.dylib, corvane_ink.dll or libcorvane_ink.so) and holds no line break,
// apostrophe, parenthesis or comma, with at least one character between its two slashes.
std::string redactLibraryPaths(std::string_view message);

}  // namespace corvane
