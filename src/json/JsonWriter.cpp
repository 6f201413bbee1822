/*
 * Builds JSON text by appending to one buffer, with the layout decided just before each value is
 * written. Scalars, keys and opening brackets all pass through one step that puts in the comma,
 * line break and indentation. That step relies on a stack holding one flag per open container and
 * on a mark left by a key, so calls must come in document order. Keys and texts share one escaping
 * routine, which also deals with bytes that are not UTF-8.
 */
#include "json/JsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>

// The real digits come from the same conversion the files were always written with, so that a
// file saved today is byte for byte the file saved before: std::to_chars may pick other (equally
// short) digits in rare cases.
#include <nlohmann/json.hpp>

#include "toolkit/text/Utf8.h"

namespace corvane {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Upper case with two digits, so byte 0x0A reads "0x0A" in an error message.
std::string hexByte(unsigned char byte) {
    constexpr char kUpper[] = "0123456789ABCDEF";
    return {'0', 'x', kUpper[byte >> 4], kUpper[byte & 0xF]};
}

}  // namespace

// Two spaces for each container open now: an element of an array inside an object is indented by
// four.
void JsonWriter::newLine() {
    out_ += '\n';
    out_.append(2 * filled_.size(), ' ');
}

// A value right after its key stays on the key's line, so the mark is cleared and nothing is
// written. At the top level there is no separator either. Otherwise the container's flag tells
// whether a comma is due, and it is set for the next element.
void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (filled_.empty()) {
        return;
    }
    if (filled_.back()) {
        out_ += ',';
    }
    filled_.back() = true;
    newLine();
}

void JsonWriter::open(char bracket) {
    beforeValue();
    out_ += bracket;
    filled_.push_back(false);
}

// Needs an open container. The flag is popped before the line break so that the bracket lines up
// with the line that opened it; an empty container gets no break and stays {} or [].
void JsonWriter::close(char bracket) {
    const bool filled = filled_.back();
    filled_.pop_back();
    if (filled) {
        newLine();
    }
    out_ += bracket;
}

void JsonWriter::key(std::string_view name) {
    beforeValue();
    quoted(name);
    out_ += ": ";
    afterKey_ = true;
}

void JsonWriter::text(std::string_view value) {
    beforeValue();
    quoted(value);
}

void JsonWriter::integer(std::int64_t value) {
    beforeValue();
    // The longest 64-bit values take 20 characters, sign included, so the conversion cannot run
    // out of room and its error code is not looked at.
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    out_.append(digits.data(), end);
}

void JsonWriter::unsignedInteger(std::uint64_t value) {
    beforeValue();
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    out_.append(digits.data(), end);
}

void JsonWriter::real(double value) {
    beforeValue();
    // Must come before the conversion below, which takes finite values only.
    if (!std::isfinite(value)) {
        wroteNonFiniteReal_ = true;
        out_ += "null";
        return;
    }
    std::array<char, 64> digits{};
    char* const end =
        nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
    out_.append(digits.data(), end);
}

void JsonWriter::boolean(bool value) {
    beforeValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::null() {
    beforeValue();
    out_ += "null";
}

void JsonWriter::numberLiteral(std::string_view literal) {
    beforeValue();
    out_ += literal;
}

// Copies unescaped text in runs: plainFrom marks the start of the run not yet written, and each
// escape or replacement first flushes it. Valid multi-byte characters stay in the run and are
// written unchanged.
void JsonWriter::quoted(std::string_view value) {
    out_ += '"';
    std::size_t plainFrom = 0;
    const auto flushPlain = [&](std::size_t to) {
        out_.append(value.substr(plainFrom, to - plainFrom));
    };
    for (std::size_t at = 0; at < value.size();) {
        const auto byte = static_cast<unsigned char>(value[at]);
        if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') {
            ++at;
            continue;
        }
        if (byte >= 0x80) {
            const toolkit::Utf8Step step = toolkit::decodeUtf8At(value, at);
            if (step.valid) {
                at += step.length;
                continue;
            }
            if (invalidText_ == InvalidText::refuse) {
                const std::size_t valid = toolkit::utf8MaximalSubpart(value, at);
                // The well-formed start of the sequence reaches the end of the text, so it was cut
                // short; otherwise the byte after that start is the one to name.
                if (at + valid == value.size()) {
                    throw JsonWriteError("incomplete UTF-8 string; last byte: " +
                                         hexByte(static_cast<unsigned char>(value.back())));
                }
                throw JsonWriteError("invalid UTF-8 byte at index " + std::to_string(at + valid) +
                                     ": " + hexByte(static_cast<unsigned char>(value[at + valid])));
            }
            flushPlain(at);
            out_ += toolkit::kReplacementCharacter;
            at += toolkit::utf8ReplacedLength(value, at);
            plainFrom = at;
            continue;
        }
        flushPlain(at);
        out_ += '\\';
        switch (byte) {
            case '"':
                out_ += '"';
                break;
            case '\\':
                out_ += '\\';
                break;
            case '\b':
                out_ += 'b';
                break;
            case '\f':
                out_ += 'f';
                break;
            case '\n':
                out_ += 'n';
                break;
            case '\r':
                out_ += 'r';
                break;
            case '\t':
                out_ += 't';
                break;
            default:
                out_ += "u00";
                out_ += kHexDigits[byte >> 4];
                out_ += kHexDigits[byte & 0xF];
        }
        ++at;
        plainFrom = at;
    }
    flushPlain(value.size());
    out_ += '"';
}

}  // namespace corvane
