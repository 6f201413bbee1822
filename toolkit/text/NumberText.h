#pragma once

#include <optional>
#include <string_view>

namespace toolkit {

// The whole text as a decimal real, read the same in every locale: an optional sign, then digits
// with an optional point and exponent ("1", "-2.5", "+.5", "3.", "1e-3"). Nothing else is read:
// no white space, none of the spellings of the non-finite values, no hexadecimal form, no value
// beyond the range of a double, so a result is always finite.
std::optional<double> parseDecimalReal(std::string_view text);

}  // namespace toolkit
