#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace corvane {

// Reading and writing the JSON text of the files the stores keep.
class JsonDocument {
  public:
    using Json = nlohmann::ordered_json;

    // Deep enough for every file the application writes (a session nests five levels), shallow
    // enough that a hostile file cannot make the parser or the value's destruction dig deep.
    static constexpr int kMaxDepth = 64;

    enum class ParseError : std::uint8_t {
        notUtf8,           // the bytes are not UTF-8 text
        syntax,            // not JSON
        numberOutOfRange,  // a number beyond the range of a double (such as 1e400)
        tooDeep,           // arrays and objects nested deeper than the limit
    };

    struct ParseOutcome {
        std::optional<Json> document;     // present on success
        std::optional<ParseError> error;  // present on failure
        std::string message;              // the parser's message on failure
    };

    // Parses UTF-8 text into a value with object keys in file order, refusing arrays and objects
    // nested deeper than `maxDepth` levels. Never throws.
    static ParseOutcome parse(std::string_view bytes, int maxDepth = kMaxDepth);

    // What to do with a text in the value that is not UTF-8.
    enum class InvalidText : std::uint8_t {
        replace,  // write U+FFFD in place of each bad byte
        refuse,   // throw the writer's nlohmann::json::type_error
    };

    // The value as JSON text with two-space indentation, one key per line, no final line feed.
    static std::string encode(const Json& value, InvalidText invalidText = InvalidText::replace);

    // Where the first number that is not-a-number or infinite stands, as the keys and indices
    // leading to it ("/pressure_curve/control_points/1"; "/" for the value itself); none when
    // every number is finite. The JSON writer would silently turn such a number into null.
    static std::optional<std::string> findNonFiniteNumber(const Json& value);
};

}  // namespace corvane
