#pragma once

#include <string_view>

#include "toolkit/messaging/Value.h"

namespace corvane::testing {

// A channel value kept as a JSON file under tests/data/channel/ (format in the README there): a
// number with "." or an exponent is a double, any other an integer; objects keep their key
// order; {"$bytes": "<hex>"} is a byte buffer. Throws when the file is missing or malformed.
toolkit::Value channelFixture(std::string_view fileName);

}  // namespace corvane::testing
