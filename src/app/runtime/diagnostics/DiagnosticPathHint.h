#pragma once

#include <string>
#include <string_view>

namespace corvane {

// A path shortened for diagnostics, so that a shared snapshot or log names the file without
// the user's folders: "\" read as "/", empty parts dropped, then ".../" + the last two parts.
// One part is given as it is; a path without parts (only separators, or empty) is its own hint.
// Bytes that are not UTF-8 read as U+FFFD.
std::string diagnosticPathHint(std::string_view path);

}  // namespace corvane
