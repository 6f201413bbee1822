/*
 * Turns bytes into a JSON value and back, and looks for non-finite numbers in a value. Parsing
 * checks the encoding first, then syntax and nesting in one pass, and reports these failures in
 * the outcome.
 */
#include "workflow/JsonDocument.h"

#include <cmath>
#include <exception>
#include <vector>

#include "toolkit/text/Utf8.h"

namespace corvane {

namespace {

// Thrown from the parser callback to stop the parse at once. It is not a Json::exception, so
// `parse` can tell it from a syntax error.
struct TooDeep {};

}  // namespace

JsonDocument::ParseOutcome JsonDocument::parse(std::string_view bytes) {
    if (!toolkit::isValidUtf8(bytes)) {
        return {std::nullopt, ParseError::notUtf8, "The file is not valid UTF-8 text."};
    }
    const auto limitDepth = [](int depth, Json::parse_event_t event, Json&) {
        // `depth` counts the containers already open, so the root arrives with 0: 64 nested arrays
        // pass, and the 65th, arriving with 64, stops the parse.
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= kMaxDepth) {
            throw TooDeep{};
        }
        return true;
    };
    try {
        return {Json::parse(bytes, limitDepth), std::nullopt, {}};
    } catch (const TooDeep&) {
        return {std::nullopt, ParseError::tooDeep,
                "JSON nesting is deeper than " + std::to_string(kMaxDepth) + " levels."};
    } catch (const Json::exception& error) {
        return {std::nullopt, ParseError::syntax, error.what()};
    }
}

std::string JsonDocument::encode(const Json& value) {
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

bool JsonDocument::holdsOnlyFiniteNumbers(const Json& value) {
    // Iterative, so that no depth of nesting can exhaust the stack.
    std::vector<const Json*> pending{&value};
    while (!pending.empty()) {
        const Json* current = pending.back();
        pending.pop_back();
        // Integers need no check; only floating-point values can be infinite or not-a-number.
        if (current->is_number_float()) {
            if (!std::isfinite(current->get<double>())) {
                return false;
            }
        } else if (current->is_structured()) {
            for (const Json& child : *current) {
                pending.push_back(&child);
            }
        }
    }
    return true;
}

}  // namespace corvane
