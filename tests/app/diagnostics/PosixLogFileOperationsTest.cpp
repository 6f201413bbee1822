/*
 * Runs the POSIX file operations against a real scratch folder. Success and failure are read from
 * the returned error codes, where a code that converts to true means failure, and the results are
 * confirmed through separate helpers or std::filesystem.
 */
#include "app/diagnostics/PosixLogFileOperations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "workflow/ScratchFolder.h"

namespace corvane {
namespace {

using ::testing::StartsWith;

TEST(PosixLogFileOperationsTest, AppendsCreatingTheFileAndProbesIt) {
    testing::ScratchFolder folder;
    PosixLogFileOperations files;
    const std::string logs = folder / "Corvane Board/logs";
    const std::string path = logs + "/a.log";

    EXPECT_FALSE(files.probe(path).exists);
    // A missing file is an ordinary answer, not an error, so a caller must look at both members.
    EXPECT_FALSE(files.probe(path).error);
    EXPECT_FALSE(files.createDirectories(logs));
    EXPECT_FALSE(files.createDirectories(logs)) << "an existing folder is fine";
    EXPECT_FALSE(files.append(path, "one\n"));
    EXPECT_FALSE(files.append(path, "two\n"));
    EXPECT_EQ(testing::readText(path), "one\ntwo\n");
    const PathProbe probe = files.probe(path);
    EXPECT_TRUE(probe.exists);
    // Two appends of four bytes, newline included, make 8; a second append that truncated would
    // leave 4.
    EXPECT_EQ(probe.size, 8u);
}

TEST(PosixLogFileOperationsTest, ReportsFailuresAsErrorCodes) {
    testing::ScratchFolder folder;
    PosixLogFileOperations files;
    const std::string plainFile = folder / "plain";
    testing::writeText(plainFile, "x");

    EXPECT_TRUE(files.append(folder / "missing/a.log", "x"));
    EXPECT_TRUE(files.append(folder.path(), "x")) << "a folder is not appendable";
    // A plain file stands where a parent folder would have to be.
    EXPECT_TRUE(files.createDirectories(plainFile + "/logs"));
    EXPECT_TRUE(files.rename(folder / "missing", folder / "other"));
    EXPECT_TRUE(files.removeFile(folder / "missing"));
    // The folder still holds "plain". Comparing two error codes compares their categories too, so
    // the operation has to report this failure in the generic category.
    EXPECT_EQ(files.removeEmptyDirectory(folder.path()),
              std::make_error_code(std::errc::directory_not_empty));
}

TEST(PosixLogFileOperationsTest, MakesUniqueFoldersWithThePrefix) {
    testing::ScratchFolder folder;
    PosixLogFileOperations files;
    const CreatedDirectory first =
        files.createUniqueDirectory(folder.path(), "diagnostic-rotation-");
    const CreatedDirectory second =
        files.createUniqueDirectory(folder.path(), "diagnostic-rotation-");
    ASSERT_FALSE(first.error);
    ASSERT_FALSE(second.error);
    EXPECT_NE(first.path, second.path);
    EXPECT_THAT(first.path, StartsWith(folder / "diagnostic-rotation-"));
    EXPECT_TRUE(std::filesystem::is_directory(first.path));
    // Removal works here because the new folder is still empty.
    EXPECT_FALSE(files.removeEmptyDirectory(first.path));
    EXPECT_FALSE(std::filesystem::exists(first.path));
}

}  // namespace
}  // namespace corvane
