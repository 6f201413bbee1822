#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "json/JsonScalar.h"

namespace corvane {

enum class JsonParseError : std::uint8_t {
    notUtf8,           // the bytes are not UTF-8 text
    syntax,            // not JSON
    numberOutOfRange,  // a number beyond the range of a double (such as 1e400)
    tooDeep,           // arrays and objects nested deeper than the limit
};

struct JsonReadFailure {
    JsonParseError error;
    std::string message;  // for people: "parse error at line 1, column 12: syntax error ..."
};

// What a number literal beyond the range of a double (such as 1e400) does to a read.
enum class NumbersBeyondDouble : std::uint8_t {
    refuse,         // the read fails with numberOutOfRange
    keepAsWritten,  // the literal is handed on as written (JsonScalar::Kind::numberBeyondDouble)
};

class JsonReader;

// One value of the text being read, handed to the caller where it stands; valid only inside the
// call that handed it over. Each value is read once: as a scalar, or member by member, or
// element by element. A value the caller leaves alone is still checked to the end, so that a
// file that is not JSON fails whatever the caller looks at.
class JsonValue {
  public:
    JsonValue(const JsonValue&) = delete;
    JsonValue& operator=(const JsonValue&) = delete;

    // The kind, without reading the value.
    JsonScalar::Kind kind();

    // The value; for an object or an array only its kind (its content is checked and passed).
    JsonScalar scalar();

    // Hands each member of an object to `visit(std::string_view key, JsonValue& value)`, keys
    // in file order and unescaped; false (and nothing handed over) for any other value.
    template <typename Visit>
    bool members(Visit&& visit) {
        return eachMember(
            [](void* context, std::string_view key, JsonValue& value) {
                (*static_cast<std::remove_reference_t<Visit>*>(context))(key, value);
            },
            erased(visit));
    }

    // Hands each element of an array to `visit(JsonValue& value)`; false for any other value.
    template <typename Visit>
    bool elements(Visit&& visit) {
        return eachElement(
            [](void* context, JsonValue& value) {
                (*static_cast<std::remove_reference_t<Visit>*>(context))(value);
            },
            erased(visit));
    }

  private:
    friend class JsonReader;
    struct Walk;

    // The caller's function as the untyped context of a plain callback.
    template <typename Function>
    static void* erased(Function& function) {
        return const_cast<void*>(static_cast<const void*>(&function));
    }

    JsonValue(Walk& walk, void* value, bool root, int depth)
        : walk_(&walk), value_(value), root_(root), depth_(depth) {}

    bool eachMember(void (*visit)(void*, std::string_view, JsonValue&), void* context);
    bool eachElement(void (*visit)(void*, JsonValue&), void* context);
    void finish();

    Walk* walk_;
    void* value_;  // the parser's value, or its document at the root
    bool root_;
    int depth_;  // 1 for the root
    bool read_ = false;
};

// Reads JSON text in one pass (no document is built) and hands its root value to the caller.
// The text must be UTF-8 and JSON throughout: a bad byte, a bad token, a number beyond a double
// (unless kept), nesting deeper than `maxDepth` or anything after the root value fails the whole
// read, with nothing of it to be used. Numbers are told apart as the files have always been read:
// a literal without fraction or exponent is an integer when 64 bits hold it, a real otherwise.
class JsonReader {
  public:
    // Deep enough for every file the application writes (a session nests five levels), shallow
    // enough that a hostile file cannot make a reader dig deep.
    static constexpr int kMaxDepth = 64;
    // Spare bytes past the text that let the parser read it in place rather than copy it.
    static constexpr std::size_t kPadding = 64;

    // Never throws but what `read` throws, which ends the read and passes on. `capacity` is how
    // many bytes from `bytes.data()` may be read (the text and what is allocated past it).
    template <typename Read>
    static std::optional<JsonReadFailure> read(
        std::string_view bytes, Read&& readRoot, int maxDepth = kMaxDepth,
        NumbersBeyondDouble numbers = NumbersBeyondDouble::refuse, std::size_t capacity = 0) {
        return readText(
            bytes, capacity, maxDepth, numbers,
            [](void* context, JsonValue& root) {
                (*static_cast<std::remove_reference_t<Read>*>(context))(root);
            },
            JsonValue::erased(readRoot));
    }

  private:
    static std::optional<JsonReadFailure> readText(std::string_view bytes, std::size_t capacity,
                                                   int maxDepth, NumbersBeyondDouble numbers,
                                                   void (*read)(void*, JsonValue&), void* context);
};

}  // namespace corvane
