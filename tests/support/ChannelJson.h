#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "toolkit/messaging/Value.h"

namespace corvane::testing {

using Json = nlohmann::ordered_json;

// JSON to channel values: a number written with "." or an exponent is a double, any other number
// an integer (one beyond the 64-bit range reads as a double); objects keep their key order.
// Two tagged objects stand for what JSON cannot write: {"$bytes": "<hex>"} is a byte buffer and
// {"$double": "nan" | "inf" | "-inf"} a double that is not finite. Throws std::invalid_argument
// on a malformed tag, so that a broken fixture fails loudly instead of reading as a map.
toolkit::Value toValue(const Json& json);

// Channel values to JSON: doubles keep a "." (2.0 stays 2.0), a double that is not finite
// prints as null, bytes print as {"$bytes": "<hex>"}.
Json toJson(const toolkit::Value& value);

// A file of tests/data/channel/ as JSON, for the documents about the channel (the method table,
// the frame cases) rather than values sent on it. Throws when it cannot be read.
Json loadChannelJson(const std::string& name);
// A file of tests/data/channel/ read as a channel value (throws when it cannot be read).
toolkit::Value loadChannelFixture(const std::string& name);

// `base` with each edit of the list applied in order. An edit is {"at": "a/0/b", "set": <JSON>}
// (replaces or adds the entry, the JSON read as by toValue) or {"at": ..., "remove": true};
// "at" names map keys and list indexes. Throws std::invalid_argument for a path that does not
// lead anywhere.
toolkit::Value withEdits(const toolkit::Value& base, const Json& edits);

}  // namespace corvane::testing
