// The start's steps on their own: the file's path and the room for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controllers/RecordingOutputPathPlanner.h"
#include "app/controllers/RecordingStoragePreflight.h"
#include "native/support/Settle.h"
#include "support/FakeFileSystem.h"
#include "toolkit/async/ManualExecutor.h"

namespace corvane {
namespace {

// 2026-03-04 05:06:07 UTC.
const Instant kStepsNow = instantFromEpochMicros(1772600767LL * 1000000 + 999999);

// The clock stands at the last microsecond of 05:06:07, and the expected names still end in
// 050607: the fraction is cut off, not rounded up to 08.
TEST(RecordingOutputPathPlannerTest, NamesTheFileFromTheStemAndTheUtcSecond) {
    testing::FakeFileSystem files;
    const RecordingOutputPathPlanner planner("/", fixedClock(kStepsNow), files);
    struct Case {
        const char* folder;
        const char* stem;
        const char* path;
    };
    const Case cases[] = {
        {"/m", "Corvane Board", "/m/Corvane Board-20260304-050607.mp4"},
        {"  /m//\\\\ ", "Corvane Board", "/m/Corvane Board-20260304-050607.mp4"},
        {"/m", " a<b>c:d\"e/f\\g|h?i*j ", "/m/a b c d e f g h i j-20260304-050607.mp4"},
        {"/m", "Talk \t\n  two\u00a0\u00a0parts", "/m/Talk two parts-20260304-050607.mp4"},
        {"/m", "??**", "/m/Corvane Board-20260304-050607.mp4"},
        {"/m", "Caf\u00e9 \u2014 notes", "/m/Caf\u00e9 \u2014 notes-20260304-050607.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        const auto path = planner.create(c.folder, c.stem);
        ASSERT_TRUE(path.succeeded());
        EXPECT_EQ(*path.value(), c.path);
    }
    // A folder of nothing but whitespace is an error, even though the stem is usable.
    EXPECT_EQ(planner.create(" \t", "x").failure(),
              (RecordingFailure{RecordingFailureReason::invalidConfig,
                                "Recording output directory is required."}));
}

// The plain name is tried first and numbering begins at 2, so with the plain name and -2 taken the
// result is -3.
TEST(RecordingOutputPathPlannerTest, NeverPlansAPathThatExists) {
    testing::FakeFileSystem files;
    files.folders.insert("/m");
    files.files["/m/Talk-20260304-050607.mp4"] = "first";
    files.files["/m/Talk-20260304-050607-2.mp4"] = "second";
    const RecordingOutputPathPlanner planner("/", fixedClock(kStepsNow), files);

    EXPECT_EQ(*planner.create("/m", "Talk").value(), "/m/Talk-20260304-050607-3.mp4");

    // Takes every remaining number up to and including kMaxSuffix. The planner then gives up with
    // a failure instead of returning a path that would overwrite a file. It was built before these
    // entries were added, so it looks at the file system on each call.
    for (int i = 3; i <= RecordingOutputPathPlanner::kMaxSuffix; ++i) {
        files.files["/m/Talk-20260304-050607-" + std::to_string(i) + ".mp4"] = "";
    }
    EXPECT_EQ(planner.create("/m", "Talk").failure()->reason,
              RecordingFailureReason::invalidConfig);
}

TEST(RecordingStoragePreflightTest, EstimateAndItsBoundary) {
    RecordingConfig silent;
    RecordingConfig withBoth;
    withBoth.includeMicrophone = true;
    withBoth.includeSystemAudio = true;
    constexpr std::int64_t kSilent = 300000000 + 67108864;
    EXPECT_EQ(RecordingStoragePreflight::estimateRequiredBytes(silent), kSilent);
    EXPECT_EQ(RecordingStoragePreflight::estimateRequiredBytes(withBoth), kSilent + 14400000);
    RecordingConfig odd;
    odd.videoBitrateKbps = 1;
    // One kbps adds 37500 bytes, which is 125 bytes a second over 300 seconds, on top of the fixed
    // 67108864.
    EXPECT_EQ(RecordingStoragePreflight::estimateRequiredBytes(odd), 37500 + 67108864);
    odd.videoBitrateKbps = std::numeric_limits<std::int64_t>::max();
    // The largest bitrate would overflow the multiplication, so the estimate stops at the maximum
    // instead of wrapping to a small or negative number that would pass the check.
    EXPECT_EQ(RecordingStoragePreflight::estimateRequiredBytes(odd),
              std::numeric_limits<std::int64_t>::max());

    toolkit::ManualExecutor executor;
    struct Case {
        std::optional<std::int64_t> available;
        std::optional<RecordingFailure> failure;
    };
    // Exactly the required 367108864 bytes is enough and one byte less is diskFull. A negative
    // amount is treated like a missing one: storage is unknown, which is a different failure from
    // a full disk.
    const Case cases[] = {
        {kSilent, std::nullopt},
        {kSilent - 1, RecordingFailure{RecordingFailureReason::diskFull,
                                       "Not enough storage for recording preflight."}},
        {-1, RecordingFailure{RecordingFailureReason::nativeFailure,
                              "Recording storage is unavailable."}},
        {std::nullopt, RecordingFailure{RecordingFailureReason::nativeFailure,
                                        "Recording storage is unavailable."}},
    };
    for (const Case& c : cases) {
        std::string askedFor;
        // Stands in for the host query and notes its argument: the question is asked with the path
        // of the planned file itself, not its folder.
        const RecordingStoragePreflight preflight([&](const std::string& path) {
            askedFor = path;
            return toolkit::Future<std::optional<std::int64_t>>::ready(c.available, executor);
        });
        silent.outputPath = "/m/a.mp4";
        const auto result = testing::settle(executor, preflight.check(silent));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->failure(), c.failure);
        EXPECT_EQ(askedFor, "/m/a.mp4");
        if (!c.failure) {
            // The passing case has just the room it needs, so both figures of the report are
            // equal.
            EXPECT_EQ(result->value(), (RecordingStoragePreflightReport{kSilent, kSilent}));
        }
    }
}

}  // namespace
}  // namespace corvane
