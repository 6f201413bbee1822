/*
 * Loads a JSON fixture from the contract directory and converts the parsed tree, depth first, into
 * a toolkit value. Parsing into ordered_json lets object keys reach the map in file order. An
 * unreadable file, bad hex or a kind without a channel form ends in an exception, so a caller
 * never gets a partial value.
 */
#include "native/support/ChannelFixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace corvane::testing {

namespace {

using Json = nlohmann::ordered_json;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // Upper-case digits fall through to the throw, so a fixture has one spelling per byte.
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    throw std::invalid_argument(std::string("not a lower-case hex digit: ") + c);
}

toolkit::Bytes bytesFromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) {
        throw std::invalid_argument("odd number of hex digits");
    }
    toolkit::Bytes bytes;
    // The even length checked above keeps hex[i + 1] in range; "1f" becomes 1 * 16 + 15 = 31.
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1])));
    }
    return bytes;
}

toolkit::Value toValue(const Json& json) {
    switch (json.type()) {
        case Json::value_t::null:
            return {};
        case Json::value_t::boolean:
            return json.get<bool>();
        case Json::value_t::number_integer:
            return json.get<std::int64_t>();
        case Json::value_t::number_unsigned:
            // Fixture integers stay in the signed range; anything else is a broken fixture.
            return json.get<std::int64_t>();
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
            // With a second key beside "$bytes" the object is read as an ordinary map.
            if (json.size() == 1 && json.contains("$bytes")) {
                return bytesFromHex(json.at("$bytes").get<std::string>());
            }
            toolkit::Map map;
            for (const auto& [key, item] : json.items()) {
                map.set(key, toValue(item));
            }
            return map;
        }
        default:
            throw std::invalid_argument("a fixture value of a kind the channel has no form for");
    }
}

}  // namespace

toolkit::Value channelFixture(std::string_view fileName) {
    const std::filesystem::path path =
        std::filesystem::path(CORVANE_CHANNEL_CONTRACT_DIR) / std::string(fileName);
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    // The parser throws by itself on malformed text, so only the opening needs its own check.
    return toValue(Json::parse(in));
}

}  // namespace corvane::testing
