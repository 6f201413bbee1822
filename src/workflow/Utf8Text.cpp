/*
 * Decodes UTF-8 one step at a time, and builds validation, trimming and cutting to a byte limit on
 * that step. decodeUtf8At gives a length of at least 1 even for invalid bytes, so the loops that
 * add it to their position move on through damaged text and come to an end.
 */
#include "workflow/Utf8Text.h"

#include <algorithm>

namespace corvane {

namespace {

constexpr bool isContinuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

}  // namespace

Utf8Step decodeUtf8At(std::string_view text, std::size_t position) {
    const Utf8Step invalid{0xFFFD, 1, false};
    // The position must lie inside the text; nothing here checks it, and the loops below test it
    // before the call.
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80U) {
        return {lead, 1, true};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    // The lowest code point that needs this length. C0 80 decodes to 0, below 0x80, and is refused
    // as overlong.
    char32_t smallest = 0;
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
        codePoint = lead & 0x1FU;
        smallest = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
        codePoint = lead & 0x0FU;
        smallest = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
        codePoint = lead & 0x07U;
        smallest = 0x10000;
    } else {
        return invalid;
    }
    if (text.size() - position < length) {
        return invalid;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[position + i]);
        if (!isContinuation(byte)) {
            return invalid;
        }
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC.
        codePoint = (codePoint << 6U) | (byte & 0x3FU);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return invalid;
    }
    return {codePoint, length, true};
}

bool isValidUtf8(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        if (static_cast<unsigned char>(text[position]) < 0x80U) {
            ++position;
            continue;
        }
        const Utf8Step step = decodeUtf8At(text, position);
        if (!step.valid) {
            return false;
        }
        position += step.length;
    }
    return true;
}

bool isWhiteSpace(char32_t codePoint) {
    return (codePoint >= 0x09 && codePoint <= 0x0D) || codePoint == 0x20 || codePoint == 0x85 ||
           codePoint == 0xA0 || codePoint == 0x1680 ||
           (codePoint >= 0x2000 && codePoint <= 0x200A) || codePoint == 0x2028 ||
           codePoint == 0x2029 || codePoint == 0x202F || codePoint == 0x205F ||
           codePoint == 0x3000 || codePoint == 0xFEFF;
}

std::string_view trimWhiteSpace(std::string_view text) {
    // begin starts behind end, so a text of nothing but white space leaves them that way and
    // yields an empty view.
    std::size_t begin = text.size();
    std::size_t end = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        const Utf8Step step = decodeUtf8At(text, position);
        if (!(step.valid && isWhiteSpace(step.codePoint))) {
            begin = std::min(begin, position);
            // Moved on at each step that is not white space, so inner spaces stay: " a b " gives
            // begin 1 and end 4.
            end = position + step.length;
        }
        position += step.length;
    }
    return begin < end ? text.substr(begin, end - begin) : std::string_view{};
}

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t length = decodeUtf8At(text, end).length;
        // With "a" followed by a three-byte character and a limit of 3, 1 + 3 exceeds the limit
        // and the result is "a".
        if (end + length > maxBytes) {
            break;
        }
        end += length;
    }
    return text.substr(0, end);
}

}  // namespace corvane
