#include "workflow/LenientJson.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

#include "workflow/IsoTime.h"
#include "workflow/WhiteSpace.h"

namespace corvane::lenient_json {

namespace {

// The text without surrounding white space and without one leading plus sign before a digit or
// a point (std::from_chars accepts a minus sign only).
std::string_view numberText(std::string_view raw) {
    std::string_view trimmed = trimWhiteSpace(raw);
    if (trimmed.size() > 1 && trimmed.front() == '+' &&
        ((trimmed[1] >= '0' && trimmed[1] <= '9') || trimmed[1] == '.')) {
        trimmed.remove_prefix(1);
    }
    return trimmed;
}

}  // namespace

const Json& member(const Json& object, const char* key) {
    static const Json null;
    if (!object.is_object()) {
        return null;
    }
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

std::optional<std::string> text(const Json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    return value.get_ref<const std::string&>();
}

std::optional<double> real(const Json& value) {
    if (value.is_number_float()) {
        return value.get<double>();
    }
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return static_cast<double>(value.get<std::int64_t>());
    }
    if (value.is_number_unsigned()) {
        return static_cast<double>(value.get<std::uint64_t>());
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    const std::string_view digits = numberText(value.get_ref<const std::string&>());
    if (digits.empty() || digits.front() == '+') {
        return std::nullopt;
    }
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    if (error != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(parsed)) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<std::int64_t> integer(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(unsignedValue);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double truncated = std::trunc(value.get<double>());
        // -2^63 is exact as a double; 2^63 is the first value beyond the range.
        constexpr double kLimit = 9223372036854775808.0;
        if (!std::isfinite(truncated) || truncated < -kLimit || truncated >= kLimit) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(truncated);
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    const std::string_view digits = numberText(value.get_ref<const std::string&>());
    const std::size_t signLength = !digits.empty() && digits.front() == '-' ? 1 : 0;
    if (digits.size() == signLength) {
        return std::nullopt;
    }
    for (std::size_t i = signLength; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') {
            return std::nullopt;
        }
    }
    std::int64_t parsed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return parsed;
}

bool boolean(const Json& value) {
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (!value.is_string()) {
        return false;
    }
    const auto& raw = value.get_ref<const std::string&>();
    constexpr std::string_view kTrue = "true";
    if (raw.size() != kTrue.size()) {
        return false;
    }
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char lower =
            raw[i] >= 'A' && raw[i] <= 'Z' ? static_cast<char>(raw[i] - 'A' + 'a') : raw[i];
        if (lower != kTrue[i]) {
            return false;
        }
    }
    return true;
}

std::optional<Instant> time(const Json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    return parseIsoTime(value.get_ref<const std::string&>());
}

}  // namespace corvane::lenient_json
