/*
 * Turns a diagnostic event into a single line of JSON text, without a line break at the end. The
 * entries are added in a fixed order, which the ordered JSON type keeps, and property values that
 * are themselves strings pass through the redaction when it is active. The line is dumped first
 * and the event's properties are searched for non-finite numbers afterwards. Text that is not
 * UTF-8 and numbers that are not finite both end in a DiagnosticEncodingError, so the caller gets
 * a complete line or none.
 */
#include "app/diagnostics/LogLineEncoder.h"

#include <cmath>
#include <optional>
#include <utility>

#include "app/diagnostics/DiagnosticErrors.h"

namespace corvane {
namespace {

// Descends into arrays and objects at any depth. Integers, strings, booleans and null cannot be
// non-finite and fall through to false.
bool holdsNonFiniteNumber(const DiagnosticValue& value) {
    if (value.is_number_float()) {
        return !std::isfinite(value.get<double>());
    }
    if (value.is_structured()) {
        for (const auto& item : value) {
            if (holdsNonFiniteNumber(item)) {
                return true;
            }
        }
    }
    return false;
}

// JSON has no NaN or infinity, and the library would quietly write null instead.
std::optional<std::string> firstNonFiniteKey(const DiagnosticProperties& properties) {
    for (const auto& [key, value] : properties) {
        if (holdsNonFiniteNumber(value)) {
            return key;
        }
    }
    return std::nullopt;
}

}  // namespace

LogLineEncoder::LogLineEncoder(LogTextRedaction redaction) : redaction_(std::move(redaction)) {}

std::string LogLineEncoder::encode(const DiagnosticEvent& event,
                                   DiagnosticTimestamp recordedAt) const {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line.emplace("timestamp", formatUtcTimestamp(event.timestamp()));
    line.emplace("category", diagnosticCategoryName(event.category()));
    line.emplace("name", event.name());
    line.emplace("severity", diagnosticSeverityName(event.severity()));
    line.emplace("recordedAt", formatUtcTimestamp(recordedAt));
    // An event without properties gets no "properties" entry at all, rather than an empty object.
    if (!event.properties().empty()) {
        nlohmann::ordered_json properties = nlohmann::ordered_json::object();
        for (const auto& [key, value] : event.properties()) {
            if (value.is_string() && redaction_.isActive()) {
                properties.emplace(key, redaction_.apply(value.get_ref<const std::string&>()));
            } else {
                properties.emplace(key, DiagnosticValue(value));
            }
        }
        line.emplace("properties", std::move(properties));
    }

    std::string text;
    try {
        // An indent of -1 keeps the JSON on one line, and line breaks inside strings are escaped,
        // so one event stays one line. The strict handler throws on invalid UTF-8 instead of
        // replacing or dropping the bytes.
        text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
    } catch (const nlohmann::ordered_json::exception& error) {
        // The name itself may be the text that is not UTF-8, so the message does not quote it.
        throw DiagnosticEncodingError(std::string("Diagnostic event cannot be written as JSON: ") +
                                      error.what());
    }
    // Checked after the dump, which has proved the name and keys valid UTF-8 to quote here.
    if (const auto key = firstNonFiniteKey(event.properties())) {
        throw DiagnosticEncodingError("Diagnostic event \"" + event.name() +
                                      "\" cannot be written as JSON: property \"" + *key +
                                      "\" holds a number that is not finite");
    }
    return text;
}

}  // namespace corvane
