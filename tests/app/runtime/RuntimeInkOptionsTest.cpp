/*
 * Checks how environment variables become the ink options of the runtime. Each test builds a
 * ProcessEnvironment by hand, passes it to fromEnvironment and reads the resulting fields, so the
 * real environment of the test process plays no part. The switches differ in strictness: the two
 * macOS ones take one exact text, while native input accepts several words in any case.
 */
#include "app/runtime/RuntimeInkOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace corvane {
namespace {

// A missing value leaves the variable out altogether, which is a different input from a variable
// set to the empty string.
ProcessEnvironment environmentWith(std::string_view name, std::optional<std::string> value) {
    ProcessEnvironment environment;
    environment.variables.emplace("HOME", "/home/presenter");
    if (value) {
        environment.variables.emplace(std::string(name), *value);
    }
    return environment;
}

TEST(RuntimeInkOptionsTest, NativeInkSwitchesTakeOnlyAnExactOne) {
    struct Case {
        std::optional<std::string> value;
        bool expected;
    };
    // Nothing is trimmed or parsed as a number: "1 " and "01" both count as off.
    const Case cases[] = {
        {std::nullopt, false}, {"", false},     {"1", true},   {"1 ", false},
        {" 1", false},         {"true", false}, {"01", false}, {"yes", false},
    };
    for (const auto& c : cases) {
        // The quotes make blanks visible in a failure message, so "1 " can be told from "1".
        const auto label = c.value ? '"' + *c.value + '"' : std::string("missing");
        EXPECT_EQ(RuntimeInkOptions::fromEnvironment(
                      environmentWith(RuntimeInkOptions::kEnableNativeInkVariable, c.value))
                      .enableMacOSNativeInk,
                  c.expected)
            << label;
        EXPECT_EQ(RuntimeInkOptions::fromEnvironment(
                      environmentWith(RuntimeInkOptions::kDisableTextureInkVariable, c.value))
                      .disableMacOSTextureInk,
                  c.expected)
            << label;
    }
}

TEST(RuntimeInkOptionsTest, NativeInputIsCaseInsensitiveButNotTrimmed) {
    struct Case {
        std::optional<std::string> value;
        bool expected;
    };
    // Letter case is ignored, so "ON" and "Enabled" switch it on, but only whole known words
    // count: "enable" and "yes" stay off, as does "on " with its trailing blank.
    const Case cases[] = {
        {std::nullopt, false}, {"", false},       {"1", true},       {"true", true},
        {"ON", true},          {"Enabled", true}, {"TRUE", true},    {" 1", false},
        {"on ", false},        {"0", false},      {"enable", false}, {"yes", false},
    };
    for (const auto& c : cases) {
        const auto options = RuntimeInkOptions::fromEnvironment(
            environmentWith(NativeInputFeatureFlag::kVariable, c.value));
        EXPECT_EQ(options.nativeInput.enabled, c.expected)
            << (c.value ? '"' + *c.value + '"' : std::string("missing"));
        // The source is "environment" even when the variable is missing.
        EXPECT_EQ(options.nativeInput.source, "environment");
    }
}

TEST(RuntimeInkOptionsTest, NothingSetLeavesEverythingOffButThePenLibrary) {
    const auto options = RuntimeInkOptions::fromEnvironment(ProcessEnvironment{});
    EXPECT_FALSE(options.enableMacOSNativeInk);
    EXPECT_FALSE(options.disableMacOSTextureInk);
    EXPECT_FALSE(options.nativeInput.enabled);
    // The ink engine works the other way round: it is on by default and has to be switched off,
    // here with "Off".
    EXPECT_TRUE(options.inkEngine.enabled());
    EXPECT_FALSE(RuntimeInkOptions::fromEnvironment(environmentWith("CORVANE_KILN_INK", "Off"))
                     .inkEngine.enabled());
}

}  // namespace
}  // namespace corvane
