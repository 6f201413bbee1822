/*
 * Converts between JSON and the channel's Value type and applies scripted edits to such values, so
 * that tests can keep their inputs as JSON. A fixture goes from disk through nlohmann's parser to
 * toValue, which recurses through arrays and objects and turns tagged objects into bytes or
 * special doubles; toJson walks the other way. withEdits splits each path into segments and lets
 * edited rebuild the containers along it. No state is kept between calls.
 */
#include "support/ChannelJson.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::testing {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// 'f' and 'F' both give 5 + 10 = 15; -1 marks any other character for the caller to test.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

toolkit::Bytes bytesFromHex(const std::string& hex) {
    // An even length is checked first because the loop reads hex[i + 1]; an empty string passes
    // and gives an empty buffer.
    if (hex.size() % 2 != 0) {
        throw std::invalid_argument("$bytes needs an even number of hex digits");
    }
    toolkit::Bytes bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0) {
            throw std::invalid_argument("$bytes holds a character that is no hex digit: " + hex);
        }
        // Both digits are in 0..15 here, so the result fits a byte: "1f" gives 1 * 16 + 15 = 31.
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

double nonFinite(const std::string& word) {
    if (word == "nan") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (word == "inf") {
        return std::numeric_limits<double>::infinity();
    }
    if (word == "-inf") {
        return -std::numeric_limits<double>::infinity();
    }
    throw std::invalid_argument("$double is one of nan, inf, -inf, not " + word);
}

// The tagged objects have exactly one key, whose value is a string.
const Json* tag(const Json& object, const char* key) {
    // An object with a second key beside the tag does not count as tagged and stays an ordinary
    // map.
    if (object.size() == 1 && object.contains(key)) {
        const Json& value = object.at(key);
        if (!value.is_string()) {
            throw std::invalid_argument(std::string(key) + " takes a string");
        }
        return &value;
    }
    return nullptr;
}

// Keeps empty segments: "a/" gives "a" and "", and an empty path gives one empty segment. The
// result therefore has at least one entry, which edited relies on when it reads segments[0].
std::vector<std::string> pathSegments(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        segments.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

std::size_t listIndex(const std::string& segment, std::size_t size, bool mayAppend) {
    std::size_t index = 0;
    try {
        std::size_t used = 0;
        index = std::stoul(segment, &used);
        // stoul stops at the first character it cannot use, so "3x" would read as 3; `used` is 1
        // there against a size of 2. The throw lands in the catch below, which gives all such
        // failures one message.
        if (used != segment.size()) {
            throw std::invalid_argument(segment);
        }
    } catch (const std::exception&) {
        throw std::invalid_argument("list index expected, got " + segment);
    }
    // With size 3, indexes 0 to 2 name entries and 3 is taken only when mayAppend is set.
    if (index > size || (index == size && !mayAppend)) {
        throw std::invalid_argument("list index out of range: " + segment);
    }
    return index;
}

// `value` with the entry at segments[at..] replaced by `replacement`, or removed without one.
toolkit::Value edited(const toolkit::Value& value, const std::vector<std::string>& segments,
                      std::size_t at, const std::optional<toolkit::Value>& replacement) {
    // Recurses one segment per level and works on copies, so `value` stays as it was and each
    // level returns a changed container to the one above. `at` must be a valid index into
    // segments.
    const std::string& segment = segments[at];
    const bool last = at + 1 == segments.size();
    if (const toolkit::Map* map = value.asMap()) {
        toolkit::Map copy = *map;
        if (last) {
            if (replacement) {
                copy.set(segment, *replacement);
            } else if (!copy.erase(segment)) {
                throw std::invalid_argument("no key to remove: " + segment);
            }
            return copy;
        }
        // Only the last segment may add a key; those before it must already lead somewhere.
        const toolkit::Value* inner = map->find(segment);
        if (inner == nullptr) {
            throw std::invalid_argument("no key: " + segment);
        }
        copy.set(segment, edited(*inner, segments, at + 1, replacement));
        return copy;
    }
    if (const toolkit::List* list = value.asList()) {
        toolkit::List copy = *list;
        // Appending is allowed only for a final segment with a replacement. In the other cases
        // index < size, so position is a real entry that may be dereferenced or erased.
        const std::size_t index = listIndex(segment, copy.size(), last && replacement);
        const auto position = copy.begin() + static_cast<std::ptrdiff_t>(index);
        if (!last) {
            *position = edited(*position, segments, at + 1, replacement);
        } else if (!replacement) {
            copy.erase(position);
        } else if (index == copy.size()) {
            copy.push_back(*replacement);
        } else {
            *position = *replacement;
        }
        return copy;
    }
    throw std::invalid_argument("neither a map nor a list at " + segment);
}

}  // namespace

