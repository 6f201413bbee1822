/*
 * Decodes, checks, repairs and cuts UTF-8 text. decodeUtf8At does the decoding, and the scanning
 * functions walk the text by adding its step lengths, which are at least 1 even for bad bytes, so
 * the walks end. Repair advances differently: it asks utf8MaximalSubpart how many bad bytes one
 * replacement character covers.
 */
#include "toolkit/text/Utf8.h"

#include <algorithm>

namespace toolkit {

namespace {

constexpr bool isContinuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

}  // namespace

// Position must be less than text.size(), as the lead byte is read unchecked.
Utf8Step decodeUtf8At(std::string_view text, std::size_t position) {
    const Utf8Step invalid{0xFFFD, 1, false};
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80U) {
        return {lead, 1, true};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    // The least code point that needs this length. Bytes C0 80 decode to 0, below 0x80, and are
    // refused as overlong.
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
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6U) | (byte & 0x3FU);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return invalid;
    }
    return {codePoint, length, true};
}

std::size_t utf8MaximalSubpart(std::string_view text, std::size_t position) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[position + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // Bounds for the second byte alone, narrowed for four leads: E0 and F0 exclude overlong forms,
    // ED excludes surrogates, and F4 excludes code points beyond 0x10FFFF. Later bytes use the
    // full 80 to BF range.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    std::size_t valid = 1;
    // Counts bytes while they could still belong to a sequence: E2 82 41 gives 2, and E0 80 gives
    // 1 because 80 is below A0.
    while (valid < length && position + valid < text.size() &&
           byte(valid) >= (valid == 1 ? low : 0x80) && byte(valid) <= (valid == 1 ? high : 0xBF)) {
        ++valid;
    }
    return valid;
}

std::optional<std::size_t> firstInvalidUtf8(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        // ASCII bytes skip the full decoder, with the same outcome.
        if (static_cast<unsigned char>(text[position]) < 0x80U) {
            ++position;
            continue;
        }
        const Utf8Step step = decodeUtf8At(text, position);
        if (!step.valid) {
            return position;
        }
        position += step.length;
    }
    return std::nullopt;
}

bool isValidUtf8(std::string_view text) {
    return !firstInvalidUtf8(text).has_value();
}

std::size_t utf8ReplacedLength(std::string_view text, std::size_t position) {
    // A byte that starts nothing has subpart 0; raising it to 1 keeps the repair loop moving.
    return std::max<std::size_t>(utf8MaximalSubpart(text, position), 1);
}

std::string withReplacementCharacters(std::string_view text) {
    const std::optional<std::size_t> firstInvalid = firstInvalidUtf8(text);
    if (!firstInvalid) {
        return std::string(text);
    }
    std::string replaced(text.substr(0, *firstInvalid));
    for (std::size_t at = *firstInvalid; at < text.size();) {
        const Utf8Step step = decodeUtf8At(text, at);
        if (step.valid) {
            replaced.append(text.substr(at, step.length));
            at += step.length;
        } else {
            replaced.append(kReplacementCharacter);
            // Skips the whole subpart rather than step.length, which is 1 here. E2 82 41 thus
            // becomes one replacement character and "A", not two and "A".
            at += utf8ReplacedLength(text, at);
        }
    }
    return replaced;
}

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t length = decodeUtf8At(text, end).length;
        // With a limit of 2, "a" followed by a two-byte character stops at 1, since 1 + 2 exceeds
        // 2. Invalid bytes count as one each and are kept.
        if (end + length > maxBytes) {
            break;
        }
        end += length;
    }
    return text.substr(0, end);
}

}  // namespace toolkit
