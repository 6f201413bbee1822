/*
 * Converts between JSON text and an nlohmann JSON tree. Parsing lets JsonReader walk the text
 * while build assembles the tree; encoding walks the tree and feeds JsonWriter. A number beyond
 * the range of double fits none of the tree's number types, so it travels as a binary value
 * holding its literal under a private subtype: build makes it, numberBeyondDouble recognises it,
 * and encode writes it back if asked. A separate search reports the path of a NaN or infinity in a
 * tree.
 */
#include "json/JsonDocument.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "json/JsonWriter.h"

namespace corvane {

namespace {

using Json = JsonDocument::Json;

// Marks a kept number literal among binary values, which no file of ours holds otherwise.
constexpr std::uint64_t kNumberLiteralSubtype = 0x4E;

// Integers are finite and kept number literals are binary values, so neither counts here.
bool isNonFiniteNumber(const Json& value) {
    return value.is_number_float() && !std::isfinite(value.get<double>());
}

// Calls itself once per nesting level, so stack use grows with the depth of the input; parse hands
// its maxDepth to the reader that supplies these values.
Json build(JsonValue& value) {
    if (value.kind() == JsonScalar::Kind::object) {
        Json object = Json::object();
        value.members([&object](std::string_view key, JsonValue& member) {
            // Assigning by key means that if a key is delivered twice, the later value replaces
            // the earlier one.
            object[std::string(key)] = build(member);
        });
        return object;
    }
    if (value.kind() == JsonScalar::Kind::array) {
        Json array = Json::array();
        value.elements([&array](JsonValue& element) { array.push_back(build(element)); });
        return array;
    }
    const JsonScalar scalar = value.scalar();
    switch (scalar.kind) {
        case JsonScalar::Kind::boolean:
            return scalar.boolean;
        case JsonScalar::Kind::integer:
            // Integers without a sign read as unsigned, as the document library reads them.
            return scalar.text.starts_with('-') ? Json(scalar.integer)
                                                : Json(static_cast<std::uint64_t>(scalar.integer));
        case JsonScalar::Kind::unsignedInteger:
            return scalar.unsignedInteger;
        case JsonScalar::Kind::real:
            return scalar.real;
        case JsonScalar::Kind::numberBeyondDouble:
            // A literal such as 1e400, above the largest double of about 1.8e308, is kept as its
            // five characters, so no digit is lost.
            return Json::binary(std::vector<std::uint8_t>(scalar.text.begin(), scalar.text.end()),
                                kNumberLiteralSubtype);
        case JsonScalar::Kind::text:
            return std::string(scalar.text);
        case JsonScalar::Kind::null:
        case JsonScalar::Kind::object:
        case JsonScalar::Kind::array:
            break;
    }
    return nullptr;
}

}  // namespace

// The view points into the bytes of `value` and is valid only while that value lives unchanged.
// Binary values with no subtype or another one give none.
std::optional<std::string_view> JsonDocument::numberBeyondDouble(const Json& value) {
    if (!value.is_binary()) {
        return std::nullopt;
    }
    const Json::binary_t& bytes = value.get_binary();
    if (!bytes.has_subtype() || bytes.subtype() != kNumberLiteralSubtype) {
        return std::nullopt;
    }
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Drops the library's leading tag: "[json.exception.parse_error.101] parse error" becomes "parse
// error". A message without the tag, or without its closing bracket and space, comes back whole.
std::string JsonDocument::plainMessage(std::string_view parserMessage) {
    if (parserMessage.starts_with("[json.exception.")) {
        const auto close = parserMessage.find("] ");
        if (close != std::string_view::npos) {
            parserMessage.remove_prefix(close + 2);
        }
    }
    return std::string(parserMessage);
}

JsonDocument::ParseOutcome JsonDocument::parse(std::string_view bytes, int maxDepth,
                                               NumbersBeyondDouble numbers) {
    Json document;
    const auto failure = JsonReader::read(
        bytes, [&document](JsonValue& root) { document = build(root); }, maxDepth, numbers);
    // On failure whatever was built is dropped, so an outcome holds either a document or an error
    // with its message.
    if (failure) {
        return {std::nullopt, failure->error, failure->message};
    }
    return {std::move(document), std::nullopt, {}};
}

std::string JsonDocument::encode(const Json& value, InvalidText invalidText,
                                 NumbersBeyondDouble numbers) {
    JsonWriter writer(invalidText == InvalidText::replace ? JsonWriter::InvalidText::replace
                                                          : JsonWriter::InvalidText::refuse);
    // A lambda cannot call itself by name, so it receives itself as its first argument. It
    // recurses once per nesting level of the tree.
    const auto write = [&](auto&& self, const Json& json) -> void {
        switch (json.type()) {
            case Json::value_t::object:
                writer.beginObject();
                for (const auto& [key, member] : json.items()) {
                    writer.key(key);
                    self(self, member);
                }
                writer.endObject();
                return;
            case Json::value_t::array:
                writer.beginArray();
                for (const Json& element : json) {
                    self(self, element);
                }
                writer.endArray();
                return;
            case Json::value_t::string:
                writer.text(json.get_ref<const std::string&>());
                return;
            case Json::value_t::boolean:
                writer.boolean(json.get<bool>());
                return;
            case Json::value_t::number_integer:
                writer.integer(json.get<std::int64_t>());
                return;
            case Json::value_t::number_unsigned:
                writer.unsignedInteger(json.get<std::uint64_t>());
                return;
            case Json::value_t::number_float:
                writer.real(json.get<double>());
                return;
            case Json::value_t::binary:
                // Both conditions matter: unless the caller asks for keepAsWritten, a kept literal
                // goes out as null like any other binary value.
                if (const auto literal = numberBeyondDouble(json);
                    literal && numbers == NumbersBeyondDouble::keepAsWritten) {
                    writer.numberLiteral(*literal);
                    return;
                }
                // No file holds other binary values; they go out as nothing readable.
                writer.null();
                return;
            case Json::value_t::null:
            case Json::value_t::discarded:
                writer.null();
                return;
        }
    };
    write(write, value);
    return writer.take();
}

std::optional<std::string> JsonDocument::findNonFiniteNumber(const Json& value) {
    // A bare number has no key or index to name, so the root is reported as a single slash.
    if (isNonFiniteNumber(value)) {
        return "/";
    }
    // Iterative, so that no depth of nesting can exhaust the stack; the path is spelled out only
    // once such a number is found. Members are visited from the last to the first.
    struct Level {
        // The levels form the path from the root to the current member. `next` stays on a child
        // container while that child's own level is open, so each level can name its step.
        const Json* container;
        Json::const_reverse_iterator next;
        std::size_t index;  // of `next`, in an array
    };
    std::vector<Level> levels;
    const auto enter = [&levels](const Json& container) {
        // For an empty container size() - 1 wraps around, but its iterator already equals crend(),
        // so the level is popped before the index is used.
        levels.push_back({&container, container.crbegin(), container.size() - 1});
    };
    if (value.is_structured()) {
        enter(value);
    }
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.container->crend()) {
            levels.pop_back();
            // The finished child is what the parent's iterator still points at, so the parent
            // moves on only now; advancing it earlier would put the wrong name in the path.
            if (!levels.empty()) {
                ++levels.back().next;
                --levels.back().index;
            }
            continue;
        }
        const Json& member = *level.next;
        if (isNonFiniteNumber(member)) {
            std::string path;
            // For an object whose "a" is the array [1, NaN], the outer level gives "a" and the
            // inner one index 1, so the path is /a/1.
            for (const Level& outer : levels) {
                path += '/';
                path +=
                    outer.container->is_object() ? outer.next.key() : std::to_string(outer.index);
            }
            return path;
        }
        if (member.is_structured()) {
            // This push may reallocate `levels` and leave `level` dangling, so `level` is not
            // touched again until the next round fetches it anew.
            enter(member);
        } else {
            ++level.next;
            --level.index;
        }
    }
    return std::nullopt;
}

}  // namespace corvane
