#pragma once

#include <string_view>

namespace toolkit {

// Words that people type into files and command lines, trimmed and compared by ASCII rules
// alone, the same in every locale.

// The text without ASCII white space (space, tab, line feed, vertical tab, form feed, carriage
// return) at either end.
std::string_view trimAsciiSpace(std::string_view text);

// True when the texts are equal once the ASCII letters A to Z are taken as a to z.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace toolkit
