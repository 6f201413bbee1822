/*
 * Tests how a batch is appended and how full log files are rotated, on a fake file system. Before
 * each append the size of the active file is compared with the limit; at or above it, the numbered
 * files move up by one and the batch starts a new active file. A rotation that fails midway is
 * undone and its batch is lost. An empty result means success; otherwise it carries the error.
 */
#include "diagnostics/LogFileAppender.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/FakeFileSystem.h"

namespace corvane {
namespace {

using ::testing::Contains;
using testing::FakeFileSystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kActive = "/logs/corvane-release.log";
constexpr const char* kFirst = "/logs/corvane-release.log.1";
constexpr const char* kSecond = "/logs/corvane-release.log.2";
// Small enough that a few letters fill a file; the tests use it whole, one byte short and four
// times over.
constexpr std::uint64_t kLimit = 16;

// A logs folder holding the active file of `activeSize` bytes and, as asked, the numbered ones.
struct LogsFolder {
    // The appender is initialized from files before this body runs, so files must stay declared
    // above it.
    explicit LogsFolder(std::size_t activeSize, bool withNumbered = true, int maxFiles = 2)
        : appender(kActive, kLimit, maxFiles, files) {
        files->folders.insert("/logs");
        files->files[kActive] = std::string(activeSize, 'a');
        if (withNumbered) {
            files->files[kFirst] = "one";
            files->files[kSecond] = "two";
        }
    }

