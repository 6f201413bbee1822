/*
 * Finds recorded events by name and reads their properties as text, integers or booleans, whatever
 * JSON type they were stored with. The typed readings share one lookup that folds a missing event,
 * a missing key and a null value into one absent result, so a caller can pass on the outcome of a
 * search without checking it. What cannot be converted becomes absent instead of raising an error.
 */
#include "app/runtime/diagnostics/DiagnosticEventReadings.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "toolkit/text/AsciiText.h"
#include "toolkit/text/WhiteSpace.h"

namespace corvane::diagnostic_readings {

namespace {

// The pointer leads into the event's own properties, so it is valid only while that event lives
// unchanged.
const DiagnosticValue* property(const DiagnosticEvent* event, std::string_view key) {
    if (event == nullptr) {
        return nullptr;
    }
    const auto& properties = event->properties();
    const auto found = properties.find(std::string(key));
    if (found == properties.end() || found->second.is_null()) {
        return nullptr;
    }
    return &found->second;
}

std::optional<std::int64_t> truncated(double value) {
    // The bounds are exact powers of two, so the comparison decides exactly what fits.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (!std::isfinite(value) || value >= kLimit || value < -kLimit) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::trunc(value));
}

// std::from_chars takes a minus sign but no plus sign, so a plus is removed first. "+5" gives 5,
// and "+-5" is refused because the rest would otherwise read as -5.
std::optional<std::int64_t> parseDecimal(std::string_view text) {
    text = toolkit::trimWhiteSpace(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number has to use up the whole text: "12a" stops before its end and is refused, as is a
    // value too large for 64 bits.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// Searches from the back, so "most recent" relies on the list being ordered oldest first. The
// result points into the list and is lost when the list changes.
const DiagnosticEvent* lastEventNamed(const std::vector<DiagnosticEvent>& events,
                                      std::string_view name) {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->name() == name) {
            return &*it;
        }
    }
    return nullptr;
}

std::string textForm(const DiagnosticValue& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_number_float() && !std::isfinite(value.get<double>())) {
        // JSON has no words for these; written as null they would read as absent.
        const double number = value.get<double>();
        return std::isnan(number) ? "NaN" : (number > 0 ? "Infinity" : "-Infinity");
    }
    // With the replace handler, invalid UTF-8 inside a list or map becomes U+FFFD; the default
    // handler would throw.
    return value.dump(-1, ' ', false, DiagnosticValue::error_handler_t::replace);
}

std::optional<std::string> stringProperty(const DiagnosticEvent* event, std::string_view key) {
    const DiagnosticValue* value = property(event, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string text = textForm(*value);
    // Empty text counts as absent, so a caller's second choice can take its place.
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::int64_t> integerProperty(const DiagnosticEvent* event, std::string_view key) {
    const DiagnosticValue* value = property(event, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Tested before the general integer case, which is also true for unsigned values; there a
    // number above INT64_MAX would turn negative.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    if (value->is_number_integer()) {
        return value->get<std::int64_t>();
    }
    if (value->is_number_float()) {
        return truncated(value->get<double>());
    }
    if (value->is_string()) {
        return parseDecimal(value->get_ref<const std::string&>());
    }
    return std::nullopt;
}

std::optional<bool> boolProperty(const DiagnosticEvent* event, std::string_view key) {
    const DiagnosticValue* value = property(event, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    // NaN differs from zero, so it reads as true.
    if (value->is_number_float()) {
        return value->get<double>() != 0.0;
    }
    if (value->is_number_unsigned()) {
        return value->get<std::uint64_t>() != 0;
    }
    if (value->is_number_integer()) {
        return value->get<std::int64_t>() != 0;
    }
    if (value->is_string()) {
        // The string "1" reads as false here, although the number 1 reads as true.
        return toolkit::equalsIgnoringAsciiCase(value->get_ref<const std::string&>(), "true");
    }
    return std::nullopt;
}

}  // namespace corvane::diagnostic_readings
