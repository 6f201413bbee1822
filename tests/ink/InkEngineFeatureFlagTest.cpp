/*
 * Feeds a table of values for CORVANE_KILN_INK to fromEnvironment and checks that off, disabled,
 * false and 0 switch the flag off, while an unset, empty or space-padded value leaves it on.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ink/InkEngineFeatureFlag.h"

namespace corvane {
namespace {

TEST(InkEngineFeatureFlagTest, OnlyTheFourOffWordsInAnyCaseSwitchTheLibraryOff) {
    struct Case {
        std::optional<std::string> value;  // none: the variable is not set
        bool enabled;
    };
    const Case cases[] = {
        {std::nullopt, true}, {"", true},       {"OFF", false},   {"Off", false}, {"off", false},
        {"DISABLED", false},  {"false", false}, {"FaLsE", false}, {"0", false},   {" 0", true},
        {"0 ", true},         {"no", true},     {"1", true},      {"on", true},   {"offline", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("<unset>"));
        // The unrelated variable holds an off word, so a lookup that ignored names would break the
        // cases that expect true.
        InkEngineFeatureFlag::Environment environment{{"CORVANE_OTHER", "off"}};
        if (c.value) {
            environment.emplace("CORVANE_KILN_INK", *c.value);
        }
        const InkEngineFeatureFlag flag = InkEngineFeatureFlag::fromEnvironment(environment);
        EXPECT_EQ(flag.enabled(), c.enabled);
        EXPECT_EQ(flag.source(), "environment");
    }
}

}  // namespace
}  // namespace corvane
