/*
 * Runs PosixFileSystem against real files, links and a pipe in scratch folders. Most calls return
 * an error code that is true on failure, so EXPECT_FALSE around such a call means that it
 * succeeded. Much of the checking concerns links: the caller chooses whether status follows them,
 * append refuses to write through them, a rename without replacing treats even a dangling one as
 * an occupied name, and a listing reports them as links.
 */
#include "storage/PosixFileSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <sys/stat.h>

#include "support/ScratchFolder.h"

namespace corvane {
namespace {

using ::testing::StartsWith;

TEST(PosixFileSystemTest, AppendsCreatingTheFileAndExaminesIt) {
    testing::ScratchFolder folder;
    PosixFileSystem files;
    const std::string logs = folder / "Corvane Board/logs";
    const std::string path = logs + "/a.log";

    EXPECT_FALSE(files.status(path, Links::follow).exists());
    // A missing file is an ordinary answer and not a failure: exists() is false and the error
    // stays unset.
    EXPECT_FALSE(files.status(path, Links::follow).error);
    // Makes both missing levels, "Corvane Board" and "logs". This has to come before the append,
    // which creates the file but not its folder.
    EXPECT_FALSE(files.createFolders(logs));
    EXPECT_FALSE(files.createFolders(logs)) << "an existing folder is fine";
    EXPECT_FALSE(files.append(path, "one\n"));
    EXPECT_FALSE(files.append(path, "two\n"));
    EXPECT_EQ(testing::readText(path), "one\ntwo\n");
    const FileStatus status = files.status(path, Links::follow);
    EXPECT_TRUE(status.exists());
    EXPECT_EQ(status.kind, FileKind::regularFile);
    // Two appends of four bytes each.
    EXPECT_EQ(status.size, 8u);
}

TEST(PosixFileSystemTest, ReportsFailuresAsErrorCodes) {
    testing::ScratchFolder folder;
    PosixFileSystem files;
    const std::string plainFile = folder / "plain";
    testing::writeText(plainFile, "x");

    EXPECT_TRUE(files.append(folder / "missing/a.log", "x"));
    EXPECT_TRUE(files.append(folder.path(), "x")) << "a folder is not appendable";
    // A plain file stands where a parent folder would be needed.
    EXPECT_TRUE(files.createFolders(plainFile + "/logs"));
    EXPECT_TRUE(files.rename(folder / "missing", folder / "other"));
    EXPECT_TRUE(files.removeFile(folder / "missing"));
    // The folder still holds "plain". Two error codes are equal only if their categories match
    // too, so the file system must report generic-category codes here; the same number in the
    // system category would fail.
    EXPECT_EQ(files.removeEmptyFolder(folder.path()),
              std::make_error_code(std::errc::directory_not_empty));
}

TEST(PosixFileSystemTest, AppendsNeitherThroughALinkNorToAPipe) {
    testing::ScratchFolder folder;
    testing::ScratchFolder outside;
    PosixFileSystem files;
    testing::writeText(outside / "target.log", "theirs\n");
    std::filesystem::create_symlink(outside / "target.log", folder / "link.log");
    std::filesystem::create_symlink(outside / "absent.log", folder / "dangling.log");
    // No reader: opening it for writing the usual way would wait for one for ever.
    ASSERT_EQ(::mkfifo((folder / "pipe.log").c_str(), 0600), 0);

    // These are the answers of a POSIX open that neither follows links nor waits: ELOOP for a
    // link, whether or not its target exists, and ENXIO for a pipe that nobody reads.
    const struct {
        const char* name;
        std::errc error;
    } cases[] = {
        {"link.log", std::errc::too_many_symbolic_link_levels},
        {"dangling.log", std::errc::too_many_symbolic_link_levels},
        {"pipe.log", std::errc::no_such_device_or_address},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files.append(folder / c.name, "line\n"), std::make_error_code(c.error)) << c.name;
    }
    EXPECT_EQ(testing::readText(outside / "target.log"), "theirs\n");
    // Creating through the dangling link would have made this file outside the folder.
    EXPECT_FALSE(std::filesystem::exists(outside / "absent.log"));
    EXPECT_EQ(files.status(folder / "link.log", Links::doNotFollow).kind, FileKind::link);
}

// An ordinary POSIX rename silently replaces an existing file, so this operation has to refuse a
// taken name itself.
TEST(PosixFileSystemTest, RenamesWithoutReplacingOnlyOntoAFreeName) {
    testing::ScratchFolder folder;
    PosixFileSystem files;
    testing::writeText(folder / "settings.json", "mine");
    testing::writeText(folder / "taken", "theirs");
    std::filesystem::create_symlink(folder / "nowhere", folder / "dangling");

    // A check that follows links would take "dangling" for a free name, since its target does not
    // exist; the link itself still occupies it.
    for (const char* occupied : {"taken", "dangling"}) {
        EXPECT_EQ(files.renameWithoutReplacing(folder / "settings.json", folder / occupied),
                  std::make_error_code(std::errc::file_exists))
            << occupied;
    }
    EXPECT_EQ(testing::readText(folder / "taken"), "theirs");
    EXPECT_EQ(testing::readText(folder / "settings.json"), "mine");

    // Works only because the two refusals left the source in place.
    EXPECT_FALSE(files.renameWithoutReplacing(folder / "settings.json", folder / "aside"));
    EXPECT_EQ(testing::readText(folder / "aside"), "mine");
    EXPECT_FALSE(std::filesystem::exists(folder / "settings.json"));
}

TEST(PosixFileSystemTest, MakesUniqueFoldersWithThePrefix) {
    testing::ScratchFolder folder;
    PosixFileSystem files;
    const CreatedFolder first = files.createUniqueFolder(folder.path(), "diagnostic-rotation-");
    const CreatedFolder second = files.createUniqueFolder(folder.path(), "diagnostic-rotation-");
    ASSERT_FALSE(first.error);
    ASSERT_FALSE(second.error);
    // Both calls pass the same prefix, so the call itself must add something that tells the names
    // apart.
    EXPECT_NE(first.path, second.path);
    EXPECT_THAT(first.path.string(), StartsWith(folder / "diagnostic-rotation-"));
    EXPECT_TRUE(std::filesystem::is_directory(first.path));
    // Succeeds because the new folder is empty.
    EXPECT_FALSE(files.removeEmptyFolder(first.path));
    EXPECT_FALSE(std::filesystem::exists(first.path));
}

TEST(PosixFileSystemTest, ListsAFolderWithoutFollowingItsLinks) {
    testing::ScratchFolder folder;
    testing::ScratchFolder outside;
    PosixFileSystem files;
    testing::writeText(folder / "plain.json", "12345");
    std::filesystem::create_directory(folder / "sub");
    testing::writeText(outside / "target.json", "far away");
    std::filesystem::create_symlink(outside / "target.json", folder / "link.json");
    std::filesystem::create_symlink(folder / "gone", folder / "dangling.json");

    const FolderListing listing = files.listFolder(folder.path());

    ASSERT_FALSE(listing.error);
    // Keyed by name, so the test does not depend on the order in which the folder is read.
    std::map<std::string, FileKind> kinds;
    for (const FolderEntry& entry : listing.entries) {
        // Even the dangling link has a status without error, because the entry describes the link
        // and not its target.
        EXPECT_FALSE(entry.status.error) << entry.name;
        kinds[entry.name] = entry.status.kind;
    }
    EXPECT_EQ(kinds, (std::map<std::string, FileKind>{{"plain.json", FileKind::regularFile},
                                                      {"sub", FileKind::folder},
                                                      {"link.json", FileKind::link},
                                                      {"dangling.json", FileKind::link}}));
    // The same links give other answers when followed: the first shows the regular file behind it,
    // and the dangling one counts as missing.
    EXPECT_EQ(files.status(folder / "link.json", Links::follow).kind, FileKind::regularFile);
    EXPECT_FALSE(files.status(folder / "dangling.json", Links::follow).exists());
    EXPECT_TRUE(files.status(folder / "dangling.json", Links::doNotFollow).exists());
    // A folder that cannot be read is told apart from an empty one by the error.
    EXPECT_EQ(files.listFolder(folder / "missing").error,
              std::make_error_code(std::errc::no_such_file_or_directory));
}

}  // namespace
}  // namespace corvane
