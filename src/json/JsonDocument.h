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
        std::string message;              // the parser's plain message on failure
    };

    // What a number literal beyond the range of a double (such as 1e400) does to a parse.
    enum class NumbersBeyondDouble : std::uint8_t {
        refuse,         // the parse fails with numberOutOfRange
        keepAsWritten,  // the literal is kept, as `numberBeyondDouble` describes
    };

    // Parses UTF-8 text into a value with object keys in file order, refusing arrays and objects
    // nested deeper than `maxDepth` levels. Never throws.
    static ParseOutcome parse(std::string_view bytes, int maxDepth = kMaxDepth,
                              NumbersBeyondDouble numbers = NumbersBeyondDouble::refuse);

    // The text of a number literal beyond the range of a double that a parse kept, when `value`
    // is one; none for every other value. Such a value is no JSON number to the rest of the
    // library (it is a binary value underneath); `encode` writes its text back unchanged.
    static std::optional<std::string_view> numberBeyondDouble(const Json& value);

    // The parser's message without its "[json.exception.<kind>.<id>] " prefix, for people.
    static std::string plainMessage(std::string_view parserMessage);

    // What to do with a text in the value that is not UTF-8.
    enum class InvalidText : std::uint8_t {
        replace,  // write U+FFFD in place of each bad byte
        refuse,   // throw the writer's nlohmann::json::type_error
    };

    // The value as JSON text with two-space indentation, one key per line, no final line feed.
    // With `keepAsWritten`, number literals a parse kept are written as they were read.
    static std::string encode(const Json& value, InvalidText invalidText = InvalidText::replace,
                              NumbersBeyondDouble numbers = NumbersBeyondDouble::refuse);

  private:
    static ParseOutcome parseText(std::string_view bytes, int maxDepth);

  public:
    // Where the first number that is not-a-number or infinite stands, as the keys and indices
    // leading to it ("/pressure_curve/control_points/1"; "/" for the value itself); none when
    // every number is finite. The JSON writer would silently turn such a number into null.
    static std::optional<std::string> findNonFiniteNumber(const Json& value);
};

}  // namespace corvane
