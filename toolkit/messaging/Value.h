#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace toolkit {

using Bytes = std::vector<std::uint8_t>;

class Value;
using List = std::vector<Value>;

// String-keyed entries in insertion order. The order is part of the value: it is the order in
// which the entries travel, and two maps are equal only with the same entries in the same order.
// Lookups are linear; channel maps hold a handful of keys.
class Map {
  public:
    using Entry = std::pair<std::string, Value>;

    Map() = default;
    // A repeated key keeps its first position and takes the later value, as set() does.
    Map(std::initializer_list<Entry> entries);
    // Nothing when a key repeats (the decoder refuses such maps rather than guess).
    static std::optional<Map> fromEntries(std::vector<Entry> entries);

    const Value* find(std::string_view key) const;
    // The value under `key`, or null when the key is missing.
    const Value& get(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // Replaces the value of an existing key in place, else appends.
    void set(std::string key, Value value);
    bool erase(std::string_view key);

    // Defined below Value: an entry's type is complete only there.
    std::size_t size() const;
    bool empty() const;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    bool operator==(const Map& other) const;

  private:
    std::vector<Entry> entries_;
};

// A value that crosses a channel: null, bool, int64, double, UTF-8 string, bytes, list or map.
// Bool, integer and double stay distinct kinds: 2.0 is a double, never the integer 2, and true is
// never 1. Unsigned 64-bit integers do not convert (they may not fit); narrower unsigned ones
// become non-negative int64 values (0xFF000000 stays 4278190080).
class Value {
  public:
    enum class Kind { kNull, kBool, kInt, kDouble, kString, kBytes, kList, kMap };

    Value() = default;
    Value(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)

    // Only a real bool: pointers and numbers never become booleans by accident.
    template <class B>
    requires std::same_as<B, bool> Value(B value) : data_(value) {}  // NOLINT

    template <std::integral I>
    requires(!std::same_as<I, bool> && (std::is_signed_v<I> || sizeof(I) < sizeof(std::int64_t)))
        Value(I value)  // NOLINT(google-explicit-constructor)
        : data_(static_cast<std::int64_t>(value)) {}

    template <std::floating_point F>
    requires(std::same_as<F, float> || std::same_as<F, double>) Value(F value)  // NOLINT
        : data_(static_cast<double>(value)) {}

    Value(std::string value) : data_(std::move(value)) {}         // NOLINT
    Value(std::string_view value) : data_(std::string(value)) {}  // NOLINT
    Value(const char* value) : data_(std::string(value)) {}       // NOLINT
    Value(Bytes value) : data_(std::move(value)) {}               // NOLINT
    Value(List value) : data_(std::move(value)) {}                // NOLINT
    Value(Map value) : data_(std::move(value)) {}                 // NOLINT

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isNull() const { return kind() == Kind::kNull; }

    // Each accessor gives the held value when it is of that kind, else nullptr; no conversions.
    const bool* asBool() const { return std::get_if<bool>(&data_); }
    const std::int64_t* asInt() const { return std::get_if<std::int64_t>(&data_); }
    const double* asDouble() const { return std::get_if<double>(&data_); }
    const std::string* asString() const { return std::get_if<std::string>(&data_); }
    const Bytes* asBytes() const { return std::get_if<Bytes>(&data_); }
    const List* asList() const { return std::get_if<List>(&data_); }
    const Map* asMap() const { return std::get_if<Map>(&data_); }

    // Same kind and same content; doubles compare as numbers (NaN is unequal to itself).
    bool operator==(const Value& other) const { return data_ == other.data_; }

  private:
    // The order of the alternatives is the order of Kind.
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, List, Map> data_;
};

inline std::size_t Map::size() const {
    return entries_.size();
}
inline bool Map::empty() const {
    return entries_.empty();
}
inline std::vector<Map::Entry>::const_iterator Map::begin() const {
    return entries_.begin();
}
inline std::vector<Map::Entry>::const_iterator Map::end() const {
    return entries_.end();
}

// A readable one-line form for test output and diagnostics, e.g. {"a": [1, 2.0, true]}.
std::ostream& operator<<(std::ostream& out, const Value& value);

}  // namespace toolkit
