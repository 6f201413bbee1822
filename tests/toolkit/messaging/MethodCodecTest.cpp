/*
 * Pins the wire form of method calls and reply envelopes byte for byte, then checks that damaged
 * input comes back as an error value. Well-formed cases run both ways: a value is encoded and
 * compared with literal bytes, and the same bytes are decoded and compared with the value. The
 * malformed cases only go through the decoders, which must consume their input exactly, with
 * nothing missing and nothing left over.
 */
#include "toolkit/messaging/MethodCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace toolkit {
namespace {

TEST(MethodCodecTest, MethodCallGoldenBytes) {
    // A call is the name as a string followed directly by one argument value. Here 07 06 announces
    // six bytes of text, 0D 01 a map with one entry, 07 0C the twelve bytes of the key, and 03 an
    // integer in four bytes, lowest first, so 5 is 05 00 00 00.
    const Bytes listen = {0x07, 0x06, 'l', 'i', 's',  't',  'e',  'n',  0x0D, 0x01,
                          0x07, 0x0C, 's', 'u', 'b',  's',  'c',  'r',  'i',  'p',
                          't',  'i',  'o', 'n', 0x03, 0x05, 0x00, 0x00, 0x00};
    EXPECT_EQ(encodeMethodCall("listen", Value(Map{{"subscription", Value(5)}})), listen);

    // A call without arguments still carries a value, the single null byte 00; leaving it out
    // makes the call malformed.
    const Bytes noArguments = {0x07, 0x06, 'c', 'a', 'n', 'c', 'e', 'l', 0x00};
    EXPECT_EQ(encodeMethodCall("cancel", Value()), noArguments);

    // The double after the name is aligned from the first byte of the call: 07 02 'g' 'o' 06
    // leaves offset 5, so three padding bytes follow.
    const Bytes withDouble = {0x07, 0x02, 'g',  'o',  0x06, 0x00, 0x00, 0x00,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40};
    EXPECT_EQ(encodeMethodCall("go", Value(2.0)), withDouble);

    const auto decoded = decodeMethodCall(listen);
    ASSERT_TRUE(decoded.ok()) << decoded.error().text();
    EXPECT_EQ(decoded.value(), (MethodCall{"listen", Value(Map{{"subscription", Value(5)}})}));
    EXPECT_EQ(decodeMethodCall(withDouble).value(), (MethodCall{"go", Value(2.0)}));
}

TEST(MethodCodecTest, EnvelopeGoldenBytes) {
    struct Case {
        const char* name;
        Bytes bytes;
        Envelope envelope;
    };
    // The first byte selects the form: 00 is followed by one value, 01 by code, message and
    // details. In the double case 00 06 ends at offset 2, so six padding bytes bring the number to
    // offset 8.
    const std::vector<Case> cases = {
        {"success with null", {0x00, 0x00}, Envelope(Value())},
        {"success with a double aligned from the envelope's first byte",
         {0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x40},
         Envelope(Value(2.0))},
        {"error with a message and no details",
         {0x01, 0x07, 0x01, 'e', 0x07, 0x01, 'm', 0x00},
         Envelope(ChannelError{"e", "m", Value()})},
        {"error without a message, with details",
         {0x01, 0x07, 0x01, 'x', 0x00, 0x03, 0x01, 0x00, 0x00, 0x00},
         Envelope(ChannelError{"x", std::nullopt, Value(1)})},
    };
    for (const auto& c : cases) {
        // The alternative held by the expected envelope picks the encoder, so one table covers
        // both forms.
        if (const auto* value = std::get_if<Value>(&c.envelope)) {
            EXPECT_EQ(encodeSuccess(*value), c.bytes) << c.name;
        } else {
            EXPECT_EQ(encodeError(std::get<ChannelError>(c.envelope)), c.bytes) << c.name;
        }
        const auto decoded = decodeEnvelope(c.bytes);
        ASSERT_TRUE(decoded.ok()) << c.name << ": " << decoded.error().text();
        EXPECT_EQ(decoded.value(), c.envelope) << c.name;
    }
}

TEST(MethodCodecTest, MalformedCallsAndEnvelopesAreErrorValues) {
    // Both samples end in a nested value, so the cuts below also fall inside lists, maps and
    // numbers. In the error, the double's tag sits at offset 21, two padding bytes follow, and the
    // number fills offsets 24 to 31.
    const Bytes validCall = encodeMethodCall("m", Value(List{Value(1), Value("two")}));
    const Bytes validError = encodeError(ChannelError{"code", "message", Value(Map{{"k", 1.5}})});

    struct Case {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Case> calls = {
        {"empty", {}},
        {"name that is not a string", {0x03, 0x01, 0x00, 0x00, 0x00, 0x00}},
        {"name without arguments", {0x07, 0x01, 'm'}},
        {"bytes after the arguments", {0x07, 0x01, 'm', 0x00, 0x00}},
        {"arguments with an unknown tag", {0x07, 0x01, 'm', 0x0E}},
    };
    for (const auto& c : calls) {
        EXPECT_FALSE(decodeMethodCall(c.bytes).ok()) << c.name;
    }
    // The loop stops before the full length, so the longest cut lacks just one byte and must still
    // fail.
    for (std::size_t length = 0; length < validCall.size(); ++length) {
        EXPECT_FALSE(decodeMethodCall(std::span(validCall).first(length)).ok())
            << "call cut to " << length << " bytes";
    }

    const std::vector<Case> envelopes = {
        {"empty", {}},
        {"unknown envelope byte", {0x02, 0x00}},
        {"success without a value", {0x00}},
        {"success with bytes after the value", {0x00, 0x00, 0x00}},
        {"error code that is not a string", {0x01, 0x00, 0x00, 0x00}},
        {"error message that is neither string nor null",
         {0x01, 0x07, 0x01, 'e', 0x03, 0x01, 0x00, 0x00, 0x00, 0x00}},
        {"error without details", {0x01, 0x07, 0x01, 'e', 0x00}},
        {"error with a fourth value", {0x01, 0x07, 0x01, 'e', 0x00, 0x00, 0x00}},
    };
    for (const auto& c : envelopes) {
        EXPECT_FALSE(decodeEnvelope(c.bytes).ok()) << c.name;
    }
    for (std::size_t length = 0; length < validError.size(); ++length) {
        EXPECT_FALSE(decodeEnvelope(std::span(validError).first(length)).ok())
            << "error envelope cut to " << length << " bytes";
    }
}

}  // namespace
}  // namespace toolkit
