/*
 * Feeds a table of key events to the handler that submitOnEnter builds, counting runs of the
 * finish callback and comparing the returned result, so that an event which finishes editing is
 * also reported as handled and one that doesn't is left for others.
 */
#include "app/controllers/TextInputSubmitPolicy.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using Key = TextInputKeyEvent::Key;
using Phase = TextInputKeyEvent::Phase;

TEST(TextInputSubmitPolicyTest, OnlyAPlainEnterDownOrAnEscapeDownFinishesEditing) {
    struct Case {
        TextInputKeyEvent event;
        bool finishes;
    };
    // The event's third member blocks Enter but not Escape: {down, enter, true} expects false
    // while {down, escape, true} expects true.
    const Case cases[] = {
        {{Phase::down, Key::enter, false}, true},    {{Phase::down, Key::numpadEnter, false}, true},
        {{Phase::down, Key::enter, true}, false},    {{Phase::down, Key::numpadEnter, true}, false},
        {{Phase::repeat, Key::enter, false}, false}, {{Phase::up, Key::enter, false}, false},
        {{Phase::down, Key::other, false}, false},   {{Phase::down, Key::escape, false}, true},
        {{Phase::down, Key::escape, true}, true},    {{Phase::repeat, Key::escape, false}, false},
        {{Phase::up, Key::escape, false}, false},
    };
    for (const Case& c : cases) {
        // The counter is fresh for each case, so a callback that ran twice would fail too.
        int finished = 0;
        const auto handler = TextInputSubmitPolicy::submitOnEnter([&finished] { ++finished; });
        const KeyEventResult result = handler(c.event);
        EXPECT_EQ(finished, c.finishes ? 1 : 0);
        EXPECT_EQ(result, c.finishes ? KeyEventResult::handled : KeyEventResult::ignored);
    }
}

}  // namespace
}  // namespace corvane
