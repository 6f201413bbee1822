/*
 * Feeds a CompositingNotice sequences of running or not-running observations and collects the
 * lines it passes to its callback. A line is said when the state changes for the worse, not for
 * each observation, and its wording depends on whether a manager had been running before.
 */
#include "host/window/CompositingNotice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::host {
namespace {

using Lines = std::vector<std::string>;

TEST(CompositingNoticeTest, SaysOnceAtAStartWithoutAManagerAndAgainEachTimeOneGoesAway) {
    const std::string missing(CompositingNotice::kMissingAtStart);
    const std::string gone(CompositingNotice::kWentAway);
    struct Case {
        const char* name;
        std::vector<bool> observed;  // at start, then whenever it may have changed
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"a manager at start", {true}, {}},
        {"none at start", {false}, {missing}},
        {"none at start, told again", {false, false, false}, {missing}},
        {"none at start, then one comes", {false, true}, {missing}},
        {"one at start that goes away", {true, false}, {gone}},
        {"the same loss seen twice", {true, false, false}, {gone}},
        {"gone, back and gone again", {true, false, true, false}, {gone, gone}},
        {"none at start, one comes and goes", {false, true, false}, {missing, gone}},
    };
    for (const auto& [name, observed, expected] : cases) {
        Lines said;
        // Each case needs a fresh notice, since it remembers what it saw last. In the final case
        // false, true, false gives the missing line, then silence, then the gone line.
        CompositingNotice notice([&said](std::string_view line) { said.emplace_back(line); });
        for (const bool running : observed) {
            notice.observe(running);
        }
        EXPECT_EQ(said, expected) << name;
    }
}

}  // namespace
}  // namespace corvane::host
