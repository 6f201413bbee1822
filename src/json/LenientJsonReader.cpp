#include "json/LenientJsonReader.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "json/JsonDocument.h"
#include "time/IsoTime.h"
#include "toolkit/text/AsciiText.h"
#include "toolkit/text/NumberText.h"
#include "toolkit/text/WhiteSpace.h"

namespace corvane {
namespace {

constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
// -2^63 is exact as a double; 2^63 is the first value beyond the range.
constexpr double kTwoTo63 = 9223372036854775808.0;

}  // namespace

const LenientJsonReader::Json& LenientJsonReader::member(const Json& object, std::string_view key) {
    static const Json null;
    if (!object.is_object()) {
        return null;
    }
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

std::string_view LenientJsonReader::trim(std::string_view text) const {
    return rules_.unicodeWhiteSpace ? toolkit::trimWhiteSpace(text) : toolkit::trimAsciiSpace(text);
}

std::optional<std::int64_t> LenientJsonReader::integerFromText(std::string_view text) const {
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (rules_.hexadecimalIntegerTexts && text.size() > 2 && text[0] == '0' &&
        (text[1] == 'x' || text[1] == 'X')) {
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

std::optional<double> LenientJsonReader::realFromText(std::string_view text) const {
    text = trim(text);
    if (rules_.nonFiniteRealTexts) {
        const bool negative = text.starts_with('-');
        const std::string_view word = text.substr(negative || text.starts_with('+') ? 1 : 0);
        if (word == "NaN") {
            return std::numeric_limits<double>::quiet_NaN();
        }
        if (word == "Infinity") {
            return negative ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
        }
    }
    return toolkit::parseDecimalReal(text);
}

std::optional<std::int64_t> LenientJsonReader::integer(const Json& value) const {
    if (const auto literal = JsonDocument::numberBeyondDouble(value)) {
        throw UnreadableNumberError("the number " + std::string(*literal) +
                                    " is beyond the range of a real and has no integer value");
    }
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= kMaxPositive) {
            return static_cast<std::int64_t>(number);
        }
        return rules_.saturateIntegers ? std::optional<std::int64_t>(kMaxPositive) : std::nullopt;
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double truncated = std::trunc(value.get<double>());
        if (!std::isfinite(truncated)) {
            return std::nullopt;
        }
        if (truncated >= kTwoTo63) {
            return rules_.saturateIntegers
                       ? std::optional<std::int64_t>(std::numeric_limits<std::int64_t>::max())
                       : std::nullopt;
        }
        if (truncated < -kTwoTo63) {
            return rules_.saturateIntegers
                       ? std::optional<std::int64_t>(std::numeric_limits<std::int64_t>::min())
                       : std::nullopt;
        }
        return static_cast<std::int64_t>(truncated);
    }
    if (value.is_string()) {
        return integerFromText(value.get_ref<const std::string&>());
    }
    return std::nullopt;
}

std::optional<double> LenientJsonReader::real(const Json& value) const {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (const auto literal = JsonDocument::numberBeyondDouble(value)) {
        return literal->starts_with('-') ? -std::numeric_limits<double>::infinity()
                                         : std::numeric_limits<double>::infinity();
    }
    if (value.is_string()) {
        return realFromText(value.get_ref<const std::string&>());
    }
    return std::nullopt;
}

std::optional<bool> LenientJsonReader::boolean(const Json& value) const {
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_string()) {
        return toolkit::equalsIgnoringAsciiCase(value.get_ref<const std::string&>(), "true");
    }
    return std::nullopt;
}

std::optional<std::string> LenientJsonReader::text(const Json& value) const {
    if (!value.is_string()) {
        return std::nullopt;
    }
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty() && !rules_.emptyTextIsAText) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::vector<double>> LenientJsonReader::realList(const Json& value) const {
    if (!value.is_array()) {
        return std::nullopt;
    }
    std::vector<double> numbers;
    numbers.reserve(value.size());
    for (const auto& element : value) {
        numbers.push_back(real(element).value_or(0.0));
    }
    return numbers;
}

std::optional<NotatedInstant> LenientJsonReader::time(const Json& value,
                                                      const LocalZone& zone) const {
    if (!value.is_string()) {
        return std::nullopt;
    }
    return parseNotatedIsoTime(value.get_ref<const std::string&>(), zone);
}

}  // namespace corvane
