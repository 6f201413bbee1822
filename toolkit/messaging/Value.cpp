/*
 * Implements the ordered map that channel values use and prints any value as one line of text. Map
 * keeps its entries in a plain vector and searches it from the front, so set, erase and
 * fromEntries each have to keep keys unique and the remaining order intact. Printing switches on
 * the value's kind and calls itself for the elements of lists and maps, so nesting depth becomes
 * recursion depth. Strings and map keys share one quoting routine, while doubles and bytes have
 * their own forms.
 */
#include "toolkit/messaging/Value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string_view>
#include <unordered_set>

namespace toolkit {

Map::Map(std::initializer_list<Entry> entries) {
    for (const auto& [key, value] : entries) {
        set(key, value);
    }
}

// Checks all keys with a hash set before adopting the vector whole, which avoids the linear search
// that set() makes for each entry. Entries a, b, a give nullopt at the third.
std::optional<Map> Map::fromEntries(std::vector<Entry> entries) {
    // These views point into the strings of entries, so entries must stay unchanged while keys are
    // still being inserted.
    std::unordered_set<std::string_view> seen;
    seen.reserve(entries.size());
    for (const auto& entry : entries) {
        if (!seen.insert(entry.first).second) {
            return std::nullopt;
        }
    }
    Map map;
    map.entries_ = std::move(entries);
    return map;
}

const Value* Map::find(std::string_view key) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [key](const Entry& entry) { return entry.first == key; });
    return found == entries_.end() ? nullptr : &found->second;
}

const Value& Map::get(std::string_view key) const {
    // One shared null that lives as long as the program, so the reference returned for a missing
    // key never dangles. A reference to a found value lasts only until the map changes or goes
    // away.
    static const Value null;
    const Value* found = find(key);
    return found != nullptr ? *found : null;
}

void Map::set(std::string key, Value value) {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&key](const Entry& entry) { return entry.first == key; });
    if (found != entries_.end()) {
        // Only the value is replaced, so the entry keeps its position and with it the map's order.
        found->second = std::move(value);
    } else {
        entries_.emplace_back(std::move(key), std::move(value));
    }
}

bool Map::erase(std::string_view key) {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [key](const Entry& entry) { return entry.first == key; });
    if (found == entries_.end()) {
        return false;
    }
    // Later entries move up one place and keep their relative order; pointers from find() to this
    // entry or later ones no longer hold.
    entries_.erase(found);
    return true;
}

bool Map::operator==(const Map& other) const {
    return entries_ == other.entries_;
}

namespace {

void printString(std::ostream& out, std::string_view text) {
    out << '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out << "\\\"";
                break;
            case '\\':
                out << "\\\\";
                break;
            case '\n':
                out << "\\n";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    constexpr std::string_view hex = "0123456789abcdef";
                    const auto code = static_cast<unsigned char>(c);
                    out << "\\u00" << hex[code >> 4] << hex[code & 0xF];
                } else {
                    out << c;
                }
        }
    }
    out << '"';
}

// Shortest round-trip form, with ".0" added to whole numbers so that a double never reads as an
// integer.
void printDouble(std::ostream& out, double value) {
    if (std::isnan(value)) {
        out << "NaN";
        return;
    }
    if (std::isinf(value)) {
        out << (value < 0 ? "-Infinity" : "Infinity");
        return;
    }
    // The shortest round-trip form of a double takes at most 24 characters, so 32 leave room to
    // spare.
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    out << text;
    // 2.0 comes out of to_chars as "2" and gains ".0"; "2.5" has a point and "1e+30" an exponent,
    // so both stay as they are.
    if (error == std::errc() && text.find_first_of(".e") == std::string_view::npos) {
        out << ".0";
    }
}

void printBytes(std::ostream& out, const Bytes& bytes) {
    constexpr std::size_t shown = 32;
    constexpr std::string_view hex = "0123456789abcdef";
    out << "bytes[" << bytes.size() << "]{";
    // At most 32 bytes are printed, though the count in brackets is the full size: 33 bytes give
    // "bytes[33]{", 32 pairs of digits and " ...}".
    for (std::size_t i = 0; i < bytes.size() && i < shown; ++i) {
        out << (i == 0 ? "" : " ") << hex[bytes[i] >> 4] << hex[bytes[i] & 0xF];
    }
    out << (bytes.size() > shown ? " ...}" : "}");
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Value& value) {
    // Each case calls the accessor of its own kind, which is why the pointers are dereferenced
    // without a null check.
    switch (value.kind()) {
        case Value::Kind::kNull:
            return out << "null";
        case Value::Kind::kBool:
            return out << (*value.asBool() ? "true" : "false");
        case Value::Kind::kInt:
            return out << *value.asInt();
        case Value::Kind::kDouble:
            printDouble(out, *value.asDouble());
            return out;
        case Value::Kind::kString:
            printString(out, *value.asString());
            return out;
        case Value::Kind::kBytes:
            printBytes(out, *value.asBytes());
            return out;
        case Value::Kind::kList: {
            out << '[';
            // Empty before the first element and ", " from then on, so no separator leads or
            // trails and an empty list prints as [].
            const char* separator = "";
            for (const Value& element : *value.asList()) {
                out << separator << element;
                separator = ", ";
            }
            return out << ']';
        }
        case Value::Kind::kMap: {
            out << '{';
            const char* separator = "";
            for (const auto& [key, element] : *value.asMap()) {
                out << separator;
                printString(out, key);
                out << ": " << element;
                separator = ", ";
            }
            return out << '}';
        }
    }
    return out;
}

}  // namespace toolkit
