#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvane {

// The forgiving readers of the settings file: each takes the value under a key (none when the
// key is missing) and yields what it can read, or nothing, in which case the caller uses its
// default. None of them throws.
class LenientJsonReader {
  public:
    using Json = nlohmann::ordered_json;

    // The entry of `object` under `key`; nullptr when `object` is no object or lacks the key.
    static const Json* find(const Json& object, std::string_view key);

    // An integer unchanged; any other finite number truncated toward zero (saturating at the
    // ends of the 64-bit range); a text holding an integer (see parseIntegerText). A number
    // that is not finite has no integer value and gives nothing.
    static std::optional<std::int64_t> integer(const Json* value);
    // Any number; a text holding a decimal number (see parseRealText).
    static std::optional<double> real(const Json* value);
    // A boolean; a text gives true when it equals "true" without regard to case, else false.
    static std::optional<bool> boolean(const Json* value);
    // A non-empty text.
    static std::optional<std::string> text(const Json* value);
    // A list, each element read as a real with 0.0 for what is unreadable.
    static std::optional<std::vector<double>> realList(const Json* value);

    // Decimal, or hexadecimal after "0x" or "0X"; an optional sign before either and ASCII
    // white space around the whole allowed; the value must fit 64 bits.
    static std::optional<std::int64_t> parseIntegerText(std::string_view text);
    // A decimal number ("1", "-2.5", ".5", "3.", "1e-3"), or "NaN" or "Infinity" with an
    // optional sign; ASCII white space around the whole allowed. Read the same in every locale.
    static std::optional<double> parseRealText(std::string_view text);
};

}  // namespace corvane
