/*
 * Pins the wire format of the codec and its answers to bad input. A message is a tag byte with its
 * payload, and containers repeat that form for their elements. Hand-written byte tables check
 * encode and decode separately, since a round trip alone would accept a wrong layout that both
 * agree on. nestedList and richValue build the larger inputs, and richValue is also the message
 * that gets truncated and corrupted. Malformed bytes must come back as an error value, not as an
 * exception.
 */
#include "toolkit/messaging/Codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace toolkit {
namespace {

// Held as 64-bit so that kInt32Max + 1 and kInt32Min - 1, the first values that need the int64
// form, don't overflow.
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes repeat(std::uint8_t byte, std::size_t count) {
    return Bytes(count, byte);
}

// A list nested `depth` deep around null: [[[null]]] has depth 3.
Value nestedList(int depth) {
    // Wrapped once per round, so depth 0 gives plain null and depth 2 goes null, [null], [[null]].
    Value value;
    for (int i = 0; i < depth; ++i) {
        value = Value(List{value});
    }
    return value;
}

// Every kind, containers inside containers and doubles at several alignments.
Value richValue() {
    // Encodes to 144 bytes. The tag of 0.5 lands at offset 59 and needs 4 padding bytes to reach
    // 64; the tag of -2.25 lands at 129 and needs 6 to reach 136. The text holds a two-byte and a
    // four-byte UTF-8 sequence, so cuts and corruption also hit the middle of a character.
    return Value(Map{
        {"null", Value()},
        {"flags", Value(List{Value(true), Value(false)})},
        {"ints", Value(List{Value(0), Value(-1), Value(kInt32Max + 1), Value(0xFF000000U)})},
        {"x", Value(0.5)},
        {"text", Value("h\xC3\xA9llo \xF0\x9F\x96\x8A")},
        {"bytes", Value(Bytes{0, 1, 254, 255})},
        {"nested", Value(Map{{"deeper", Value(List{Value(Map{{"y", Value(-2.25)}})})}})},
    });
}

TEST(CodecTest, GoldenBytes) {
    struct Case {
        const char* name;
        Value value;
        Bytes bytes;
    };
    // Numbers are little-endian: four bytes after tag 0x03, eight unpadded bytes after 0x04. A
    // double's tag 0x06 is followed by zeros up to the next multiple of 8. In the list holding 1.5
    // the tag sits at offset 2, so offsets 3 to 7 are padding; after "abc" it sits at offset 7 and
    // nothing is added.
    const std::vector<Case> cases = {
        {"null", Value(), {0x00}},
        {"true", Value(true), {0x01}},
        {"false", Value(false), {0x02}},
        {"zero", Value(0), {0x03, 0x00, 0x00, 0x00, 0x00}},
        {"minus one", Value(-1), {0x03, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"int32 max", Value(kInt32Max), {0x03, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"int32 min", Value(kInt32Min), {0x03, 0x00, 0x00, 0x00, 0x80}},
        {"int32 max + 1",
         Value(kInt32Max + 1),
         {0x04, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00}},
        {"int32 min - 1",
         Value(kInt32Min - 1),
         {0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"0xFF000000 is a positive int64",
         Value(0xFF000000U),
         {0x04, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}},
        {"int64 min",
         Value(std::numeric_limits<std::int64_t>::min()),
         {0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}},
        {"2.0 stays a double, padded to offset 8", Value(2.0),
         concat({{0x06}, repeat(0, 7), {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40}})},
        {"negative zero keeps its sign", Value(-0.0),
         concat({{0x06}, repeat(0, 7), {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}})},
        {"double in a list: padding counts from the message start", Value(List{Value(1.5)}),
         concat({{0x0C, 0x01, 0x06}, repeat(0, 5), {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}})},
        {"double already aligned gets no padding",
         Value(List{Value("abc"), Value(1.0)}),
         {0x0C, 0x02, 0x07, 0x03, 'a', 'b', 'c', 0x06, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"double as a map value", Value(Map{{"x", Value(0.25)}}),
         concat({{0x0D, 0x01, 0x07, 0x01, 'x', 0x06, 0x00, 0x00}, {0, 0, 0, 0, 0, 0, 0xD0, 0x3F}})},
        {"empty string", Value(""), {0x07, 0x00}},
        {"UTF-8 string", Value("h\xC3\xA9"), {0x07, 0x03, 'h', 0xC3, 0xA9}},
        {"bytes", Value(Bytes{1, 2, 255}), {0x08, 0x03, 0x01, 0x02, 0xFF}},
        {"empty list", Value(List{}), {0x0C, 0x00}},
        {"empty map", Value(Map{}), {0x0D, 0x00}},
        {"map in insertion order",
         Value(Map{{"z", Value(1)}, {"a", Value(true)}}),
         {0x0D, 0x02, 0x07, 0x01, 'z', 0x03, 0x01, 0x00, 0x00, 0x00, 0x07, 0x01, 'a', 0x01}},
        {"nested containers",
         Value(Map{{"list", Value(List{Value(1), Value(Map{{"k", Value()}})})}}),
         {0x0D, 0x01, 0x07, 0x04, 'l',  'i',  's',  't',  0x0C, 0x02, 0x03,
          0x01, 0x00, 0x00, 0x00, 0x0D, 0x01, 0x07, 0x01, 'k',  0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode(c.value), c.bytes) << c.name;
        const auto decoded = decode(c.bytes);
        // ASSERT because the next line reads value(). The text after << is evaluated on failure,
        // when there is an error() to read.
        ASSERT_TRUE(decoded.ok()) << c.name << ": " << decoded.error().text();
        EXPECT_EQ(decoded.value(), c.value) << c.name;
    }
}

// A size below 254 is one byte. From 254 the marker 0xFE introduces a 16-bit size, and from 65536
// the marker 0xFF a 32-bit one, both little-endian: 254 becomes FE FE 00. The lengths sit on both
// sides of each switch.
TEST(CodecTest, SizesSwitchFormAt254And65536) {
    struct Case {
        std::size_t length;
        Bytes sizeBytes;
    };
    const std::vector<Case> cases = {
        {0, {0x00}},
        {253, {0xFD}},
        {254, {0xFE, 0xFE, 0x00}},
        {65535, {0xFE, 0xFF, 0xFF}},
        {65536, {0xFF, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        // A list of true costs one byte per element, like text and bytes, so one length formula
        // serves the three kinds: length 254 gives 1 + 3 + 254 = 258 bytes.
        const std::vector<Value> values = {
            Value(std::string(c.length, 'a')),
            Value(Bytes(c.length, 0xAB)),
            Value(List(c.length, Value(true))),
        };
        for (const Value& value : values) {
            const Bytes bytes = encode(value);
            // Guards the iterator arithmetic below, which would run past the end of a shorter
            // message.
            ASSERT_GE(bytes.size(), 1 + c.sizeBytes.size());
            EXPECT_EQ(Bytes(bytes.begin() + 1, bytes.begin() + 1 + std::ssize(c.sizeBytes)),
                      c.sizeBytes)
                << "length " << c.length << ", tag " << int{bytes[0]};
            EXPECT_EQ(bytes.size(), 1 + c.sizeBytes.size() + c.length);
            const auto decoded = decode(bytes);
            ASSERT_TRUE(decoded.ok()) << decoded.error().text();
            EXPECT_EQ(decoded.value(), value) << "length " << c.length;
        }
    }
}

// Size 1 may be written as 01, FE 01 00 or FF 01 00 00 00, so different messages can decode to
// equal values and re-encoding need not reproduce the bytes received.
TEST(CodecTest, AcceptsLongerSizeFormsThanNeeded) {
    EXPECT_EQ(decode(Bytes{0x07, 0xFE, 0x01, 0x00, 'a'}).value(), Value("a"));
    EXPECT_EQ(decode(Bytes{0x07, 0xFF, 0x01, 0x00, 0x00, 0x00, 'a'}).value(), Value("a"));
}

TEST(CodecTest, RoundTripsKeepKindsAndBits) {
    const std::vector<Value> values = {
        Value(kInt32Max),
        Value(kInt32Max + 1),
        Value(kInt32Min),
        Value(kInt32Min - 1),
        Value(std::numeric_limits<std::int64_t>::max()),
        Value(std::numeric_limits<std::int64_t>::min()),
        Value(2.0),
        Value(1e308),
        Value(std::numeric_limits<double>::denorm_min()),
        Value(std::numeric_limits<double>::infinity()),
        Value(-std::numeric_limits<double>::infinity()),
        Value("\xF0\x9F\x96\x8A pen"),
        nestedList(kMaxNestingDepth),
        richValue(),
    };
    for (const Value& value : values) {
        const auto decoded = decode(encode(value));
        ASSERT_TRUE(decoded.ok()) << value << ": " << decoded.error().text();
        EXPECT_EQ(decoded.value(), value);
        // Compared apart from equality, so that 2.0 returning as an integer is caught whatever
        // equality thinks of the two.
        EXPECT_EQ(decoded.value().kind(), value.kind()) << value;
    }

    // Negative zero and NaN stay out of the table because == on doubles can't judge them: -0.0
    // equals 0.0, and NaN differs from itself.
    const auto negativeZero = decode(encode(Value(-0.0)));
    ASSERT_NE(negativeZero.value().asDouble(), nullptr);
    EXPECT_TRUE(std::signbit(*negativeZero.value().asDouble()));

    const auto nan = decode(encode(Value(std::numeric_limits<double>::quiet_NaN())));
    ASSERT_NE(nan.value().asDouble(), nullptr);
    EXPECT_TRUE(std::isnan(*nan.value().asDouble()));
}

TEST(CodecTest, MalformedInputIsAnErrorValue) {
    // (0C 01) repeated, around a null: lists nested `depth` deep, built without the encoder.
    const auto nestedBytes = [](int depth) {
        Bytes bytes;
        for (int i = 0; i < depth; ++i) {
            bytes.insert(bytes.end(), {0x0C, 0x01});
        }
        bytes.push_back(0x00);
        return bytes;
    };

    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The 0xFFFFFFFF sizes would make a decoder that reserves room from the size alone ask for
    // about four billion elements. In the cut sequence the size is 1, so 0xC3 falls inside the
    // string and its continuation byte 0xA9 outside. The list 200000 deep takes just 400001 bytes,
    // yet could exhaust the stack of a decoder that recursed without a limit.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"unknown tag 5", {0x05}},
        {"unknown tag 9", {0x09, 0x00}},
        {"unknown tag 10", {0x0A, 0x00}},
        {"unknown tag 11", {0x0B, 0x00}},
        {"unknown tag 14", {0x0E, 0x00}},
        {"unknown tag 255", {0xFF}},
        {"unknown tag inside a list", {0x0C, 0x01, 0x0E}},
        {"trailing byte after null", {0x00, 0x00}},
        {"trailing bytes after an int", {0x03, 1, 0, 0, 0, 0xFF}},
        {"string size 0xFFFFFFFF with nothing after", {0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"bytes size 0xFFFFFFFF with a few bytes", {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
        {"list size 0xFFFFFFFF", {0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {"map size 0xFFFFFFFF", {0x0D, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00, 0x00}},
        {"list size 65535 with two elements", {0x0C, 0xFE, 0xFF, 0xFF, 0x00, 0x00}},
        {"uint16 size cut short", {0x07, 0xFE, 0x01}},
        {"uint32 size cut short", {0x07, 0xFF, 0x01, 0x00}},
        {"map key that is not a string", {0x0D, 0x01, 0x03, 1, 0, 0, 0, 0x00}},
        {"map key repeated", {0x0D, 0x02, 0x07, 0x01, 'a', 0x00, 0x07, 0x01, 'a', 0x01}},
        {"invalid UTF-8 byte", {0x07, 0x01, 0xFF}},
        {"overlong UTF-8", {0x07, 0x02, 0xC0, 0x80}},
        {"UTF-16 surrogate in UTF-8", {0x07, 0x03, 0xED, 0xA0, 0x80}},
        {"code point above U+10FFFF", {0x07, 0x04, 0xF4, 0x90, 0x80, 0x80}},
        {"multi-byte sequence cut by the size", {0x07, 0x01, 0xC3, 0xA9}},
        {"invalid UTF-8 in a map key", {0x0D, 0x01, 0x07, 0x01, 0x80, 0x00}},
        {"double cut inside its padding", {0x06, 0x00, 0x00}},
        {"lists nested 65 deep", nestedBytes(65)},
        {"lists nested 200000 deep", nestedBytes(200000)},
    };
    for (const auto& c : cases) {
        const auto decoded = decode(c.bytes);
        EXPECT_FALSE(decoded.ok()) << c.name << " decoded as " << decoded.value();
    }
    // The limit is inclusive: kMaxNestingDepth levels decode and one more is refused, whether or
    // not the encoder built the bytes.
    EXPECT_TRUE(decode(nestedBytes(kMaxNestingDepth)).ok());
    EXPECT_TRUE(decode(encode(nestedList(kMaxNestingDepth))).ok());
    EXPECT_FALSE(decode(encode(nestedList(kMaxNestingDepth + 1))).ok());
}

TEST(CodecTest, ErrorsSayWhere) {
    // The list header takes offsets 0 and 1 and the null takes 2, so the unknown tag is byte 3.
    // For trailing data the offset names the first byte left over.
    const auto unknown = decode(Bytes{0x0C, 0x02, 0x00, 0x0E});
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().offset, 3U);
    EXPECT_NE(unknown.error().text().find("tag 14"), std::string::npos) << unknown.error().text();

    const auto trailing = decode(Bytes{0x01, 0x00});
    ASSERT_FALSE(trailing.ok());
    EXPECT_EQ(trailing.error().offset, 1U);
}

TEST(CodecTest, EveryTruncationOfAValidMessageIsAnError) {
    const Bytes message = encode(richValue());
    // Runs from the empty prefix to one byte short of the whole. No prefix can be complete, since
    // the map announces its seven entries in its second byte.
    for (std::size_t length = 0; length < message.size(); ++length) {
        const auto decoded = decode(std::span(message).first(length));
        EXPECT_FALSE(decoded.ok()) << "prefix of " << length << " bytes";
    }
}

// Any single corrupted byte either decodes to a value that survives another round trip or is an
// error; never a crash or a huge allocation (the sanitizer build checks the memory side).
TEST(CodecTest, SurvivesEverySingleByteCorruption) {
    const Bytes message = encode(richValue());
    for (std::size_t at = 0; at < message.size(); ++at) {
        for (int byte = 0; byte < 256; ++byte) {
            Bytes corrupted = message;
            corrupted[at] = static_cast<std::uint8_t>(byte);
            const auto decoded = decode(corrupted);
            if (decoded.ok()) {
                // A corrupted message has no fixed value to compare with, so the check is that
                // whatever decode accepted can be encoded and accepted again.
                EXPECT_TRUE(decode(encode(decoded.value())).ok()) << "byte " << at << " = " << byte;
            }
        }
    }
}

// The text takes offsets 0 to 5 and the tag of 2.0 offset 6, so one padding byte puts the double
// at 8; encoded alone it would need seven. decodeAt moves offset past what it read, which makes
// the order of the calls matter: 0, then 6, then 16, where nothing is left and reading is an
// error.
TEST(CodecTest, DecodeAtReadsOneValueAndStops) {
    Bytes message;
    encodeInto(message, Value("name"));
    encodeInto(message, Value(2.0));
    ASSERT_EQ(message.size(), 16U) << "the double is aligned within the whole message";

    std::size_t offset = 0;
    EXPECT_EQ(decodeAt(message, offset).value(), Value("name"));
    EXPECT_EQ(offset, 6U);
    EXPECT_EQ(decodeAt(message, offset).value(), Value(2.0));
    EXPECT_EQ(offset, message.size());
    EXPECT_FALSE(decodeAt(message, offset).ok());
}

}  // namespace
}  // namespace toolkit
