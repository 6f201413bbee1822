/*
 * Checks the settings file's codec in both directions: settings to JSON text, and bytes to either
 * settings or a failure with a code and message. Both calls return a variant, which three helpers
 * unwrap, reporting a test failure when the other alternative comes back. Malformed JSON gives
 * invalidJson, while bytes that are not UTF-8 and integers too large to read give readFailed.
 * Entries the codec does not know are kept and written back, so several tests encode and decode in
 * turn and compare.
 */
#include "workflow/SettingsFileCodec.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/TestData.h"

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;

// ADD_FAILURE does not stop the test, so an empty text is returned and the caller's own checks
// still run.
std::string encoded(const BoardSettings& settings) {
    auto result = SettingsFileCodec::encode(settings);
    if (auto* failure = std::get_if<SettingsFailure>(&result)) {
        ADD_FAILURE() << failure->message;
        return {};
    }
    return std::get<std::string>(result);
}

// When decoding succeeds by mistake, the returned code is writeFailed, which no caller expects, so
// the comparison of codes fails as well. Only the first 60 bytes are printed because some inputs
// are huge.
SettingsFailure decodeFailure(std::string_view bytes) {
    auto result = SettingsFileCodec::decode(bytes);
    if (!std::holds_alternative<SettingsFailure>(result)) {
        ADD_FAILURE() << "decoded: " << std::string(bytes.substr(0, 60));
        return {SettingsFailureCode::writeFailed, ""};
    }
    return std::get<SettingsFailure>(result);
}

BoardSettings decoded(std::string_view bytes) {
    auto result = SettingsFileCodec::decode(bytes);
    if (auto* failure = std::get_if<SettingsFailure>(&result)) {
        ADD_FAILURE() << failure->message;
        return {};
    }
    return std::get<BoardSettings>(result);
}

