/*
 * Converts one decoded value to the type a caller wants, or to nothing. Each reader tries the
 * value's possible kinds in turn, taking the exact kind first and consulting rules_ before it
 * accepts a looser one. A kind that no branch accepts falls through to the final nullopt. Both
 * integer readers pass reals through wholeDouble(), which holds the range check.
 */
#include "toolkit/messaging/ChannelValueReader.h"

#include <cmath>
#include <locale>
#include <sstream>

#include "toolkit/text/AsciiText.h"
#include "toolkit/text/NumberText.h"
#include "toolkit/text/WhiteSpace.h"

namespace toolkit {
namespace {

// Every int64 lies in [-2^63, 2^63); 2^63 itself is exactly representable as a double.
std::optional<std::int64_t> wholeDouble(double whole) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // The bounds differ on purpose: -2^63 is a valid int64, while 2^63 is one past the largest.
    // NaN compares false with everything, so only the isfinite test stops it.
    if (!std::isfinite(whole) || whole >= kTwoTo63 || whole < -kTwoTo63) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(whole);
}

}  // namespace

std::optional<bool> ChannelValueReader::boolean(const Value& value) const {
    if (const bool* flag = value.asBool()) {
        return *flag;
    }
    if (const std::int64_t* number = value.asInt();
        number != nullptr && rules_.numbersAreTruthValues) {
        return *number != 0;
    }
    if (const double* number = value.asDouble();
        number != nullptr && rules_.numbersAreTruthValues) {
        return *number != 0.0;
    }
    if (const std::string* word = value.asString(); word != nullptr && rules_.textsAreTruthValues) {
        // Under this rule a text always gives an answer: "TRUE" is true, while "yes" and "1" are
        // false rather than nothing.
        return equalsIgnoringAsciiCase(*word, "true");
    }
    return std::nullopt;
}

std::optional<std::int64_t> ChannelValueReader::integer(const Value& value) const {
    if (const std::int64_t* number = value.asInt()) {
        return *number;
    }
    if (const double* number = value.asDouble()) {
        // Drops the fraction: 2.7 gives 2 and -2.7 gives -2.
        return wholeDouble(std::trunc(*number));
    }
    if (const std::string* digits = value.asString(); digits != nullptr && rules_.numberTexts) {
        return parseInteger(trimAsciiSpace(*digits), true);
    }
    return std::nullopt;
}

std::optional<std::int64_t> ChannelValueReader::roundedInteger(const Value& value) const {
    if (const std::int64_t* number = value.asInt()) {
        return *number;
    }
    if (const double* number = value.asDouble()) {
        // 2.5 gives 3 and -2.5 gives -3, where integer() would give 2 and -2.
        return wholeDouble(std::round(*number));
    }
    return std::nullopt;
}

std::optional<double> ChannelValueReader::real(const Value& value) const {
    if (const std::int64_t* number = value.asInt()) {
        // Above 2^53 not every integer has a double, so a large one may come out as a neighbouring
        // value.
        return static_cast<double>(*number);
    }
    if (const double* number = value.asDouble()) {
        if (std::isfinite(*number) || rules_.nonFiniteRealsKept) {
            return *number;
        }
        return std::nullopt;
    }
    if (const std::string* digits = value.asString(); digits != nullptr && rules_.numberTexts) {
        return parseReal(trimAsciiSpace(*digits), true);
    }
    return std::nullopt;
}

std::optional<std::string> ChannelValueReader::text(const Value& value) const {
    if (value.isNull()) {
        return std::nullopt;
    }
    if (const std::string* word = value.asString()) {
        // Trimming only decides whether the text is blank; the caller gets the original with its
        // white space.
        if (rules_.blankTextIsAText || !trimWhiteSpace(*word).empty()) {
            return *word;
        }
        return std::nullopt;
    }
    if (!rules_.otherValuesHaveTextForm) {
        return std::nullopt;
    }
    std::ostringstream form;
    // The classic locale keeps digit grouping and decimal commas of the global locale out of the
    // text.
    form.imbue(std::locale::classic());
    form << value;
    return form.str();
}

}  // namespace toolkit
