#include "json/JsonReader.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include <simdjson.h>

#include "json/JsonSyntaxProblem.h"

namespace corvane {
namespace {

namespace od = simdjson::ondemand;
using Kind = JsonScalar::Kind;

// Ends a read from anywhere in the walk; caught where the read began.
struct ReadEnded {
    JsonReadFailure failure;
};

std::string_view trimTrailingSpace(std::string_view token) {
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' ||
                              token.back() == '\r')) {
        token.remove_suffix(1);
    }
    return token;
}

// Whether a number literal that a double cannot hold is too large (rather than too small):
// the power of ten of its first significant digit is above zero.
bool beyondLargestDouble(std::string_view literal) {
    const std::size_t exponentAt = literal.find_first_of("eE");
    const std::string_view mantissa = literal.substr(0, exponentAt);
    std::int64_t exponent = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view digits = literal.substr(exponentAt + 1);
        const bool negative = digits.starts_with('-');
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
            digits.remove_prefix(1);
        }
        for (const char digit : digits) {
            exponent = std::min<std::int64_t>(exponent * 10 + (digit - '0'), 1'000'000'000);
        }
        exponent = negative ? -exponent : exponent;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) {
        return false;
    }
    const auto position = first < point ? static_cast<std::int64_t>(point - first)
                                        : -static_cast<std::int64_t>(first - point - 1);
    return position + exponent > 0;
}

}  // namespace

struct JsonValue::Walk {
    std::string_view text;
    int maxDepth;
    NumbersBeyondDouble numbers;
    od::document* document = nullptr;

    [[noreturn]] void fail(JsonParseError error, std::string message) const {
        throw ReadEnded{{error, std::move(message)}};
    }

    [[noreturn]] void syntaxErrorAt(std::size_t offset, std::string_view what) const {
        std::size_t line = 1;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        fail(JsonParseError::syntax, "parse error at line " + std::to_string(line) + ", column " +
                                         std::to_string(offset - lineStart + 1) +
                                         ": syntax error while parsing value - " +
                                         std::string(what));
    }

    [[noreturn]] void fail(simdjson::error_code code) const {
        switch (code) {
            case simdjson::UTF8_ERROR:
                fail(JsonParseError::notUtf8, "The text is not valid UTF-8.");
            case simdjson::DEPTH_ERROR:
                fail(JsonParseError::tooDeep, deeperThanLimit());
            default:
                break;
        }
        // The parser names a kind of fault where it noticed it, which can be far from the
        // fault; a walk of the text, on this path only, finds the first one and names it.
        if (auto problem = findJsonSyntaxProblem(text)) {
            syntaxErrorAt(problem->offset, problem->what);
        }
        const char* location = nullptr;
        if (code == simdjson::EMPTY || code == simdjson::INCOMPLETE_ARRAY_OR_OBJECT ||
            document == nullptr ||
            document->current_location().get(location) != simdjson::SUCCESS ||
            location < text.data() || location > text.data() + text.size()) {
            syntaxErrorAt(text.size(), "unexpected end of input");
        }
        syntaxErrorAt(static_cast<std::size_t>(location - text.data()),
                      simdjson::error_message(code));
    }

    // Whether `value` is a container of that kind, which is then entered (within the depth
    // limit); any other value is read through.
    static bool enter(JsonValue& value, Kind container) {
        if (value.kind() != container) {
            value.finish();
            return false;
        }
        value.read_ = true;
        if (value.depth_ > value.walk_->maxDepth) {
            value.walk_->fail(JsonParseError::tooDeep, value.walk_->deeperThanLimit());
        }
        return true;
    }

    std::string deeperThanLimit() const {
        return "JSON nesting is deeper than " + std::to_string(maxDepth) + " levels.";
    }

    template <typename T>
    T check(simdjson::simdjson_result<T>&& result) const {
        T value{};
        if (const auto error = std::move(result).get(value)) {
            fail(error);
        }
        return value;
    }

