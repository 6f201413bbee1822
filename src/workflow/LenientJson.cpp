/*
 * Converts single JSON values into the types the model uses, accepting text where a number,
 * boolean or time is expected. A caller fetches a value with `member` and hands it to one of the
 * readers, which works because a missing key comes back as a JSON null and the readers treat null
 * like any other unsuitable type. The functions share no state.
 */
#include "workflow/LenientJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>
#include <system_error>

#include "time/IsoTime.h"
#include "toolkit/text/AsciiText.h"
#include "toolkit/text/NumberText.h"
#include "workflow/WhiteSpace.h"

namespace corvane::lenient_json {

const Json& member(const Json& object, const char* key) {
    // Static because the function returns a reference, which must outlive the call. A found member
    // is likewise a reference into `object`, valid only while that object lives.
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
    // The library's is_number_integer is also true for unsigned values, so these are excluded here
    // and converted below; read as signed, those above 2^63 - 1 would turn negative.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return static_cast<double>(value.get<std::int64_t>());
    }
    if (value.is_number_unsigned()) {
        return static_cast<double>(value.get<std::uint64_t>());
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    return toolkit::parseDecimalReal(trimWhiteSpace(value.get_ref<const std::string&>()));
}

std::optional<std::int64_t> integer(const Json& value) {
    // Tested before is_number_integer, which would accept unsigned values too. 9223372036854775808
    // is one above the signed maximum and gives none.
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
        // Truncating comes before the range test, so -2.9 gives -2. The test must precede the
        // cast, as casting an out-of-range double is undefined behaviour.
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
    std::string_view digits = trimWhiteSpace(value.get_ref<const std::string&>());
    const std::size_t signLength = digits.starts_with('+') || digits.starts_with('-') ? 1 : 0;
    // Refuses an empty text, a lone sign, "12.5" and "1e3". It also refuses "+-5", which would
    // otherwise be read as -5 once the plus sign is removed.
    if (digits.size() == signLength ||
        !std::all_of(digits.begin() + static_cast<std::ptrdiff_t>(signLength), digits.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);  // std::from_chars takes a minus sign only
    }
    std::int64_t parsed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    // All characters are digits by now, so what can still fail is a number too large for 64 bits.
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
    return toolkit::equalsIgnoringAsciiCase(value.get_ref<const std::string&>(), "true");
}

std::optional<Instant> time(const Json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    return parseIsoTime(value.get_ref<const std::string&>());
}

}  // namespace corvane::lenient_json
