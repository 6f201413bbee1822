#include "workflow/SettingsFileCodec.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/TestData.h"

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;

std::string encoded(const BoardSettings& settings) {
    auto result = SettingsFileCodec::encode(settings);
    if (auto* failure = std::get_if<SettingsFailure>(&result)) {
        ADD_FAILURE() << failure->message;
        return {};
    }
    return std::get<std::string>(result);
}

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

std::string nested(std::size_t depth) {
    return R"({"extra": )" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

TEST(SettingsFileCodecTest, DefaultSettingsEncodeToTheReviewedFileText) {
    const std::string golden = testing::readTestData("settings/default-settings.json");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(encoded(BoardSettings()), golden);
    EXPECT_EQ(decoded(golden), BoardSettings());
}

TEST(SettingsFileCodecTest, TextsAreEscapedOnlyWhereJsonRequires) {
    const auto settings =
        BoardSettings().copyWith({.preferredDisplayId = "Écran \"2\" \\ /\n\x01 ✓"});
    const std::string text = encoded(settings);
    EXPECT_NE(text.find(R"("preferred_display_id": "Écran \"2\" \\ /\n\u0001 ✓")"),
              std::string::npos)
        << text.substr(0, 200);
    EXPECT_EQ(decoded(text), settings);
}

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

TEST(SettingsFileCodecTest, TextThatIsNotUtf8CannotBeEncoded) {
    BoardSettings::Fields fields;
    fields.toolbarLayout = ToolbarLayoutSettings("left\xC3");
    auto result = SettingsFileCodec::encode(BoardSettings(fields));
    ASSERT_TRUE(std::holds_alternative<SettingsFailure>(result));
    EXPECT_EQ(std::get<SettingsFailure>(result).code, SettingsFailureCode::writeFailed);
}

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
        {R"({"ink_opacity": -1e400})", SettingsFailureCode::readFailed},
        {R"({"unknown": [1e999]})", SettingsFailureCode::readFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 40));
        const auto failure = decodeFailure(c.bytes);
        EXPECT_EQ(failure.code, c.code);
        EXPECT_FALSE(failure.message.empty());
        EXPECT_EQ(failure.message.find("[json.exception"), std::string::npos);
    }
    EXPECT_NE(decodeFailure("").message.find("unexpected end of input"), std::string::npos);
}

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
    const auto brackets = decoded(R"({"x": "[[[[{{{{\"]]", "pen_thickness": 4})");
    EXPECT_EQ(brackets.penThickness(), 4.0);
    EXPECT_EQ(brackets.extras()["x"], "[[[[{{{{\"]]");
    EXPECT_EQ(decoded("\xEF\xBB\xBF{\"pen_thickness\": 5}").penThickness(), 5.0);
    EXPECT_EQ(decoded(R"({"pen_thickness": 1e-400})").penThickness(), 0.0);
    // A key given twice keeps its last value.
    EXPECT_EQ(decoded(R"({"pen_thickness": 1, "pen_thickness": 2})").penThickness(), 2.0);
}

}  // namespace
}  // namespace corvane
