#pragma once

#include <cstdint>
#include <string_view>

namespace corvane {

// One JSON value as a reader meets it: a scalar with its value, or only the kind of a container.
// `text` holds a text, or the literal of a number as written; it is a view into the reader's
// buffer, valid while the read that gave it lasts.
struct JsonScalar {
    enum class Kind : std::uint8_t {
        null,
        boolean,
        integer,             // a whole number within int64 (`integer`)
        unsignedInteger,     // a whole number above int64, within uint64 (`unsignedInteger`)
        real,                // any other number within the range of a double (`real`)
        numberBeyondDouble,  // a number literal beyond a double, kept as written
        text,
        object,
        array,
    };

    Kind kind = Kind::null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double real = 0.0;
    std::string_view text;

    bool isNumber() const {
        return kind == Kind::integer || kind == Kind::unsignedInteger || kind == Kind::real;
    }
    // The value of a number as a double (an integer rounded to the nearest).
    double number() const {
        return kind == Kind::integer           ? static_cast<double>(integer)
               : kind == Kind::unsignedInteger ? static_cast<double>(unsignedInteger)
                                               : real;
    }
};

}  // namespace corvane
