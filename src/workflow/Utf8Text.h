#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

// One step of decoding UTF-8: the code point at a position and how many bytes it takes. A byte
// that does not start a well-formed sequence (stray continuation, overlong form, surrogate,
// beyond U+10FFFF, cut short) is one invalid step of length 1.
struct Utf8Step {
    char32_t codePoint;
    std::size_t length;
    bool valid;
};

Utf8Step decodeUtf8At(std::string_view text, std::size_t position);

bool isValidUtf8(std::string_view text);

// White space as people type it: the ASCII spaces and line breaks (tab to carriage return),
// next line, no-break spaces, the typographic spaces, the line and paragraph separators, the
// ideographic space and the byte-order mark.
bool isWhiteSpace(char32_t codePoint);

// The text without white space at either end. Invalid bytes are not white space.
std::string_view trimWhiteSpace(std::string_view text);

// The longest prefix of `text` of at most `maxBytes` bytes that does not cut a well-formed
// sequence in two.
std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);

}  // namespace corvane