    JsonScalar number(std::string_view token) const {
        if (jsonNumberLength(token) != token.size()) {
            syntaxErrorAt(static_cast<std::size_t>(token.data() - text.data()),
                          "invalid number '" + std::string(token) + "'");
        }
        JsonScalar scalar;
        scalar.text = token;
        const char* const end = token.data() + token.size();
        if (token.find_first_of(".eE") == std::string_view::npos) {
            if (token.starts_with('-')) {
                if (std::from_chars(token.data(), end, scalar.integer).ec == std::errc()) {
                    scalar.kind = Kind::integer;
                    return scalar;
                }
            } else if (std::from_chars(token.data(), end, scalar.unsignedInteger).ec ==
                       std::errc()) {
                if (scalar.unsignedInteger <=
                    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                    scalar.kind = Kind::integer;
                    scalar.integer = static_cast<std::int64_t>(scalar.unsignedInteger);
                } else {
                    scalar.kind = Kind::unsignedInteger;
                }
                return scalar;
            }
            // Beyond 64 bits an integer is read as the nearest real.
        }
        const auto [at, error] = std::from_chars(token.data(), end, scalar.real);
        if (error == std::errc() && at == end) {
            scalar.kind = Kind::real;
            return scalar;
        }
        if (!beyondLargestDouble(token)) {
            // Too small for a double: as close to zero as it gets, keeping the sign.
            scalar.kind = Kind::real;
            scalar.real = token.starts_with('-') ? -0.0 : 0.0;
            return scalar;
        }
        if (numbers == NumbersBeyondDouble::refuse) {
            fail(JsonParseError::numberOutOfRange,
                 "number overflow parsing '" + std::string(token) + "'");
        }
        scalar.kind = Kind::numberBeyondDouble;
        return scalar;
    }

    template <typename Value>
    Kind kindOf(Value& value) const {
        switch (check(value.type())) {
            case od::json_type::object:
                return Kind::object;
            case od::json_type::array:
                return Kind::array;
            case od::json_type::string:
                return Kind::text;
            case od::json_type::boolean:
                return Kind::boolean;
            case od::json_type::null:
                return Kind::null;
            case od::json_type::number:
                break;
        }
        // Which kind of number is told when it is read.
        return Kind::real;
    }

    JsonScalar literal(std::string_view token, Kind kind) const {
        JsonScalar scalar;
        scalar.kind = kind;
        if (kind == Kind::boolean && (token == "true" || token == "false")) {
            scalar.boolean = token == "true";
            return scalar;
        }
        if (kind == Kind::null && token == "null") {
            return scalar;
        }
        syntaxErrorAt(static_cast<std::size_t>(token.data() - text.data()),
                      "invalid literal '" + std::string(token) + "'");
    }
};

namespace {

// The content of a text as the file holds it, from just past its opening quote, when it has no
// escapes (and so is its own value): a view into the text, where unescaping would copy every
// key and text of a large file into the parser's buffer. None when it has escapes.
std::optional<std::string_view> plainText(const char* content) {
    for (const char* at = content;; ++at) {
        if (*at == '"') {
            return std::string_view(content, static_cast<std::size_t>(at - content));
        }
        if (*at == '\\') {
            return std::nullopt;
        }
    }
}

std::string_view rawToken(od::value& value) {
    return value.raw_json_token();
}

std::string_view rawToken(od::document& document) {
    std::string_view token;
    if (document.raw_json_token().get(token) != simdjson::SUCCESS) {
        return {};
    }
    return token;
}

}  // namespace

namespace {

template <typename Function>
decltype(auto) withValue(void* value, bool root, Function&& function) {
    return root ? function(*static_cast<od::document*>(value))
                : function(*static_cast<od::value*>(value));
}

}  // namespace

JsonScalar::Kind JsonValue::kind() {
    return withValue(value_, root_, [this](auto& value) { return walk_->kindOf(value); });
}

JsonScalar JsonValue::scalar() {
    const Kind kind = this->kind();
    if (kind == Kind::object || kind == Kind::array) {
        // Passed over, but checked to the end all the same.
        if (kind == Kind::object) {
            eachMember([](void*, std::string_view, JsonValue&) {}, nullptr);
        } else {
            eachElement([](void*, JsonValue&) {}, nullptr);
        }
        JsonScalar container;
        container.kind = kind;
        return container;
    }
    read_ = true;
    return withValue(value_, root_, [this, kind](auto& value) {
        if (kind == Kind::text) {
            JsonScalar scalar;
            scalar.kind = Kind::text;
            const std::string_view token = rawToken(value);
            const auto plain = token.starts_with('"') ? plainText(token.data() + 1) : std::nullopt;
            if (plain) {
                // Taken without a copy, but taken all the same: a text the parser only steps
                // over may be read as a member name, which lets `["a": 1}` pass for JSON.
                walk_->check(value.get_raw_json_string());
                scalar.text = *plain;
            } else {
                scalar.text = walk_->check(value.get_string());
            }
            return scalar;
        }
        const std::string_view token = trimTrailingSpace(rawToken(value));
        return kind == Kind::real ? walk_->number(token) : walk_->literal(token, kind);
    });
}

