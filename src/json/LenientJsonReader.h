#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/JsonScalar.h"
#include "time/LocalZone.h"
#include "time/TimeNotation.h"

namespace corvane {

// What a lenient reader takes beyond the plain JSON types. The files differ on purpose, and
// changing a rule would change what existing files read as:
//
// | rule                                    | settings | sessions, index | brush preset |
// |-----------------------------------------|----------|-----------------|--------------|
// | integer beyond 64 bits (real or number) | nearest  | none            | nearest      |
// | hexadecimal integer text ("0x1F")       | yes      | no              | yes          |
// | "NaN", "Infinity" texts (signed)        | yes      | no              | no           |
// | white space around number texts         | ASCII    | Unicode (1)     | ASCII        |
// | the empty text                          | none     | a text          | none         |
//
// (1) as people type it: see toolkit/text/WhiteSpace.h.
struct LenientJsonRules {
    bool saturateIntegers;
    bool hexadecimalIntegerTexts;
    bool nonFiniteRealTexts;
    bool unicodeWhiteSpace;
    bool emptyTextIsAText;
};

inline constexpr LenientJsonRules kSettingsFileRules{true, true, true, false, false};
inline constexpr LenientJsonRules kSessionFileRules{false, false, false, true, true};
inline constexpr LenientJsonRules kBrushPresetRules{true, true, false, false, false};

// A number that a reader cannot give as asked: a literal beyond the range of a double (which a
// document keeps only when parsed to keep such literals) read as an integer.
class UnreadableNumberError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads values of a file written by hand or by an older writer: leniently about types, never
// beyond what the model can hold. Every reader takes the value stored under a key (`member`
// gives null for a missing key) and answers none when it cannot read it; the caller then takes
// its default or refuses the item. Nothing here throws but `integer` (see there).
class LenientJsonReader {
  public:
    using Json = nlohmann::ordered_json;

    constexpr explicit LenientJsonReader(LenientJsonRules rules) : rules_(rules) {}

    // The value under `key` of an object; null when the key is missing or `object` is no object.
    static const Json& member(const Json& object, std::string_view key);

    // An integer number unchanged; a real truncated toward zero; a text holding a whole number
    // with an optional sign (see `integerFromText`). Not-a-number and infinity give none. A kept
    // number literal beyond a double has no integer value: it throws UnreadableNumberError.
    std::optional<std::int64_t> integer(const JsonScalar& value) const;
    // Any number; a text holding a decimal real (see `realFromText`); a kept number literal
    // beyond a double as the infinity of its sign.
    std::optional<double> real(const JsonScalar& value) const;
    // A boolean; a text is true exactly when it reads "true" in any letter case.
    std::optional<bool> boolean(const JsonScalar& value) const;
    // A text.
    std::optional<std::string> text(const JsonScalar& value) const;
    // A text holding an ISO 8601 date and time (see parseIsoTime), with its notation; a local
    // time through `zone`, which a reader of many times makes once.
    std::optional<NotatedInstant> time(const JsonScalar& value, const LocalZone& zone) const;

    // The same for a value of a document built from the text (the settings, brush presets).
    std::optional<std::int64_t> integer(const Json& value) const;
    std::optional<double> real(const Json& value) const;
    std::optional<bool> boolean(const Json& value) const;
    std::optional<std::string> text(const Json& value) const;
    std::optional<NotatedInstant> time(const Json& value, const LocalZone& zone) const;
    // A list, each element read as a real with 0.0 for what is unreadable.
    std::optional<std::vector<double>> realList(const Json& value) const;

    // A whole number with an optional sign, white space around it allowed; it must fit 64 bits.
    std::optional<std::int64_t> integerFromText(std::string_view text) const;
    // A decimal number ("1", "-2.5", ".5", "3.", "1e-3"), read the same in every locale, white
    // space around it allowed; nothing beyond the range of a double.
    std::optional<double> realFromText(std::string_view text) const;

  private:
    std::string_view trim(std::string_view text) const;
    static JsonScalar scalarOf(const Json& value);

    LenientJsonRules rules_;
};

inline constexpr LenientJsonReader kSettingsFileReader{kSettingsFileRules};
inline constexpr LenientJsonReader kSessionFileReader{kSessionFileRules};
inline constexpr LenientJsonReader kBrushPresetReader{kBrushPresetRules};

}  // namespace corvane
