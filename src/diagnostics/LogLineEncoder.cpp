#include "diagnostics/LogLineEncoder.h"

#include <cmath>
#include <optional>
#include <utility>

#include "diagnostics/DiagnosticErrors.h"
#include "time/IsoTime.h"

namespace corvane {
namespace {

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

std::string dump(const DiagnosticValue& value) {
    return value.dump(-1, ' ', false, DiagnosticValue::error_handler_t::strict);
}

std::string dumpText(const std::string& text) {
    return dump(DiagnosticValue(text));
}

}  // namespace

LogLineEncoder::LogLineEncoder(LogTextRedaction redaction) : redaction_(std::move(redaction)) {}

std::string LogLineEncoder::encode(const DiagnosticEvent& event, Instant recordedAt) const {
    // The fixed keys, the times and the enumeration names are plain ASCII and written as they
    // are; the name, the keys and the values go through the JSON library, which escapes them
    // and refuses text that is not UTF-8. No copy of the property map is made.
    std::string text;
    try {
        text.reserve(160);
        text += R"({"timestamp":")";
        text += formatUtcTimestamp(event.timestamp());
        text += R"(","category":")";
        text += diagnosticCategoryName(event.category());
        text += R"(","name":)";
        text += dumpText(event.name());
        text += R"(,"severity":")";
        text += diagnosticSeverityName(event.severity());
        text += R"(","recordedAt":")";
        text += formatUtcTimestamp(recordedAt);
        text += '"';
        if (!event.properties().empty()) {
            text += R"(,"properties":{)";
            bool first = true;
            for (const auto& [key, value] : event.properties()) {
                text += first ? "" : ",";
                first = false;
                text += dumpText(key);
                text += ':';
                text += value.is_string() && redaction_.isActive()
                            ? dumpText(redaction_.apply(value.get_ref<const std::string&>()))
                            : dump(value);
            }
            text += '}';
        }
        text += '}';
    } catch (const nlohmann::ordered_json::exception& error) {
        // The name itself may be the text that is not UTF-8, so the message does not quote it.
        throw DiagnosticEncodingError(std::string("Diagnostic event cannot be written as JSON: ") +
                                      error.what());
    }
    // Checked after encoding, which has proved the name and keys valid UTF-8 to quote here.
    if (const auto key = firstNonFiniteKey(event.properties())) {
        throw DiagnosticEncodingError("Diagnostic event \"" + event.name() +
                                      "\" cannot be written as JSON: property \"" + *key +
                                      "\" holds a number that is not finite");
    }
    return text;
}

}  // namespace corvane
