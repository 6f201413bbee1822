/*
 * Runs LogProfileResolver's two static functions through tables of inputs. The first table passes
 * arguments and an environment map to resolve and compares the whole result: profile, source and
 * optional error text. The second gives single words to parse, where nullopt means the word is not
 * accepted. Rows sharing a profile can still differ in source, which is how a rejected value is
 * told apart from a missing one.
 */
#include "diagnostics/LogProfileResolver.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(LogProfileResolverTest, ResolvesFromArgumentsThenEnvironmentThenDefault) {
    using S = LogProfileSource;
    using P = LogProfile;
    const std::optional<std::string> none;
    const std::optional<std::string> invalid = "invalid_log_profile";
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        std::optional<std::string> environmentValue;
        LogProfileResolution expected;
    };
    // Release comes back with three different sources here: environment when the word was given,
    // fallback with the error text when a value was rejected, and buildModeDefault without error
    // when nothing usable was given. A rejected argument ends the search, so the valid "support"
    // behind it, in the environment or a later argument, is not taken.
    const Case cases[] = {
        {"argument wins over environment",
         {"--corvane-log-profile=Dev"},
         "support",
         {P::development, S::commandLine, none}},
        {"empty argument value falls back without consulting the environment",
         {"--corvane-log-profile="},
         "support",
         {P::release, S::fallback, invalid}},
        {"only the first matching argument counts",
         {"--corvane-log-profile=bogus", "--corvane-log-profile=support"},
         none,
         {P::release, S::fallback, invalid}},
        {"other arguments are ignored",
         {"--verbose", "--corvane-log-profile=debug"},
         none,
         {P::support, S::commandLine, none}},
        {"prefix is case-sensitive",
         {"--Corvane-Log-Profile=support"},
         none,
         {P::release, S::buildModeDefault, none}},
        {"environment trimmed and lower-cased",
         {},
         "  VERBOSE \t",
         {P::development, S::environment, none}},
        {"blank environment is as if unset", {}, "   ", {P::release, S::buildModeDefault, none}},
        {"unknown environment value", {}, "trace", {P::release, S::fallback, invalid}},
        {"explicit release", {}, "release", {P::release, S::environment, none}},
        {"nothing given", {}, none, {P::release, S::buildModeDefault, none}},
    };
    for (const auto& c : cases) {
        DiagnosticEnvironment environment{{"HOME", "/home/presenter"}};
        // Adding the variable only when the row has a value keeps "unset" and "set to blanks" as
        // separate inputs.
        if (c.environmentValue) {
            environment.emplace("CORVANE_LOG_PROFILE", *c.environmentValue);
        }
        EXPECT_EQ(LogProfileResolver::resolve(c.arguments, environment), c.expected) << c.label;
    }
}

TEST(LogProfileResolverTest, ParsesTheProfileWords) {
    struct Case {
        const char* text;
        std::optional<LogProfile> expected;
    };
    // Case and outer blanks are forgiven, but the rest must match a whole word: "devel" and "re
    // lease" give nullopt.
    const Case cases[] = {
        {"release", LogProfile::release},
        {" Release ", LogProfile::release},
        {"support", LogProfile::support},
        {"DEBUG", LogProfile::support},
        {"development", LogProfile::development},
        {"dev", LogProfile::development},
        {"verbose", LogProfile::development},
        {"", std::nullopt},
        {"devel", std::nullopt},
        {"re lease", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogProfileResolver::parse(c.text), c.expected) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace corvane
