#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace toolkit {

// One step of decoding UTF-8: the code point at a position and how many bytes it takes. A byte
// that does not start a well-formed sequence of RFC 3629 (stray continuation, overlong form,
// surrogate, beyond U+10FFFF, cut short) is one invalid step of length 1.
struct Utf8Step {
    char32_t codePoint;
    std::size_t length;
    bool valid;
};

Utf8Step decodeUtf8At(std::string_view text, std::size_t position);

// For a byte that does not start a well-formed sequence: how many bytes from `position` are the
// longest prefix of one (the maximal subpart, which one U+FFFD replaces); 0 when the byte cannot
// start a sequence at all.
std::size_t utf8MaximalSubpart(std::string_view text, std::size_t position);

// The offset of the first byte that does not start a well-formed sequence; none for UTF-8 text.
std::optional<std::size_t> firstInvalidUtf8(std::string_view text);

bool isValidUtf8(std::string_view text);

// The longest prefix of `text` of at most `maxBytes` bytes that does not cut a well-formed
// sequence in two.
std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);

// U+FFFD REPLACEMENT CHARACTER in UTF-8: what stands for bytes that are not UTF-8.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// How many bytes from `position`, which starts no well-formed sequence, one U+FFFD stands for:
// the maximal subpart, or the byte alone when it cannot start a sequence.
std::size_t utf8ReplacedLength(std::string_view text, std::size_t position);

// `text` with U+FFFD in place of each ill-formed part (`utf8ReplacedLength`): UTF-8 text for
// bytes that need not be, such as a file name on this system.
std::string withReplacementCharacters(std::string_view text);

}  // namespace toolkit
