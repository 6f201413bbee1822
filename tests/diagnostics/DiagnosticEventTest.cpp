/*
 * Pins down what a DiagnosticEvent holds and how it judges its own properties. The tests build
 * events directly or through the info and nativeFailure factories, then read them back through the
 * accessors and the policy check. Property order matters throughout, because the same map is later
 * written out in that order. The last test covers the conversions between enum values and their
 * names.
 */
#include "diagnostics/DiagnosticEvent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using ::testing::ElementsAre;

// Equals 2025-03-01T13:05:09.123456 UTC, so a timestamp cut to whole seconds or milliseconds would
// not compare equal.
const Instant kAt{std::chrono::microseconds{1'740'834'309'123'456}};

DiagnosticEvent eventWithProperties(DiagnosticProperties properties) {
    return DiagnosticEvent(DiagnosticCategory::settings, "settings.load_failed",
                           DiagnosticSeverity::warning, kAt, std::move(properties));
}

// The check compares whole top-level keys, case included. "Token" and "accessToken" therefore
// pass, and so does "password" as a value or as a key inside a nested map.
TEST(DiagnosticEventTest, SensitiveKeysAreMatchedExactlyAtTheTopLevelOnly) {
    struct Case {
        const char* label;
        DiagnosticProperties properties;
        bool violates;
    };
    const Case cases[] = {
        {"token", {{"token", "abc"}}, true},
        {"after other keys", {{"path", "/a"}, {"rawStroke", nullptr}}, true},
        {"different case", {{"Token", "abc"}}, false},
        {"containing the word", {{"accessToken", "abc"}}, false},
        {"nested map", {{"details", {{"password", "x"}}}}, false},
        {"value only", {{"note", "password"}}, false},
        {"no properties", {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eventWithProperties(c.properties).violatesSensitiveDataPolicy(), c.violates)
            << c.label;
    }
    // These ten keys must each be refused whatever their value is; here it is the harmless number
    // 1.
    for (const char* key :
         {"audioContent", "password", "rawAudio", "rawFrame", "rawStroke", "screenContent",
          "strokeCoordinates", "tileBytes", "tilePixels", "token"}) {
        EXPECT_TRUE(eventWithProperties({{key, 1}}).violatesSensitiveDataPolicy()) << key;
    }
}

TEST(DiagnosticEventTest, InfoWithoutPropertiesHasAnEmptyMap) {
    const auto event = DiagnosticEvent::info(DiagnosticCategory::appLifecycle, "app.start");
    EXPECT_EQ(event.severity(), DiagnosticSeverity::info);
    EXPECT_EQ(event.category(), DiagnosticCategory::appLifecycle);
    EXPECT_EQ(event.name(), "app.start");
    EXPECT_TRUE(event.properties().empty());
}

// The caller supplies service, operation and code, while the factory adds recoverable as true and
// fixes the category, name and severity.
TEST(DiagnosticEventTest, NativeFailureHasItsFourPropertiesInOrder) {
    const auto event =
        DiagnosticEvent::nativeFailure("displayTopology", "applyDisplay", "unexpected", kAt);
    EXPECT_EQ(event.category(), DiagnosticCategory::nativeService);
    EXPECT_EQ(event.name(), "native.failure");
    EXPECT_EQ(event.severity(), DiagnosticSeverity::warning);
    EXPECT_EQ(event.timestamp(), kAt);
    EXPECT_THAT(event.propertyKeys(), ElementsAre("service", "operation", "code", "recoverable"));
    EXPECT_EQ(
        DiagnosticValue(event.properties()).dump(),
        R"({"service":"displayTopology","operation":"applyDisplay","code":"unexpected","recoverable":true})");
}

// The second "zeta" is ignored rather than overwriting: the value stays 1, not 3, and the key
// keeps its first position.
TEST(DiagnosticEventTest, KeepsInsertionOrderAndTheFirstValueOfARepeatedKey) {
    const auto event = eventWithProperties({{"zeta", 1}, {"alpha", 2}, {"zeta", 3}, {"mid", 4}});
    EXPECT_THAT(event.propertyKeys(), ElementsAre("zeta", "alpha", "mid"));
    EXPECT_EQ(event.properties().at("zeta"), 1);
}

// Equal addresses prove that a copy points at the same map, so copying an event does not duplicate
// its properties.
TEST(DiagnosticEventTest, CopiesShareTheUnchangedProperties) {
    const auto event = eventWithProperties({{"path", "/a"}});
    const DiagnosticEvent copy = event;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(&copy.properties(), &event.properties());
}

TEST(DiagnosticEventTest, CategoryAndSeverityNamesRoundTrip) {
    // The loop takes settings as the last enumerator and the values as contiguous from zero. An
    // enumerator added after settings would not be exercised until this bound moves.
    for (int i = 0; i <= static_cast<int>(DiagnosticCategory::settings); ++i) {
        const auto category = static_cast<DiagnosticCategory>(i);
        EXPECT_EQ(parseDiagnosticCategory(diagnosticCategoryName(category)), category);
    }
    EXPECT_EQ(diagnosticCategoryName(DiagnosticCategory::overlayCompositor), "overlayCompositor");
    // Parsing is case-sensitive and answers an unknown name with nullopt instead of throwing.
    EXPECT_EQ(parseDiagnosticCategory("AppLifecycle"), std::nullopt);
    EXPECT_EQ(parseDiagnosticSeverity("warning"), DiagnosticSeverity::warning);
    EXPECT_EQ(parseDiagnosticSeverity("Warning"), std::nullopt);
}

}  // namespace
}  // namespace corvane
