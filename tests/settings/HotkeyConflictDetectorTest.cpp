/*
 * Gives action maps to HotkeyConflictDetector and compares the whole list of conflicts, so their
 * order is part of what is checked. Bindings that the platform may reserve are reported first, one
 * conflict per action; equal bindings follow, one conflict per group. Only the duplicates block,
 * and one action can appear in both kinds.
 */
#include "settings/HotkeyConflictDetector.h"

#include <gtest/gtest.h>

#include "settings/HotkeySettings.h"

namespace corvane {
namespace {

using M = HotkeyModifier;
using Kind = HotkeyConflictKind;

const HotkeyPlatform kAllPlatforms[] = {HotkeyPlatform::windows, HotkeyPlatform::macos,
                                        HotkeyPlatform::linux};

// The defaults are tried on each platform because the reserved bindings differ, so a default that
// is free on one could be reserved on another.
TEST(HotkeyConflictDetectorTest, DefaultsAndAnEmptyMapHaveNoConflict) {
    for (const auto platform : kAllPlatforms) {
        const auto result =
            HotkeyConflictDetector::detect(HotkeySettings().asActionMap(), platform);
        EXPECT_TRUE(result.conflicts().empty());
        EXPECT_FALSE(result.hasBlockingConflict());
        EXPECT_TRUE(HotkeyConflictDetector::detect({}, platform).conflicts().empty());
    }
}

// Groups follow the first action that uses the binding: "pen" comes before "line", so the Ctrl+1
// group leads. Equality ignores key case and modifier order, which joins "line" and "undo". The
// eraser's extra alt keeps it out of the group, and a binding used once, like that of
// "boardToggle", is not reported.
TEST(HotkeyConflictDetectorTest, DuplicatesGroupEqualBindingsInActionMapOrder) {
    HotkeyActionMap map = {
        {"boardToggle", HotkeyBinding("H", {M::control})},
        {"pen", HotkeyBinding("1", {M::control})},
        {"line", HotkeyBinding("z", {M::shift, M::control})},
        {"highlighter", HotkeyBinding("1", {M::control})},
        {"undo", HotkeyBinding("Z", {M::control, M::shift})},
        {"clear", HotkeyBinding("1", {M::control})},
        {"eraser", HotkeyBinding("1", {M::control, M::alt})},
    };

    const auto result = HotkeyConflictDetector::detect(map, HotkeyPlatform::macos);

    const std::vector<HotkeyConflict> expected = {
        {Kind::duplicate, HotkeyBinding("1", {M::control}), {"pen", "highlighter", "clear"}},
        {Kind::duplicate, HotkeyBinding("z", {M::shift, M::control}), {"line", "undo"}},
    };
    EXPECT_EQ(result.conflicts(), expected);
    EXPECT_TRUE(result.hasBlockingConflict());
}

// Extra modifiers do not free a reserved binding: meta+shift+Q still counts on macOS, and
// alt+control+F4 on Windows and Linux. The deciding modifier must be there, so plain Space and
// meta+F4 are free everywhere.
TEST(HotkeyConflictDetectorTest, ReservedCandidatesPerPlatform) {
    const struct {
        HotkeyBinding binding;
        bool windows, macos, linux;
    } cases[] = {
        {HotkeyBinding("Q", {M::meta}), false, true, false},
        {HotkeyBinding("q", {M::meta, M::shift}), false, true, false},
        {HotkeyBinding("Space", {M::meta}), false, true, false},
        {HotkeyBinding("Space"), false, false, false},
        {HotkeyBinding("Q", {M::control}), false, false, false},
        {HotkeyBinding("F4", {M::alt}), true, false, true},
        {HotkeyBinding("f4", {M::alt, M::control}), true, false, true},
        {HotkeyBinding("F4", {M::meta}), false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.binding.canonicalKey());
        EXPECT_EQ(HotkeyConflictDetector::isReservedCandidate(c.binding, HotkeyPlatform::windows),
                  c.windows);
        EXPECT_EQ(HotkeyConflictDetector::isReservedCandidate(c.binding, HotkeyPlatform::macos),
                  c.macos);
        EXPECT_EQ(HotkeyConflictDetector::isReservedCandidate(c.binding, HotkeyPlatform::linux),
                  c.linux);
    }
}

TEST(HotkeyConflictDetectorTest, ReservedCandidatesComeFirstAndDoNotBlock) {
    const auto single = HotkeyConflictDetector::detect(
        {{"undo", HotkeyBinding("Q", {M::meta})}, {"pen", HotkeyBinding("1", {M::control})}},
        HotkeyPlatform::macos);
    EXPECT_EQ(single.conflicts(),
              (std::vector<HotkeyConflict>{
                  {Kind::osReservedCandidate, HotkeyBinding("Q", {M::meta}), {"undo"}}}));
    // A reserved candidate alone is only a warning to the caller; it does not set the blocking
    // flag.
    EXPECT_FALSE(single.hasBlockingConflict());

    // "undo" and "clear" share meta+Q, so each is reported as reserved and both again as a
    // duplicate. With the Ctrl+1 pair, four actions give four conflicts.
    const auto both =
        HotkeyConflictDetector::detect({{"pen", HotkeyBinding("1", {M::control})},
                                        {"undo", HotkeyBinding("Q", {M::meta})},
                                        {"highlighter", HotkeyBinding("1", {M::control})},
                                        {"clear", HotkeyBinding("q", {M::meta})}},
                                       HotkeyPlatform::macos);
    const std::vector<HotkeyConflict> expected = {
        {Kind::osReservedCandidate, HotkeyBinding("Q", {M::meta}), {"undo"}},
        {Kind::osReservedCandidate, HotkeyBinding("q", {M::meta}), {"clear"}},
        {Kind::duplicate, HotkeyBinding("1", {M::control}), {"pen", "highlighter"}},
        {Kind::duplicate, HotkeyBinding("Q", {M::meta}), {"undo", "clear"}},
    };
    EXPECT_EQ(both.conflicts(), expected);
    // The two duplicate groups make this blocking, not the reserved entries before them.
    EXPECT_TRUE(both.hasBlockingConflict());
}

}  // namespace
}  // namespace corvane
