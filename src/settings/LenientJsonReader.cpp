/*
 * Turns loosely typed JSON values into plain C++ values, giving nothing where a value cannot be
 * read so that the caller can fall back. A lookup with `find` comes first, and its pointer, null
 * for a missing key, goes straight into one of the typed readers. Those test the JSON type before
 * extracting, since the library throws on a mismatched type, and hand texts to the two text
 * parsers. No state is kept between calls.
 */
#include "settings/LenientJsonReader.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "toolkit/text/AsciiText.h"
#include "toolkit/text/NumberText.h"

namespace corvane {
namespace {

// Truncates toward zero; values beyond the 64-bit range stick to its ends.
std::int64_t truncateSaturating(double value) {
    // 2^63 is exact as a double, while the largest 64-bit integer, 2^63 - 1, is not and would
    // round up to it.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // 2^63 itself is already one too many, hence `>=` here, but -2^63 still fits, hence the strict
    // `<` below. Casting a double outside the range is undefined. NaN passes both tests, so
    // callers must sort it out first.
    if (value >= kTwoTo63) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value < -kTwoTo63) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(std::trunc(value));
}

}  // namespace

// Strips the sign, then the prefix, and reads the rest as an unsigned magnitude: "-0x10" leaves
// "10" in base 16, which is 16, and gives -16.
std::optional<std::int64_t> LenientJsonReader::parseIntegerText(std::string_view text) {
    text = toolkit::trimAsciiSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" has no digits after the prefix, so it stays decimal and fails below at the "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // from_chars would take a second sign; only digits may follow.
    if (text.empty() || text.front() == '-' || text.front() == '+') {
        return std::nullopt;
    }
    // Unsigned, because the magnitude of the lowest value, 2^63, does not fit the signed type.
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // Stopping early counts as failure too, so "12a" gives nothing instead of 12.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
    if (negative) {
        if (magnitude > kMaxPositive + 1) {
            return std::nullopt;
        }
        // The lowest value is returned directly, since 2^63 cannot be held as a positive signed
        // number and then negated.
        return magnitude == kMaxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                             : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > kMaxPositive) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
}

std::optional<double> LenientJsonReader::parseRealText(std::string_view text) {
    text = toolkit::trimAsciiSpace(text);
    const bool negative = text.starts_with('-');
    // The sign is dropped only to compare the words; an ordinary number is parsed from the text
    // with its sign still on.
    const std::string_view word = text.substr(negative || text.starts_with('+') ? 1 : 0);
    if (word == "NaN") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (word == "Infinity") {
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    return toolkit::parseDecimalReal(text);
}

const LenientJsonReader::Json* LenientJsonReader::find(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::int64_t> LenientJsonReader::integer(const Json* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    // The library's integer test also holds for unsigned numbers, which need the range check
    // below.
    if (value->is_number_integer() && !value->is_number_unsigned()) {
        return value->get<std::int64_t>();
    }
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        // A number that is too large sticks to the maximum, whereas the same digits in a text give
        // nothing.
        return number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(number);
    }
    if (value->is_number_float()) {
        const double number = value->get<double>();
        if (!std::isfinite(number)) {
            return std::nullopt;
        }
        return truncateSaturating(number);
    }
    if (value->is_string()) {
        return parseIntegerText(value->get_ref<const std::string&>());
    }
    return std::nullopt;
}

std::optional<double> LenientJsonReader::real(const Json* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_number()) {
        return value->get<double>();
    }
    if (value->is_string()) {
        return parseRealText(value->get_ref<const std::string&>());
    }
    return std::nullopt;
}

std::optional<bool> LenientJsonReader::boolean(const Json* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    if (value->is_string()) {
        // A text such as "yes" gives false, not nothing, so the caller's default is not used for
        // it.
        return toolkit::equalsIgnoringAsciiCase(value->get_ref<const std::string&>(), "true");
    }
    return std::nullopt;
}

std::optional<std::string> LenientJsonReader::text(const Json* value) {
    if (value == nullptr || !value->is_string() || value->get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::optional<std::vector<double>> LenientJsonReader::realList(const Json* value) {
    if (value == nullptr || !value->is_array()) {
        return std::nullopt;
    }
    std::vector<double> numbers;
    numbers.reserve(value->size());
    for (const auto& element : *value) {
        // An unreadable element still takes its place, so later ones keep their positions: [1,
        // null, "2"] gives 1, 0, 2. The text "NaN" is readable and stays NaN.
        numbers.push_back(real(&element).value_or(0.0));
    }
    return numbers;
}

}  // namespace corvane
