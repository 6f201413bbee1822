#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/messaging/Value.h"

namespace toolkit {

// What a lenient reader of channel values takes beyond a value of the kind it reads. The readers
// on the two sides of the channel differ on purpose, and their callers rely on every rule:
//
// | rule                 | host arguments | host values | App contract                         |
// |----------------------|----------------|-------------|--------------------------------------|
// | number as truth      | no             | not 0 (1)   | not 0 (1)                            |
// | text as truth        | no             | no          | true exactly when "true" in any case |
// | NaN, infinite real   | none           | kept        | kept                                 |
// | number texts (2)     | no             | no          | yes                                  |
// | blank text           | none           | none        | a text                               |
// | text form of others  | no             | no          | yes ("5", "2.0", "false")            |
//
// (1) NaN is not 0, so it is true: a flag that refuses (a tile frame over its budget) refuses it
//     rather than taking it for false.
// (2) A sign and ASCII white space around, an integer also after "0x", a real also "NaN" and
//     "Infinity": the host's own number parsing. A number beyond 64 bits is no integer (the
//     caller's fallback applies), never the nearest one.
struct ChannelValueRules {
    bool numbersAreTruthValues;
    bool textsAreTruthValues;
    bool nonFiniteRealsKept;
    bool numberTexts;
    bool blankTextIsAText;
    bool otherValuesHaveTextForm;
};

// The host's method arguments (the dispatcher's keys and the rectangles and regions it reads).
inline constexpr ChannelValueRules kHostArgumentRules{false, false, false, false, false, false};
// The host's value readers of ink frames, recording options and hotkey flags.
inline constexpr ChannelValueRules kHostValueRules{true, false, true, false, false, false};
// The App's readers of the host's replies and events.
inline constexpr ChannelValueRules kAppContractRules{true, true, true, true, true, true};

// Reads one decoded value under a rule set: each reader gives what it can read, or nothing, and
// the caller takes its default. None throws, and no double outside the 64-bit range (NaN and the
// infinities included) ever becomes an integer: such a cast would be undefined.
class ChannelValueReader {
  public:
    constexpr explicit ChannelValueReader(ChannelValueRules rules) : rules_(rules) {}

    // A boolean; numbers and texts as the rules say.
    std::optional<bool> boolean(const Value& value) const;
    // An integer; a real truncated toward zero; a number text as the rules say.
    std::optional<std::int64_t> integer(const Value& value) const;
    // An integer; a real rounded to the nearest integer, halves away from zero. Never a text.
    std::optional<std::int64_t> roundedInteger(const Value& value) const;
    // A real; an integer converted; NaN, infinities and number texts as the rules say.
    std::optional<double> real(const Value& value) const;
    // A text, untrimmed; a blank one (white space as people type it) and the text form of other
    // values as the rules say. Never null.
    std::optional<std::string> text(const Value& value) const;

  private:
    ChannelValueRules rules_;
};

inline constexpr ChannelValueReader kHostArgumentReader{kHostArgumentRules};
inline constexpr ChannelValueReader kHostValueReader{kHostValueRules};
inline constexpr ChannelValueReader kAppContractReader{kAppContractRules};

}  // namespace toolkit
