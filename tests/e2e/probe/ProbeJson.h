#pragma once

#include <nlohmann/json.hpp>

#include "toolkit/messaging/Value.h"

namespace corvane::probe {

using Json = nlohmann::ordered_json;

// JSON to channel values: a number written with "." or an exponent is a double, any other number
// an integer (one beyond the 64-bit range reads as a double); objects keep their key order.
toolkit::Value toValue(const Json& json);

// Channel values to JSON: doubles keep a "." (2.0 stays 2.0), a double that is not finite
// prints as null, bytes print as {"$bytes": "<hex>"}.
Json toJson(const toolkit::Value& value);

}  // namespace corvane::probe
