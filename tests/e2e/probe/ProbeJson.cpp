/*
 * Converts between JSON and channel values by switching on the kind of the input and recursing
 * into lists and maps, so nesting is limited by the stack. The two directions are not exact
 * inverses: bytes become a "$bytes" object, which toValue reads back as an ordinary map, and a
 * double that is not finite comes back as null.
 */
#include "ProbeJson.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace corvane::probe {

toolkit::Value toValue(const Json& json) {
    switch (json.type()) {
        case Json::value_t::boolean:
            return json.get<bool>();
        case Json::value_t::number_integer:
            return json.get<std::int64_t>();
        case Json::value_t::number_unsigned: {
            const auto value = json.get<std::uint64_t>();
            // The parser stores integers without a minus sign as unsigned, so ordinary numbers
            // pass here too. 9223372036854775807 still fits and stays an integer;
            // 9223372036854775808 becomes a double and may lose precision.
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
            toolkit::Map map;
            for (const auto& [key, item] : json.items()) {
                map.set(key, toValue(item));
            }
            return map;
        }
        // JSON null lands here and becomes the empty value.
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
            static constexpr char kHex[] = "0123456789abcdef";
            std::string hex;
            for (const std::uint8_t byte : *value.asBytes()) {
                // High half first, so the byte 0x2F gives "2f".
                hex += kHex[byte >> 4];
                hex += kHex[byte & 0x0F];
            }
            return Json{{"$bytes", hex}};
        }
        case Kind::kList: {
            // Made an array explicitly, because a default Json is null and an empty list would
            // print as null instead of []. The map below needs the same.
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

}  // namespace corvane::probe
