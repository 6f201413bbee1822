#pragma once

#include <string_view>

namespace toolkit {

// White space as people type it: the ASCII spaces and line breaks (tab to carriage return),
// next line, no-break spaces, the typographic spaces, the line and paragraph separators, the
// ideographic space and the byte-order mark.
bool isWhiteSpace(char32_t codePoint);

// The UTF-8 text without white space at either end. Invalid bytes are not white space.
std::string_view trimWhiteSpace(std::string_view text);

}  // namespace toolkit
