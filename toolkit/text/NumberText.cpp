/*
 * Parses whole strings into doubles and 64-bit integers with from_chars, which ignores the locale.
 * Each parser strips the sign itself, checks how the rest begins, and returns nullopt unless
 * from_chars succeeds and consumes every character. parseReal only adds the non-finite words and
 * leaves everything else to parseDecimalReal.
 */
#include "toolkit/text/NumberText.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace toolkit {

std::optional<double> parseDecimalReal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Only a digit or a decimal point may start the number: from_chars would also take a second
    // sign and its own spellings of the non-finite values ("inf", "nan").
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.')) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Out-of-range values set error, and trailing text leaves end short: "1.5x" stops at the x and
    // is refused.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // Negating afterwards keeps the sign of zero, so "-0" gives -0.0.
    return negative ? -value : value;
}

std::optional<std::int64_t> parseInteger(std::string_view text, bool hexadecimal) {
    constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // More than two characters are required, so a bare "0x" stays decimal, stops at the x and is
    // refused.
    if (hexadecimal && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // from_chars would take a second sign; only digits may follow.
    if (text.empty() || text.front() == '-' || text.front() == '+') {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (negative) {
        // The negative range reaches one further than the positive. Magnitude 9223372036854775808
        // is accepted only with a minus and returned as min() directly, because its positive
        // counterpart does not fit in int64 to be negated.
        if (magnitude > kMaxPositive + 1) {
            return std::nullopt;
        }
        return magnitude == kMaxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                             : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > kMaxPositive) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
}

std::optional<double> parseReal(std::string_view text, bool nonFiniteWords) {
    if (nonFiniteWords) {
        const bool negative = text.starts_with('-');
        // The condition covers both signs: one character is dropped after either '-' or '+', else
        // none. A sign on NaN is accepted but has no effect on the result.
        const std::string_view word = text.substr(negative || text.starts_with('+') ? 1 : 0);
        if (word == "NaN") {
            return std::numeric_limits<double>::quiet_NaN();
        }
        if (word == "Infinity") {
            return negative ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
        }
    }
    return parseDecimalReal(text);
}

}  // namespace toolkit
