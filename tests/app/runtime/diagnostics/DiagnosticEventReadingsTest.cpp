/*
 * Checks how loosely typed event properties are read, and how reasons are tallied over a list of
 * events. Small events are built in memory, looked up by name as pointers and read as text,
 * integer or flag. A null event or a missing key reads as an empty optional, so a lookup can be
 * passed straight to a reader. The tally is compared as dumped JSON, which makes key order part of
 * the expectation.
 */
#include "app/runtime/diagnostics/DiagnosticEventReadings.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/runtime/diagnostics/RuntimeReasonCounts.h"

namespace corvane {
namespace {

using namespace diagnostic_readings;
using std::nullopt;

DiagnosticEvent eventWith(std::string name, DiagnosticProperties properties) {
    return DiagnosticEvent(DiagnosticCategory::inkEngine, std::move(name), DiagnosticSeverity::info,
                           Instant{}, std::move(properties));
}

DiagnosticEvent valueEvent(DiagnosticValue value) {
    DiagnosticProperties properties;
    properties.emplace("k", std::move(value));
    return eventWith("e", std::move(properties));
}

TEST(DiagnosticEventReadingsTest, FindsTheMostRecentEventOfAName) {
    const std::vector<DiagnosticEvent> events = {
        eventWith("a", {{"n", 1}}), eventWith("b", {{"n", 2}}), eventWith("a", {{"n", 3}})};
    // Two events are named "a"; the later one, with n = 3, must win over the one with n = 1.
    EXPECT_EQ(integerProperty(lastEventNamed(events, "a"), "n"), 3);
    EXPECT_EQ(lastEventNamed(events, "c"), nullptr);
    EXPECT_EQ(stringProperty(nullptr, "n"), nullopt);
    EXPECT_EQ(integerProperty(nullptr, "n"), nullopt);
    EXPECT_EQ(boolProperty(nullptr, "n"), nullopt);
}

TEST(DiagnosticEventReadingsTest, ReadsPropertiesLeniently) {
    struct Case {
        const char* label;
        DiagnosticValue value;
        std::optional<std::string> text;
        std::optional<std::int64_t> integer;
        std::optional<bool> flag;
    };
    const double huge = 1e30;
    // Each value is read three ways. Parsing ignores outer spaces but the text keeps them, so "
    // -42 " gives -42 as an integer. Reals are cut towards zero (-2.9 gives -2), and 1e30 lies
    // beyond the 64-bit range of about 9.2e18, so it has no integer. Numeric text does not count
    // as a true flag: "+7" is false while the number 12 is true.
    const Case cases[] = {
        {"text", "memory_budget_exceeded", "memory_budget_exceeded", nullopt, false},
        {"empty text", "", nullopt, nullopt, false},
        {"true in capitals", "TRUE", "TRUE", nullopt, true},
        {"decimal text", " -42 ", " -42 ", -42, false},
        {"decimal text with plus", "+7", "+7", 7, false},
        {"not a decimal", "12px", "12px", nullopt, false},
        {"hex is not decimal", "0x10", "0x10", nullopt, false},
        {"integer", 12, "12", 12, true},
        {"zero", 0, "0", 0, false},
        {"real truncated", -2.9, "-2.9", -2, true},
        {"real beyond any integer", huge, "1e+30", nullopt, true},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), "NaN", nullopt, true},
        {"infinity", -std::numeric_limits<double>::infinity(), "-Infinity", nullopt, true},
        {"bool", true, "true", nullopt, true},
        {"list", DiagnosticValue::array({"pen", 1}), R"(["pen",1])", nullopt, nullopt},
        {"null", nullptr, nullopt, nullopt, nullopt},
    };
    for (const auto& c : cases) {
        const auto event = valueEvent(c.value);
        EXPECT_EQ(stringProperty(&event, "k"), c.text) << c.label;
        EXPECT_EQ(integerProperty(&event, "k"), c.integer) << c.label;
        EXPECT_EQ(boolProperty(&event, "k"), c.flag) << c.label;
        EXPECT_EQ(stringProperty(&event, "missing"), nullopt) << c.label;
    }
}

TEST(RuntimeReasonCountsTest, CountsTheFirstPresentReasonOfEachEvent) {
    const std::vector<DiagnosticEvent> events = {
        eventWith("a", {{"reason", "kilnDynamicLibraryMissing"}, {"code", "ignored"}}),
        eventWith("b", {{"reasonCode", "native_not_visible"}}),
        eventWith("c", {{"reason", nullptr}, {"fallbackReasonCode", "memory_budget_exceeded"}}),
        eventWith("d", {{"code", "timeout"}}),
        eventWith("e", {{"reason", ""}, {"code", "not counted"}}),
        eventWith("f", {{"reasonCode", 404}}),
        eventWith("g", {{"other", "x"}}),
        eventWith("h", {{"reasonCode", "native_not_visible"}}),
        eventWith("i", {{"reason", "kilnDynamicLibraryMissing"}}),
    };
    // Events a and i give 2, as do b and h. In c a null reason falls through to the next key, but
    // in e an empty reason ends the search, so its code is not counted. The number 404 is tallied
    // as text, and g adds nothing. Keys stand in the order the reasons first appear.
    EXPECT_EQ(runtimeReasonCounts(events).dump(),
              R"({"kilnDynamicLibraryMissing":2,"native_not_visible":2,)"
              R"("memory_budget_exceeded":1,"timeout":1,"404":1})");
    EXPECT_EQ(runtimeReasonCounts({}).dump(), "{}");
}

}  // namespace
}  // namespace corvane