// The outer object counts as one level, so nested(3) is {"extra": [[]]}. The depth must be at
// least 2: with 1 the key has no value, and 0 wraps around in the unsigned subtraction.
std::string nested(std::size_t depth) {
    return R"({"extra": )" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

// Compared both ways, so a changed default or a change in layout or key order shows up against the
// stored text.
TEST(SettingsFileCodecTest, DefaultSettingsEncodeToTheReviewedFileText) {
    const std::string golden = testing::readTestData("settings/default-settings.json");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(encoded(BoardSettings()), golden);
    EXPECT_EQ(decoded(golden), BoardSettings());
}

// Quote, backslash, newline and U+0001 are escaped; the accented letter, the slash and the tick
// are written as they are.
TEST(SettingsFileCodecTest, TextsAreEscapedOnlyWhereJsonRequires) {
    const auto settings =
        BoardSettings().copyWith({.preferredDisplayId = "Écran \"2\" \\ /\n\x01 ✓"});
    const std::string text = encoded(settings);
    EXPECT_NE(text.find(R"("preferred_display_id": "Écran \"2\" \\ /\n\u0001 ✓")"),
              std::string::npos)
        << text.substr(0, 200);
    EXPECT_EQ(decoded(text), settings);
}

// JSON has no form for NaN or infinity, so encoding must fail and name the value by its path. The
// curve's first point, 0.0, is finite, so the path ends in 1, the index of the infinite one.
TEST(SettingsFileCodecTest, RealsThatAreNotFiniteCannotBeEncoded) {
    BoardSettings::Fields opacity;
    opacity.inkOpacity = std::numeric_limits<double>::quiet_NaN();
    BoardSettings::Fields curve;
    curve.pressureCurve =
        PressureCurveSettings(true, {0.0, std::numeric_limits<double>::infinity()});
    const struct {
        BoardSettings settings;
        const char* where;
    } cases[] = {{BoardSettings(opacity), "/ink_opacity"},
                 {BoardSettings(curve), "/pressure_curve/control_points/1"}};
    for (const auto& c : cases) {
        auto result = SettingsFileCodec::encode(c.settings);
        ASSERT_TRUE(std::holds_alternative<SettingsFailure>(result)) << c.where;
        const auto& failure = std::get<SettingsFailure>(result);
        EXPECT_EQ(failure.code, SettingsFailureCode::writeFailed);
        EXPECT_NE(failure.message.find(c.where), std::string::npos) << failure.message;
    }
}

// 0xC3 opens a two-byte character, but the text ends there.
TEST(SettingsFileCodecTest, TextThatIsNotUtf8CannotBeEncoded) {
    BoardSettings::Fields fields;
    fields.toolbarLayout = ToolbarLayoutSettings("left\xC3");
    auto result = SettingsFileCodec::encode(BoardSettings(fields));
    ASSERT_TRUE(std::holds_alternative<SettingsFailure>(result));
    EXPECT_EQ(std::get<SettingsFailure>(result).code, SettingsFailureCode::writeFailed);
}

// The code depends on the kind of fault: broken syntax or too deep nesting is invalidJson, bad
// UTF-8 is readFailed even after a complete object, as in the case ending in 0xE2. The number
// 1e400 is valid JSON, yet no double can hold it, so it is readFailed too.
TEST(SettingsFileCodecTest, MalformedOrHostileInputEndsInTheRightFailure) {
    const struct {
        std::string bytes;
        SettingsFailureCode code;
    } cases[] = {
        {"", SettingsFailureCode::invalidJson},
        {"   \n", SettingsFailureCode::invalidJson},
        {R"({"ink_opacity": 0.5, "pen_thick)", SettingsFailureCode::invalidJson},
        {R"({"ink_opacity": 0.5,)", SettingsFailureCode::invalidJson},
        {"{} {}", SettingsFailureCode::invalidJson},
        {"{'a': 1}", SettingsFailureCode::invalidJson},
        {R"({"a": NaN})", SettingsFailureCode::invalidJson},
        {nested(SettingsFileCodec::kMaxNestingDepth + 1), SettingsFailureCode::invalidJson},
        {std::string(1000000, '['), SettingsFailureCode::invalidJson},
        {"{\"a\": \"\xFF\"}", SettingsFailureCode::readFailed},
        {"{\"a\": \"\xC0\x80\"}", SettingsFailureCode::readFailed},      // overlong
        {"{\"a\": \"\xED\xA0\x80\"}", SettingsFailureCode::readFailed},  // surrogate
        {"{\"a\": \"\xF4\x90\x80\x80\"}", SettingsFailureCode::readFailed},
        {"{\"a\": \"\xE2\x82\"}", SettingsFailureCode::readFailed},  // cut short
        {"{\"a\": 1}\xE2", SettingsFailureCode::readFailed},
        {R"({"ink_color": 1e400})", SettingsFailureCode::readFailed},
    };
    for (const auto& c : cases) {
        // Cut to 40 bytes so that the case of a million brackets does not flood the output.
        SCOPED_TRACE(c.bytes.substr(0, 40));
        const auto failure = decodeFailure(c.bytes);
        EXPECT_EQ(failure.code, c.code);
        EXPECT_FALSE(failure.message.empty());
        // The message must not carry the JSON library's own exception prefix.
        EXPECT_EQ(failure.message.find("[json.exception"), std::string::npos);
    }
    // In the second text the letter a is the 28th byte, so the control character after it stands
    // at column 29.
    EXPECT_NE(decodeFailure("").message.find("unexpected end of input"), std::string::npos);
    // The fault named where it stands, not where the parser noticed it.
    EXPECT_EQ(decodeFailure("{\"toolbar_layout\":{\"dock\":\"a\x01"
                            "b\"}}")
                  .message,
              "parse error at line 1, column 29: syntax error while parsing value - control "
              "character U+0001 must be escaped");
}

// The integer may also sit in a nested object, as key_code does, and still fails the whole load.
TEST(SettingsFileCodecTest, ANumberBeyondADoubleFailsTheLoadOnlyWhereAnIntegerIsRead) {
    for (const char* text : {
             R"({"ink_color": 1e400})",
             R"({"display_index": -1E+999, "ink_opacity": 0.5})",
             R"({"pen_hotkey": {"key_code": 1e400, "requires_ctrl": true}})",
         }) {
        const auto failure = decodeFailure(text);
        EXPECT_EQ(failure.code, SettingsFailureCode::readFailed) << text;
        EXPECT_NE(failure.message.find("unreadable number"), std::string::npos) << failure.message;
    }

    // A real field takes its default; every other setting of the file stays as written.
    const auto reals = decoded(
        R"({"ink_opacity": 1e400, "pen_thickness": -2.5e999, "eraser_radius": 12, "ink_color": 7})");
    EXPECT_EQ(reals.inkOpacity(), BoardSettings().inkOpacity());
    EXPECT_EQ(reals.penThickness(), BoardSettings().penThickness());
    EXPECT_EQ(reals.eraserRadius(), 12.0);
    EXPECT_EQ(reals.inkColor(), 7);
}

// The number must keep its spelling, down to the capital E and the plus sign.
TEST(SettingsFileCodecTest, AnUnknownEntryKeepsANumberBeyondADoubleAsWritten) {
    const auto settings = decoded(
        R"({"later": [1e400, {"deep": -2.5E+999, "plain": 1.5}], "note": "1e400", "pen_thickness": 5})");
    EXPECT_EQ(settings.penThickness(), 5.0);
    const std::string text = encoded(settings);
    // The comma makes this match the number in the array and not the quoted "1e400" of the note.
    EXPECT_NE(text.find("1e400,"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("deep": -2.5E+999)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("note": "1e400")"), std::string::npos) << text;
    // Written back and read again, the entry is what it was.
    EXPECT_EQ(decoded(text), settings);
    // A second round must give the same text byte for byte, so repeated saves do not alter the
    // entry.
    EXPECT_EQ(encoded(decoded(text)), text);
}

// These are all well-formed JSON, so they share invalidJson with syntax errors and only the
// message tells them apart. An object inside an array does not count as a root.
TEST(SettingsFileCodecTest, RootThatIsNoObjectIsRefusedWithTheFixedMessage) {
    for (const char* text : {"[]", "null", "3", "\"text\"", "true", "[{}]"}) {
        const auto failure = decodeFailure(text);
        EXPECT_EQ(failure.code, SettingsFailureCode::invalidJson) << text;
        EXPECT_EQ(failure.message, "Settings JSON root must be an object.") << text;
    }
}

TEST(SettingsFileCodecTest, AcceptsWhatAUserMightReasonablyHaveInTheFile) {
    // Nesting up to the limit, brackets inside texts, a byte-order mark, tiny numbers.
    const auto deep = decoded(nested(SettingsFileCodec::kMaxNestingDepth));
    EXPECT_EQ(deep.extras().size(), 1u);
    // The escaped quote does not end the text, so the two brackets after it still belong to the
    // value.
    const auto brackets = decoded(R"({"x": "[[[[{{{{\"]]", "pen_thickness": 4})");
    EXPECT_EQ(brackets.penThickness(), 4.0);
    EXPECT_EQ(brackets.extras()["x"], "[[[[{{{{\"]]");
    // The three leading bytes are the UTF-8 byte-order mark, which is skipped.
    EXPECT_EQ(decoded("\xEF\xBB\xBF{\"pen_thickness\": 5}").penThickness(), 5.0);
    // Too small for a double, 1e-400 is read as zero, whereas the too large 1e400 gives a real
    // field its default.
    EXPECT_EQ(decoded(R"({"pen_thickness": 1e-400})").penThickness(), 0.0);
    // A key given twice keeps its last value.
    EXPECT_EQ(decoded(R"({"pen_thickness": 1, "pen_thickness": 2})").penThickness(), 2.0);
}

}  // namespace
}  // namespace corvane
