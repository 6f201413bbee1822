#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json/JsonReader.h"

namespace corvane {

// Reading and writing the JSON text of the files the stores keep.
class JsonDocument {
  public:
    using Json = nlohmann::ordered_json;

    static constexpr int kMaxDepth = JsonReader::kMaxDepth;

    using ParseError = JsonParseError;
    using NumbersBeyondDouble = corvane::NumbersBeyondDouble;

    struct ParseOutcome {
        std::optional<Json> document;     // present on success
        std::optional<ParseError> error;  // present on failure
        std::string message;              // the reader's plain message on failure
    };

    // Builds the value of UTF-8 text read by JsonReader (see there for what fails), object keys
    // in file order (where a key repeats, the last value counts, in the place of the first).
    // For the small files read as a whole; never throws.
    static ParseOutcome parse(std::string_view bytes, int maxDepth = kMaxDepth,
                              NumbersBeyondDouble numbers = NumbersBeyondDouble::refuse);

    // The text of a number literal beyond the range of a double that a parse kept, when `value`
    // is one; none for every other value. Such a value is no JSON number to the rest of the
    // library (it is a binary value underneath); `encode` writes its text back unchanged.
    static std::optional<std::string_view> numberBeyondDouble(const Json& value);

    // A message of the document library without its "[json.exception.<kind>.<id>] " prefix.
    static std::string plainMessage(std::string_view parserMessage);

    // What to do with a text in the value that is not UTF-8.
    enum class InvalidText : std::uint8_t {
        replace,  // write U+FFFD in place of each bad byte
        refuse,   // throw JsonWriteError
    };

    // The value as JSON text with two-space indentation, one key per line, no final line feed.
    // With `keepAsWritten`, number literals a parse kept are written as they were read.
    static std::string encode(const Json& value, InvalidText invalidText = InvalidText::replace,
                              NumbersBeyondDouble numbers = NumbersBeyondDouble::refuse);

    // Where the first number that is not-a-number or infinite stands, as the keys and indices
    // leading to it ("/pressure_curve/control_points/1"; "/" for the value itself); none when
    // every number is finite. The JSON writer would silently turn such a number into null.
    static std::optional<std::string> findNonFiniteNumber(const Json& value);
};

}  // namespace corvane
