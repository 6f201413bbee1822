#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace toolkit {

// The whole text as a decimal real, read the same in every locale: an optional sign, then digits
// with an optional point and exponent ("1", "-2.5", "+.5", "3.", "1e-3"). Nothing else is read:
// no white space, none of the spellings of the non-finite values, no hexadecimal form, no value
// beyond the range of a double, so a result is always finite.
std::optional<double> parseDecimalReal(std::string_view text);

// The whole text as a 64-bit integer: an optional sign, then decimal digits, or with
// `hexadecimal` also "0x" (or "0X") and hexadecimal digits. No white space, no second sign, no
// value beyond 64 bits (never the nearest one).
std::optional<std::int64_t> parseInteger(std::string_view text, bool hexadecimal);

// As parseDecimalReal, and with `nonFiniteWords` also "NaN" and "Infinity" with an optional sign.
std::optional<double> parseReal(std::string_view text, bool nonFiniteWords);

}  // namespace toolkit
