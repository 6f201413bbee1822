#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Where JSON text first breaks the grammar and why, for the message of a refused file.
struct JsonSyntaxProblem {
    std::size_t offset;  // of the offending byte; the text's size when it ends too soon
    std::string what;    // "control character U+0001 must be escaped", "unexpected end of input"
};

// Walks UTF-8 text byte by byte to its first grammar fault: slow next to the reader's parser,
// and meant only for a text that parser has refused. Nesting depth and the range of numbers are
// not looked at. None when the text is JSON.
std::optional<JsonSyntaxProblem> findJsonSyntaxProblem(std::string_view text);

// The length of the JSON number at the start of `text` (-?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?
// [0-9]+)?), or 0 when none starts there. Inline: the reader checks every number with it.
inline std::size_t jsonNumberLength(std::string_view text) {
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        return at - start;
    };
    if (at < text.size() && text[at] == '-') {
        ++at;
    }
    if (at < text.size() && text[at] == '0') {
        ++at;
    } else if (digits() == 0) {
        return 0;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (digits() == 0) {
            return 0;
        }
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        if (digits() == 0) {
            return 0;
        }
    }
    return at;
}

}  // namespace corvane