toolkit::Value toValue(const Json& json) {
    switch (json.type()) {
        case Json::value_t::boolean:
            return json.get<bool>();
        case Json::value_t::number_integer:
            return json.get<std::int64_t>();
        // nlohmann's parser stores non-negative integers as unsigned, so ordinary numbers come
        // through here. 9223372036854775807 still fits the signed type; 9223372036854775808
        // becomes a double.
        case Json::value_t::number_unsigned: {
            const auto value = json.get<std::uint64_t>();
            if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return static_cast<std::int64_t>(value);
            }
            return json.get<double>();
        }
        case Json::value_t::number_float:
            return json.get<double>();
        case Json::value_t::string:
            return json.get<std::string>();
        case Json::value_t::array: {
            toolkit::List list;
            for (const Json& item : json) {
                list.push_back(toValue(item));
            }
            return list;
        }
        case Json::value_t::object: {
            // Tags are tried before the map is built, otherwise they would turn into maps with a
            // key named "$bytes" or "$double".
            if (const Json* hex = tag(json, "$bytes")) {
                return bytesFromHex(hex->get<std::string>());
            }
            if (const Json* word = tag(json, "$double")) {
                return nonFinite(word->get<std::string>());
            }
            toolkit::Map map;
            for (const auto& [key, item] : json.items()) {
                map.set(key, toValue(item));
            }
            return map;
        }
        default:
            return {};
    }
}

Json toJson(const toolkit::Value& value) {
    using Kind = toolkit::Value::Kind;
    switch (value.kind()) {
        case Kind::kNull:
            return nullptr;
        case Kind::kBool:
            return *value.asBool();
        case Kind::kInt:
            return *value.asInt();
        case Kind::kDouble: {
            const double real = *value.asDouble();
            return std::isfinite(real) ? Json(real) : Json(nullptr);
        }
        case Kind::kString:
            return *value.asString();
        case Kind::kBytes: {
            std::string hex;
            for (const std::uint8_t byte : *value.asBytes()) {
                hex += kHexDigits[byte >> 4];
                hex += kHexDigits[byte & 0x0F];
            }
            return Json{{"$bytes", hex}};
        }
        case Kind::kList: {
            // Starts as an explicit array because a default Json is null, and an empty list must
            // print as [].
            Json list = Json::array();
            for (const toolkit::Value& item : *value.asList()) {
                list.push_back(toJson(item));
            }
            return list;
        }
        case Kind::kMap: {
            Json map = Json::object();
            for (const auto& [key, item] : *value.asMap()) {
                map[key] = toJson(item);
            }
            return map;
        }
    }
    return nullptr;
}

Json loadChannelJson(const std::string& name) {
    std::ifstream file(std::filesystem::path(CORVANE_CHANNEL_FIXTURE_DIR) / name);
    if (!file) {
        throw std::runtime_error("cannot open the channel fixture " + name);
    }
    return Json::parse(file);
}

toolkit::Value loadChannelFixture(const std::string& name) {
    return toValue(loadChannelJson(name));
}

toolkit::Value withEdits(const toolkit::Value& base, const Json& edits) {
    toolkit::Value value = base;
    for (const Json& edit : edits) {
        const std::vector<std::string> segments = pathSegments(edit.at("at").get<std::string>());
        std::optional<toolkit::Value> replacement;
        // The key's presence decides, so "set": null stores a null rather than removing, and "set"
        // wins when "remove" is there too.
        if (edit.contains("set")) {
            replacement = toValue(edit.at("set"));
        } else if (!edit.value("remove", false)) {
            throw std::invalid_argument("an edit either sets or removes");
        }
        // Each edit works on the result of the one before, so after removing "a/0" the entry that
        // was "a/1" is "a/0" for the next edit.
        value = edited(value, segments, 0, replacement);
    }
    return value;
}

}  // namespace corvane::testing