bool JsonValue::eachMember(void (*visit)(void*, std::string_view, JsonValue&), void* context) {
    if (!Walk::enter(*this, Kind::object)) {
        return false;
    }
    withValue(value_, root_, [&](auto& value) {
        od::object object = walk_->check(value.get_object());
        for (auto member : object) {
            od::field field = walk_->check(std::move(member));
            const auto plainKey = plainText(field.key().raw());
            const std::string_view key = plainKey ? *plainKey : walk_->check(field.unescaped_key());
            JsonValue child(*walk_, &field.value(), false, depth_ + 1);
            visit(context, key, child);
            child.finish();
        }
    });
    return true;
}

bool JsonValue::eachElement(void (*visit)(void*, JsonValue&), void* context) {
    if (!Walk::enter(*this, Kind::array)) {
        return false;
    }
    withValue(value_, root_, [&](auto& value) {
        od::array array = walk_->check(value.get_array());
        for (auto element : array) {
            od::value item = walk_->check(std::move(element));
            JsonValue child(*walk_, &item, false, depth_ + 1);
            visit(context, child);
            child.finish();
        }
    });
    return true;
}

void JsonValue::finish() {
    if (!read_) {
        scalar();
    }
}

std::optional<JsonReadFailure> JsonReader::readText(std::string_view bytes, std::size_t capacity,
                                                    int maxDepth, NumbersBeyondDouble numbers,
                                                    void (*read)(void*, JsonValue&),
                                                    void* context) {
    // A byte-order mark says only that the text is UTF-8; the document library always passed it.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.starts_with(kByteOrderMark)) {
        bytes.remove_prefix(kByteOrderMark.size());
        capacity = capacity >= kByteOrderMark.size() ? capacity - kByteOrderMark.size() : 0;
    }
    JsonValue::Walk walk{bytes, maxDepth, numbers};
    try {
        // The parser reads in blocks that may run past the text: without room there, the text
        // is copied into a buffer that has it.
        simdjson::padded_string copy;
        od::parser parser;
        od::document document;
        simdjson::error_code error = simdjson::SUCCESS;
        static_assert(kPadding >= simdjson::SIMDJSON_PADDING);
        if (capacity >= bytes.size() + kPadding) {
            error = parser.iterate(bytes.data(), bytes.size(), capacity).get(document);
        } else {
            copy = simdjson::padded_string(bytes);
            walk.text = std::string_view(copy.data(), copy.size());
            error = parser.iterate(copy).get(document);
        }
        if (error) {
            walk.fail(error);
        }
        walk.document = &document;
        JsonValue root(walk, &document, true, 1);
        const Kind rootKind = root.kind();
        // A scalar text is one token, of which nothing may follow but white space.
        std::string_view rest;
        if (rootKind != Kind::object && rootKind != Kind::array) {
            const std::string_view token = rawToken(document);
            rest = walk.text.substr(static_cast<std::size_t>(token.data() - walk.text.data()) +
                                    trimTrailingSpace(token).size());
        }
        read(context, root);
        root.finish();
        const char* after = nullptr;
        if (rootKind == Kind::object || rootKind == Kind::array) {
            if (document.current_location().get(after) != simdjson::SUCCESS) {
                after = nullptr;
            }
        } else if (const std::size_t at = rest.find_first_not_of(" \t\n\r");
                   at != std::string_view::npos) {
            after = rest.data() + at;
        }
        if (after != nullptr) {
            walk.syntaxErrorAt(static_cast<std::size_t>(after - walk.text.data()),
                               "unexpected content after the value");
        }
    } catch (const ReadEnded& ended) {
        return ended.failure;
    }
    return std::nullopt;
}

}  // namespace corvane
