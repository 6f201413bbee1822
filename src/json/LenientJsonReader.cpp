/*
 * Reads loosely typed JSON values as the type the caller asks for. A document value is first
 * reduced to a JsonScalar, and the conversions work on that, so both sets of overloads give the
 * same answers. Numbers held in texts are trimmed and parsed as the reader's rules allow. The
 * reader keeps nothing but those rules. Most mismatches come back as none, while a number literal
 * beyond a double throws when read as an integer.
 */
#include "json/LenientJsonReader.h"

#include <cmath>
#include <limits>

#include "json/JsonDocument.h"
#include "time/IsoTime.h"
#include "toolkit/text/AsciiText.h"
#include "toolkit/text/NumberText.h"
#include "toolkit/text/WhiteSpace.h"

namespace corvane {
namespace {

// Held as unsigned so that it compares with an unsigned value without a sign conversion.
constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
// -2^63 is exact as a double; 2^63 is the first value beyond the range.
constexpr double kTwoTo63 = 9223372036854775808.0;

}  // namespace

const LenientJsonReader::Json& LenientJsonReader::member(const Json& object, std::string_view key) {
    // Static because the result is a reference: it must outlive the call when there is no member
    // to point at.
    static const Json null;
    if (!object.is_object()) {
        return null;
    }
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

std::string_view LenientJsonReader::trim(std::string_view text) const {
    return rules_.unicodeWhiteSpace ? toolkit::trimWhiteSpace(text) : toolkit::trimAsciiSpace(text);
}

std::optional<std::int64_t> LenientJsonReader::integerFromText(std::string_view text) const {
    return toolkit::parseInteger(trim(text), rules_.hexadecimalIntegerTexts);
}

std::optional<double> LenientJsonReader::realFromText(std::string_view text) const {
    return toolkit::parseReal(trim(text), rules_.nonFiniteRealTexts);
}

// Folds the document's storage types into the kinds the conversions know. Types without a case of
// their own here leave the scalar as it was constructed.
JsonScalar LenientJsonReader::scalarOf(const Json& value) {
    JsonScalar scalar;
    switch (value.type()) {
        case Json::value_t::boolean:
            scalar.kind = JsonScalar::Kind::boolean;
            scalar.boolean = value.get<bool>();
            break;
        case Json::value_t::number_integer:
            scalar.kind = JsonScalar::Kind::integer;
            scalar.integer = value.get<std::int64_t>();
            break;
        case Json::value_t::number_unsigned:
            scalar.kind = JsonScalar::Kind::unsignedInteger;
            scalar.unsignedInteger = value.get<std::uint64_t>();
            // The JSON library stores a parsed number without a minus sign as unsigned, so a plain
            // 5 arrives here and becomes an integer. Only values above 2^63 - 1, such as
            // 9223372036854775808, keep the unsigned kind, and integer() counts on that.
            if (scalar.unsignedInteger <= kMaxPositive) {
                scalar.kind = JsonScalar::Kind::integer;
                scalar.integer = static_cast<std::int64_t>(scalar.unsignedInteger);
            }
            break;
        case Json::value_t::number_float:
            scalar.kind = JsonScalar::Kind::real;
            scalar.real = value.get<double>();
            break;
        case Json::value_t::string:
            scalar.kind = JsonScalar::Kind::text;
            scalar.text = value.get_ref<const std::string&>();
            break;
        // A number literal too large for a double is kept in the document as a binary value; any
        // other binary value sets no kind.
        case Json::value_t::binary:
            if (const auto literal = JsonDocument::numberBeyondDouble(value)) {
                scalar.kind = JsonScalar::Kind::numberBeyondDouble;
                scalar.text = *literal;
            }
            break;
        case Json::value_t::object:
            scalar.kind = JsonScalar::Kind::object;
            break;
        case Json::value_t::array:
            scalar.kind = JsonScalar::Kind::array;
            break;
        case Json::value_t::null:
        case Json::value_t::discarded:
            break;
    }
    return scalar;
}

std::optional<std::int64_t> LenientJsonReader::integer(const JsonScalar& value) const {
    switch (value.kind) {
        case JsonScalar::Kind::numberBeyondDouble:
            throw UnreadableNumberError("the number " + std::string(value.text) +
                                        " is beyond the range of a real and has no integer value");
        case JsonScalar::Kind::integer:
            return value.integer;
        case JsonScalar::Kind::unsignedInteger:
            // No range check is needed, since scalarOf leaves this kind only to values too large
            // for a signed integer.
            return rules_.saturateIntegers ? std::optional<std::int64_t>(kMaxPositive)
                                           : std::nullopt;
        case JsonScalar::Kind::real: {
            // Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. Not-a-number and
            // infinity come through unchanged, so the one check below catches both.
            const double truncated = std::trunc(value.real);
            if (!std::isfinite(truncated)) {
                return std::nullopt;
            }
            // The range must be settled before the cast, which is undefined for a value that does
            // not fit. The bound is tested with >= because 2^63 - 1 has no exact double, whereas
            // 2^63 does.
            if (truncated >= kTwoTo63) {
                return rules_.saturateIntegers
                           ? std::optional<std::int64_t>(std::numeric_limits<std::int64_t>::max())
                           : std::nullopt;
            }
            // Strictly less, because -2^63 is itself a valid result.
            if (truncated < -kTwoTo63) {
                return rules_.saturateIntegers
                           ? std::optional<std::int64_t>(std::numeric_limits<std::int64_t>::min())
                           : std::nullopt;
            }
            return static_cast<std::int64_t>(truncated);
        }
        case JsonScalar::Kind::text:
            return integerFromText(value.text);
        default:
            return std::nullopt;
    }
}

std::optional<double> LenientJsonReader::real(const JsonScalar& value) const {
    if (value.isNumber()) {
        return value.number();
    }
    if (value.kind == JsonScalar::Kind::numberBeyondDouble) {
        // Only the sign of the literal matters: "-1e400" reads as minus infinity.
        return value.text.starts_with('-') ? -std::numeric_limits<double>::infinity()
                                           : std::numeric_limits<double>::infinity();
    }
    if (value.kind == JsonScalar::Kind::text) {
        return realFromText(value.text);
    }
    return std::nullopt;
}

std::optional<bool> LenientJsonReader::boolean(const JsonScalar& value) const {
    if (value.kind == JsonScalar::Kind::boolean) {
        return value.boolean;
    }
    if (value.kind == JsonScalar::Kind::text) {
        // Any other text is false rather than none, so "yes" and the empty text both give false
        // and a caller's default is not used. The text is not trimmed first.
        return toolkit::equalsIgnoringAsciiCase(value.text, "true");
    }
    return std::nullopt;
}

std::optional<std::string> LenientJsonReader::text(const JsonScalar& value) const {
    // Under rules that do not count the empty text as a text, it reads the same as a value of the
    // wrong type.
    if (value.kind != JsonScalar::Kind::text || (value.text.empty() && !rules_.emptyTextIsAText)) {
        return std::nullopt;
    }
    return std::string(value.text);
}

std::optional<NotatedInstant> LenientJsonReader::time(const JsonScalar& value,
                                                      const LocalZone& zone) const {
    if (value.kind != JsonScalar::Kind::text) {
        return std::nullopt;
    }
    return parseNotatedIsoTime(value.text, zone);
}

std::optional<std::int64_t> LenientJsonReader::integer(const Json& value) const {
    return integer(scalarOf(value));
}

std::optional<double> LenientJsonReader::real(const Json& value) const {
    return real(scalarOf(value));
}

std::optional<bool> LenientJsonReader::boolean(const Json& value) const {
    return boolean(scalarOf(value));
}

std::optional<std::string> LenientJsonReader::text(const Json& value) const {
    return text(scalarOf(value));
}

std::optional<NotatedInstant> LenientJsonReader::time(const Json& value,
                                                      const LocalZone& zone) const {
    return time(scalarOf(value), zone);
}

// None only when the value is no array; an empty array gives an empty list. Unreadable elements
// become 0.0 instead of being dropped, so that the others keep their positions: [1, true, 3] gives
// 1.0, 0.0, 3.0. A literal beyond a double still enters as an infinity.
std::optional<std::vector<double>> LenientJsonReader::realList(const Json& value) const {
    if (!value.is_array()) {
        return std::nullopt;
    }
    std::vector<double> numbers;
    numbers.reserve(value.size());
    for (const auto& element : value) {
        numbers.push_back(real(element).value_or(0.0));
    }
    return numbers;
}

}  // namespace corvane
