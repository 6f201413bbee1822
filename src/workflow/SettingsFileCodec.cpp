/*
 * Converts board settings to JSON text and back, giving either the result or a failure with a code
 * and a message. Both directions go through a JSON map: the settings type handles the keys and
 * values, while the JSON document type handles the text. Standard exceptions from either step are
 * caught here and turned into failures.
 */
#include "workflow/SettingsFileCodec.h"

#include "json/JsonDocument.h"
#include "json/LenientJsonReader.h"
#include "toolkit/text/Utf8.h"

namespace corvane {
namespace {

using Json = JsonDocument::Json;

SettingsFailure failure(SettingsFailureCode code, std::string message) {
    return SettingsFailure{code, std::move(message)};
}

}  // namespace

std::variant<std::string, SettingsFailure> SettingsFileCodec::encode(
    const BoardSettings& settings) {
    try {
        const Json map = settings.toJsonMap();
        // JSON has no notation for infinity or not-a-number, so they are looked for before
        // encoding, while the message can still say where the number is.
        if (const auto where = JsonDocument::findNonFiniteNumber(map)) {
            return failure(
                SettingsFailureCode::writeFailed,
                "Cannot encode the settings as JSON: the number at " + *where + " is not finite.");
        }
        return JsonDocument::encode(map, JsonDocument::InvalidText::refuse,
                                    JsonDocument::NumbersBeyondDouble::keepAsWritten);
    } catch (const std::exception& error) {
        return failure(
            SettingsFailureCode::writeFailed,
            "Cannot encode the settings as JSON: " + JsonDocument::plainMessage(error.what()));
    }
}

std::variant<BoardSettings, SettingsFailure> SettingsFileCodec::decode(std::string_view bytes) {
    // Numbers beyond a double are to be kept as written, the same choice `encode` makes, so both
    // directions treat them alike.
    JsonDocument::ParseOutcome parsed =
        JsonDocument::parse(bytes, static_cast<int>(kMaxNestingDepth),
                            JsonDocument::NumbersBeyondDouble::keepAsWritten);
    if (!parsed.document) {
        // Bad encoding and unreadable numbers are reported as readFailed; the remaining parse
        // errors, too deep nesting among them, become invalidJson.
        if (parsed.error == JsonDocument::ParseError::notUtf8) {
            return failure(SettingsFailureCode::readFailed,
                           "Settings file is not valid UTF-8 (byte " +
                               std::to_string(toolkit::firstInvalidUtf8(bytes).value_or(0)) + ").");
        }
        if (parsed.error == JsonDocument::ParseError::numberOutOfRange) {
            return failure(SettingsFailureCode::readFailed,
                           "Settings file holds an unreadable number: " + parsed.message);
        }
        return failure(SettingsFailureCode::invalidJson, parsed.message);
    }
    // A text such as "[]" or "42" is valid JSON and parses, but has no keys to read settings from.
    if (!parsed.document->is_object()) {
        return failure(SettingsFailureCode::invalidJson, kRootNotObjectMessage);
    }
    try {
        // Runs inside the try block because a well-formed object may still hold values the
        // settings refuse.
        return BoardSettings::fromJsonMap(*parsed.document);
    } catch (const UnreadableNumberError& error) {
        // Handlers are tried in order, so this one stands before the general one to put its own
        // prefix on number errors.
        return failure(SettingsFailureCode::readFailed,
                       std::string("Settings file holds an unreadable number: ") + error.what());
    } catch (const std::exception& error) {
        return failure(SettingsFailureCode::readFailed, error.what());
    }
}

}  // namespace corvane
