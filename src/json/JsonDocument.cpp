#include "json/JsonDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "json/JsonWriter.h"
#include "toolkit/text/Utf8.h"

namespace corvane {

namespace {

using Json = JsonDocument::Json;

struct TooDeep {};

// Marks a kept number literal among binary values, which no file of ours holds otherwise.
constexpr std::uint64_t kNumberLiteralSubtype = 0x4E;
// What stands in for a literal beyond a double during the second parse: a text no file can hold
// unless it spells this very escape, which `markNumbersBeyondDouble` checks.
constexpr std::string_view kMarkerEscape = "\\u0000corvane-number-";
constexpr std::string_view kMarkerText{"\0corvane-number-", 16};

bool isNonFiniteNumber(const Json& value) {
    return value.is_number_float() && !std::isfinite(value.get<double>());
}

// The length of the JSON number at the start of `text` (-?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?
// [0-9]+)?), or 0 when none starts there.
std::size_t numberLength(std::string_view text) {
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        return at - start;
    };
    if (at < text.size() && text[at] == '-') {
        ++at;
    }
    if (at < text.size() && text[at] == '0') {
        ++at;
    } else if (digits() == 0) {
        return 0;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (digits() == 0) {
            return 0;
        }
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        if (digits() == 0) {
            return 0;
        }
    }
    return at;
}

struct MarkedText {
    std::string text;
    std::vector<std::string> literals;  // the i-th marker stands for literals[i]
};

// The text with every number literal that the parser refuses as beyond a double replaced by a
// marker text; none when the text already spells the marker.
std::optional<MarkedText> markNumbersBeyondDouble(std::string_view bytes) {
    if (bytes.find(kMarkerEscape) != std::string_view::npos) {
        return std::nullopt;
    }
    MarkedText marked;
    marked.text.reserve(bytes.size());
    bool inString = false;
    for (std::size_t at = 0; at < bytes.size();) {
        const char c = bytes[at];
        if (inString) {
            const std::size_t step = c == '\\' && at + 1 < bytes.size() ? 2 : 1;
            inString = c != '"';
            marked.text.append(bytes.substr(at, step));
            at += step;
            continue;
        }
        const std::size_t length =
            c == '-' || (c >= '0' && c <= '9') ? numberLength(bytes.substr(at)) : 0;
        if (length == 0) {
            inString = c == '"';
            marked.text += c;
            ++at;
            continue;
        }
        const std::string_view literal = bytes.substr(at, length);
        if (Json::accept(literal)) {
            marked.text.append(literal);
        } else {
            marked.text += '"';
            marked.text.append(kMarkerEscape);
            marked.text += std::to_string(marked.literals.size());
            marked.text += '"';
            marked.literals.emplace_back(literal);
        }
        at += length;
    }
    return marked;
}

// Turns the marker texts of a parse of marked text back into the literals they stand for,
// counting in `restored` how often each one was met; it must be once.
void restoreNumberLiterals(Json& value, const std::vector<std::string>& literals,
                           std::vector<int>& restored) {
    if (value.is_structured()) {
        for (Json& member : value) {
            restoreNumberLiterals(member, literals, restored);
        }
        return;
    }
    if (!value.is_string()) {
        return;
    }
    const std::string& text = value.get_ref<const std::string&>();
    if (!text.starts_with(kMarkerText)) {
        return;
    }
    const std::string_view digits = std::string_view(text).substr(kMarkerText.size());
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        throw std::invalid_argument("not a marker");
    }
    const std::string& literal = literals.at(index);
    ++restored.at(index);
    value = Json::binary(std::vector<std::uint8_t>(literal.begin(), literal.end()),
                         kNumberLiteralSubtype);
}

}  // namespace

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
    if (!toolkit::isValidUtf8(bytes)) {
        return {std::nullopt, ParseError::notUtf8, "The text is not valid UTF-8."};
    }
    ParseOutcome outcome = parseText(bytes, maxDepth);
    if (outcome.error != ParseError::numberOutOfRange ||
        numbers != NumbersBeyondDouble::keepAsWritten) {
        return outcome;
    }
    const std::optional<MarkedText> marked = markNumbersBeyondDouble(bytes);
    if (!marked) {
        return outcome;
    }
    ParseOutcome kept = parseText(marked->text, maxDepth);
    if (!kept.document) {
        return kept;
    }
    try {
        std::vector<int> restored(marked->literals.size(), 0);
        restoreNumberLiterals(*kept.document, marked->literals, restored);
        if (std::any_of(restored.begin(), restored.end(), [](int n) { return n != 1; })) {
            return outcome;
        }
    } catch (const std::exception&) {
        // A text spelled the marker some other way (escapes decode alike): no literal can be
        // told from it, so the file is refused as it was at first.
        return outcome;
    }
    return kept;
}

JsonDocument::ParseOutcome JsonDocument::parseText(std::string_view bytes, int maxDepth) {
    const auto limitDepth = [maxDepth](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= maxDepth) {
            throw TooDeep{};
        }
        return true;
    };
    try {
        return {Json::parse(bytes, limitDepth), std::nullopt, {}};
    } catch (const TooDeep&) {
        return {std::nullopt, ParseError::tooDeep,
                "JSON nesting is deeper than " + std::to_string(maxDepth) + " levels."};
    } catch (const Json::out_of_range& error) {
        return {std::nullopt, ParseError::numberOutOfRange, plainMessage(error.what())};
    } catch (const Json::exception& error) {
        return {std::nullopt, ParseError::syntax, plainMessage(error.what())};
    }
}

std::string JsonDocument::encode(const Json& value, InvalidText invalidText,
                                 NumbersBeyondDouble numbers) {
    JsonWriter writer(invalidText == InvalidText::replace ? JsonWriter::InvalidText::replace
                                                          : JsonWriter::InvalidText::refuse);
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
    if (isNonFiniteNumber(value)) {
        return "/";
    }
    // Iterative, so that no depth of nesting can exhaust the stack; the path is spelled out only
    // once such a number is found. Members are visited from the last to the first.
    struct Level {
        const Json* container;
        Json::const_reverse_iterator next;
        std::size_t index;  // of `next`, in an array
    };
    std::vector<Level> levels;
    const auto enter = [&levels](const Json& container) {
        levels.push_back({&container, container.crbegin(), container.size() - 1});
    };
    if (value.is_structured()) {
        enter(value);
    }
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.container->crend()) {
            levels.pop_back();
            if (!levels.empty()) {
                ++levels.back().next;
                --levels.back().index;
            }
            continue;
        }
        const Json& member = *level.next;
        if (isNonFiniteNumber(member)) {
            std::string path;
            for (const Level& outer : levels) {
                path += '/';
                path +=
                    outer.container->is_object() ? outer.next.key() : std::to_string(outer.index);
            }
            return path;
        }
        if (member.is_structured()) {
            enter(member);
        } else {
            ++level.next;
            --level.index;
        }
    }
    return std::nullopt;
}

}  // namespace corvane
