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
        notUtf8,  // the bytes are not UTF-8 text
        syntax,   // not JSON, or a number beyond the range of a double (such as 1e400)
        tooDeep,  // arrays and objects nested deeper than kMaxDepth
    };

    struct ParseOutcome {
        std::optional<Json> document;     // present on success
        std::optional<ParseError> error;  // present on failure
        std::string message;              // the parser's message on failure
    };

    // Parses UTF-8 text into a value with object keys in file order. Never throws.
    static ParseOutcome parse(std::string_view bytes);

    // The value as JSON text with two-space indentation, one key per line, no final line feed.
    // Invalid UTF-8 inside texts is written as U+FFFD rather than failing.
    static std::string encode(const Json& value);

    // False when some number in the value is not-a-number or infinite; the JSON writer would
    // silently turn it into null.
    static bool holdsOnlyFiniteNumbers(const Json& value);
};

}  // namespace corvane
