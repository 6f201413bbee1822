#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "time/Instant.h"

namespace corvane {

// How the session and recent-session files read their values: leniently about types, so that a
// value written by hand or by an older writer still reads, but never beyond what the model can
// hold. Each reader takes the value stored under a key (null when the key is missing) and gives
// none when the value cannot be read; the caller picks the default or refuses the item.
namespace lenient_json {

using Json = nlohmann::ordered_json;

// The value under `key` of an object, or null when the key is missing or `object` is no object.
const Json& member(const Json& object, const char* key);

// A JSON string; anything else is none.
std::optional<std::string> text(const Json& value);

// A JSON number, or a text holding a finite decimal real (surrounding white space ignored).
// Texts naming infinities or not-a-number, and texts beyond the range of a double, are none.
std::optional<double> real(const Json& value);

// A JSON integer within 64 bits; a JSON real truncated toward zero when the result fits; a text
// holding a decimal whole number with an optional sign (surrounding white space ignored).
std::optional<std::int64_t> integer(const Json& value);

// A JSON boolean; a text is true exactly when it reads "true" in any letter case; anything else
// is false.
bool boolean(const Json& value);

// A text holding an ISO 8601 date and time (see parseIsoTime).
std::optional<Instant> time(const Json& value);

}  // namespace lenient_json

}  // namespace corvane
