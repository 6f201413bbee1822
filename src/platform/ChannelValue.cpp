#include "platform/ChannelValue.h"

#include <cmath>
#include <locale>
#include <sstream>

#include "json/LenientJsonReader.h"
#include "toolkit/text/AsciiText.h"

namespace corvane::channel_value {
namespace {

using toolkit::Value;

// Number texts on the channel read as the host's own number parsing does: a sign, ASCII white
// space around, hexadecimal integers after "0x", "NaN" and "Infinity". A number beyond 64 bits
// is no integer (the caller's fallback applies), never the nearest one.
constexpr LenientJsonReader kChannelTextReader{LenientJsonRules{.saturateIntegers = false,
                                                                .hexadecimalIntegerTexts = true,
                                                                .nonFiniteRealTexts = true,
                                                                .unicodeWhiteSpace = false,
                                                                .emptyTextIsAText = false}};

// Every int64 lies in [-2^63, 2^63); 2^63 itself is exactly representable as a double.
std::optional<std::int64_t> wholeDouble(double whole) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (!std::isfinite(whole) || whole >= kTwoTo63 || whole < -kTwoTo63) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(whole);
}

}  // namespace

std::optional<bool> boolean(const Value& value) {
    if (const bool* flag = value.asBool()) {
        return *flag;
    }
    if (const std::int64_t* number = value.asInt()) {
        return *number != 0;
    }
    if (const double* number = value.asDouble()) {
        return *number != 0.0;
    }
    if (const std::string* word = value.asString()) {
        return toolkit::equalsIgnoringAsciiCase(*word, "true");
    }
    return std::nullopt;
}

std::optional<std::int64_t> integer(const Value& value) {
    if (const std::int64_t* number = value.asInt()) {
        return *number;
    }
    if (const double* number = value.asDouble()) {
        return wholeDouble(std::trunc(*number));
    }
    if (const std::string* digits = value.asString()) {
        return kChannelTextReader.integerFromText(*digits);
    }
    return std::nullopt;
}

std::optional<std::int64_t> roundedInteger(const Value& value) {
    if (const std::int64_t* number = value.asInt()) {
        return *number;
    }
    if (const double* number = value.asDouble()) {
        return wholeDouble(std::round(*number));
    }
    return std::nullopt;
}

std::optional<double> real(const Value& value) {
    if (const std::int64_t* number = value.asInt()) {
        return static_cast<double>(*number);
    }
    if (const double* number = value.asDouble()) {
        return *number;
    }
    if (const std::string* digits = value.asString()) {
        return kChannelTextReader.realFromText(*digits);
    }
    return std::nullopt;
}

std::optional<std::string> text(const Value& value) {
    if (value.isNull()) {
        return std::nullopt;
    }
    if (const std::string* word = value.asString()) {
        return *word;
    }
    std::ostringstream form;
    form.imbue(std::locale::classic());
    form << value;
    return form.str();
}

const toolkit::Map& mapOrEmpty(const Value& value) {
    static const toolkit::Map kEmpty;
    const toolkit::Map* map = value.asMap();
    return map != nullptr ? *map : kEmpty;
}

const toolkit::List& listOrEmpty(const Value& value) {
    static const toolkit::List kEmpty;
    const toolkit::List* list = value.asList();
    return list != nullptr ? *list : kEmpty;
}

}  // namespace corvane::channel_value