    std::shared_ptr<FakeFileSystem> files = std::make_shared<FakeFileSystem>();
    LogFileAppender appender;
};

// A size of 16 equals the limit and already rotates. "one" moves from the first file to the
// second, the sixteen letters move to the first, and "two" is deleted.
TEST(LogFileAppenderTest, RotatesAtExactlyTheLimitShiftingTheNumberedFiles) {
    LogsFolder logs(kLimit);
    EXPECT_EQ(logs.appender.appendBatch("batch\n"), std::nullopt);
    EXPECT_EQ(logs.files->files.at(kSecond), "one");
    EXPECT_EQ(logs.files->files.at(kFirst), std::string(kLimit, 'a'));
    EXPECT_EQ(logs.files->files.at(kActive), "batch\n");
    EXPECT_EQ(logs.files->pathsUnder("/logs"),
              (std::set<std::string>{kActive, kFirst, kSecond}));  // "two" and its folder gone
}

// Only the size before the append counts. At 15 bytes the 6-byte batch still goes in whole, giving
// 21 bytes, so a file may pass the limit by one batch. The next call sees 21 and rotates.
TEST(LogFileAppenderTest, OneByteBelowTheLimitAppendsAndTheNextBatchRotates) {
    LogsFolder logs(kLimit - 1);
    EXPECT_EQ(logs.appender.appendBatch("batch\n"), std::nullopt);
    EXPECT_EQ(logs.files->files.at(kActive), std::string(kLimit - 1, 'a') + "batch\n");
    EXPECT_EQ(logs.files->files.at(kFirst), "one");
    EXPECT_EQ(logs.files->files.at(kSecond), "two");

    EXPECT_EQ(logs.appender.appendBatch("next\n"), std::nullopt);
    EXPECT_EQ(logs.files->files.at(kActive), "next\n");
    EXPECT_EQ(logs.files->files.at(kFirst), std::string(kLimit - 1, 'a') + "batch\n");
    EXPECT_EQ(logs.files->files.at(kSecond), "one");
}

// The temporary folder serves to set the oldest file aside. Without a second numbered file there
// is nothing to set aside, so none is made.
TEST(LogFileAppenderTest, WithOnlyTheActiveFileItBecomesTheFirstWithoutATemporaryFolder) {
    LogsFolder logs(kLimit, /*withNumbered=*/false);
    EXPECT_EQ(logs.appender.appendBatch("batch\n"), std::nullopt);
    EXPECT_EQ(logs.files->files.at(kFirst), std::string(kLimit, 'a'));
    EXPECT_EQ(logs.files->files.at(kActive), "batch\n");
    EXPECT_FALSE(logs.files->files.contains(kSecond));
    EXPECT_THAT(logs.files->calls, Not(Contains("createUniqueFolder /logs")));
}

// Whichever step fails, all three files must be back under their own names with their old content,
// and no temporary folder may remain. The batch is not written to the full file as a fallback.
TEST(LogFileAppenderTest, AFailedRotationPutsEveryMovedFileBackAndLosesTheBatch) {
    struct Case {
        const char* label;
        const char* operation;
        std::string path;
    };
    const Case cases[] = {
        {"renaming the active file", "rename", kActive},
        {"shifting the first file", "rename", kFirst},
        {"moving the oldest aside", "rename", kSecond},
        {"making the temporary folder", "createUniqueFolder", "/logs"},
        {"examining a numbered file", "status", kFirst},
    };
    for (const auto& c : cases) {
        LogsFolder logs(kLimit);
        logs.files->failWhen(c.operation, c.path);
        const LogWriteResult result = logs.appender.appendBatch("batch\n");
        ASSERT_TRUE(result.has_value()) << c.label;
        // The error names the path of the step that failed, which tells the cases apart in a
        // report.
        EXPECT_THAT(result->message(), HasSubstr(c.path)) << c.label;
        EXPECT_EQ(logs.files->files.at(kActive), std::string(kLimit, 'a')) << c.label;
        EXPECT_EQ(logs.files->files.at(kFirst), "one") << c.label;
        EXPECT_EQ(logs.files->files.at(kSecond), "two") << c.label;
        EXPECT_EQ(logs.files->pathsUnder("/logs"),
                  (std::set<std::string>{kActive, kFirst, kSecond}))
            << c.label;

        // The next batch tries the rotation again.
        logs.files->clearFailures();
        EXPECT_EQ(logs.appender.appendBatch("again\n"), std::nullopt) << c.label;
        EXPECT_EQ(logs.files->files.at(kActive), "again\n") << c.label;
        EXPECT_EQ(logs.files->files.at(kSecond), "one") << c.label;
    }
}

// Once the moves are done the rotation counts as successful, so failing to delete the oldest file
// is not reported and does not undo anything. The price is that "two" stays in its temporary
// folder.
TEST(LogFileAppenderTest, ACleanUpFailureAfterTheMovesKeepsTheBatch) {
    LogsFolder logs(kLimit);
    logs.files->failWhen("removeFile", "/logs/diagnostic-rotation-000001/oldest");
    EXPECT_EQ(logs.appender.appendBatch("batch\n"), std::nullopt);
    EXPECT_EQ(logs.files->files.at(kActive), "batch\n");
    EXPECT_EQ(logs.files->files.at(kFirst), std::string(kLimit, 'a'));
    EXPECT_EQ(logs.files->files.at(kSecond), "one");
    EXPECT_EQ(logs.files->files.at("/logs/diagnostic-rotation-000001/oldest"), "two");
}

// With a maximum of 5, file n takes the content of file n - 1, the old fifth is dropped, and no
// sixth appears. A maximum of 1 keeps no numbered file at all: the active file is not rotated and
// grows to 64 + 2 = 66 bytes.
TEST(LogFileAppenderTest, KeepsMoreNumberedFilesForLargerProfilesAndNoneForOne) {
    LogsFolder five(kLimit, /*withNumbered=*/false, /*maxFiles=*/5);
    for (int n = 1; n <= 5; ++n) {
        five.files->files[std::string(kActive) + "." + std::to_string(n)] = std::to_string(n);
    }
    EXPECT_EQ(five.appender.appendBatch("b\n"), std::nullopt);
    for (int n = 2; n <= 5; ++n) {
        EXPECT_EQ(five.files->files.at(std::string(kActive) + "." + std::to_string(n)),
                  std::to_string(n - 1));
    }
    EXPECT_FALSE(five.files->files.contains(std::string(kActive) + ".6"));

    LogsFolder one(kLimit * 4, /*withNumbered=*/false, /*maxFiles=*/1);
    EXPECT_EQ(one.appender.appendBatch("b\n"), std::nullopt);
    EXPECT_EQ(one.files->files.at(kActive).size(), kLimit * 4 + 2);
    EXPECT_FALSE(one.files->files.contains(kFirst));
}

// Parent folders are created at any missing level on the first append. A failed append returns the
// system's error code and leaves the earlier content unchanged.
TEST(LogFileAppenderTest, CreatesTheMissingFolderAndReportsAFailedAppend) {
    auto files = std::make_shared<FakeFileSystem>();
    const LogFileAppender appender("/support/deep/logs/a.log", kLimit, 2, files);
    EXPECT_EQ(appender.appendBatch("x\n"), std::nullopt);
    EXPECT_EQ(files->files.at("/support/deep/logs/a.log"), "x\n");

    files->failWhen("append", "/support/deep/logs/a.log", std::errc::no_space_on_device);
    const auto failed = appender.appendBatch("y\n");
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->code, std::make_error_code(std::errc::no_space_on_device));
    EXPECT_EQ(files->files.at("/support/deep/logs/a.log"), "x\n");
}

}  // namespace
}  // namespace corvane
