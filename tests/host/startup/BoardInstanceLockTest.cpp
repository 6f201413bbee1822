/*
 * Runs BoardInstanceLock::open mostly on real files in scratch folders and checks its three
 * outcomes: a lock that is held, a lock object that was refused because another one holds it, and
 * an InstanceLockError with an errno code and a description. Two small helpers unwrap that variant
 * and turn the unexpected alternative into a test failure. A lock is held for as long as its
 * object lives, so the tests release one by leaving a scope or resetting an optional. Two opens in
 * one process already compete, so no second process is needed.
 */
#include "host/startup/BoardInstanceLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "support/FakeFileSystem.h"
#include "support/ScratchFolder.h"

namespace corvane::host {
namespace {

using corvane::testing::ScratchFolder;

// The lock, or nothing (and a failure) when it could not be tried.
std::optional<BoardInstanceLock> openLock(const std::filesystem::path& path) {
    auto opened = BoardInstanceLock::open(path);
    if (const auto* error = std::get_if<InstanceLockError>(&opened)) {
        // ADD_FAILURE records the failure but does not leave the test, so callers must check the
        // optional before they use it.
        ADD_FAILURE() << "the lock could not be tried: " << error->description;
        return std::nullopt;
    }
    // std::get on a named variant yields an lvalue; the move hands the lock itself over to the
    // returned optional instead of asking for a copy.
    return std::move(std::get<BoardInstanceLock>(opened));
}

// A lock that was merely refused also counts as unexpected here: the failure is recorded and a
// default error returned, so the caller's comparisons still run.
InstanceLockError openError(const std::filesystem::path& path) {
    auto opened = BoardInstanceLock::open(path);
    if (auto* error = std::get_if<InstanceLockError>(&opened)) {
        return *error;
    }
    ADD_FAILURE() << "the lock was tried although " << path << " cannot be opened";
    return {};
}

TEST(BoardInstanceLockTest, LivesInTheBoardFolderOfTheApplicationSupportRoot) {
    EXPECT_EQ(
        instanceLockPath("/home/a/Library/Application Support"),
        std::filesystem::path("/home/a/Library/Application Support/Corvane Board/instance.lock"));
}

TEST(BoardInstanceLockTest, FirstOpenHoldsTheLockAndLaterOnesAreRefusedUntilItCloses) {
    const ScratchFolder scratch;
    const auto path = instanceLockPath(scratch / "support");
    {
        // The test has made no folder under the scratch folder, so this open also has to create
        // the parents of the file.
        const auto first = openLock(path);
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->acquired());
        const auto second = openLock(path);
        // Being refused is not an error: the variant still carries a lock object, with acquired()
        // false and an open descriptor. At the end of the scope it is destroyed before the holder.
        ASSERT_TRUE(second);
        EXPECT_FALSE(second->acquired());
        EXPECT_GE(second->descriptor(), 0);
    }
    // Closing the holder's descriptor drops the lock; the file stays.
    const auto third = openLock(path);
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->acquired());
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(BoardInstanceLockTest, FileIsPrivateClosedOnExecAndNeverWritten) {
    const ScratchFolder scratch;
    const auto path = instanceLockPath(scratch / "support");
    const auto lock = openLock(path);
    ASSERT_TRUE(lock && lock->acquired());

    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask drops the file type bits and leaves the permissions, which must be read and write
    // for the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_size, 0);
    // Without this flag a program started through exec would inherit the open descriptor.
    EXPECT_TRUE(::fcntl(lock->descriptor(), F_GETFD) & FD_CLOEXEC);
}

TEST(BoardInstanceLockTest, FileLeftByAnEndedHostIsReusedAsItIs) {
    const ScratchFolder scratch;
    const auto path = instanceLockPath(scratch / "support");
    std::filesystem::create_directories(path.parent_path());
    corvane::testing::writeText(path, "left behind");

    const auto lock = openLock(path);
    ASSERT_TRUE(lock);
    EXPECT_TRUE(lock->acquired());
    // A file that merely exists says nothing about a running host; what counts is the lock on it.
    // The unchanged text shows that open neither truncates nor rewrites the file.
    EXPECT_EQ(corvane::testing::readText(path), "left behind");
}

TEST(BoardInstanceLockTest, SomethingInTheWayIsAnErrorNamingThePath) {
    const ScratchFolder scratch;
    // A folder where the file should be.
    const auto folderInTheWay = instanceLockPath(scratch / "a");
    // Creates a folder at the full path of the lock file, not just at its parent.
    std::filesystem::create_directories(folderInTheWay);
    const InstanceLockError folder = openError(folderInTheWay);
    EXPECT_EQ(folder.code, EISDIR);
    EXPECT_NE(folder.description.find(folderInTheWay.string()), std::string::npos)
        << folder.description;

    // A file where the folder should be.
    const auto fileInTheWay = instanceLockPath(scratch / "b");
    std::filesystem::create_directories(scratch / "b");
    // The parent path itself becomes a regular file, so the lock file cannot be placed beneath it.
    // The check that follows accepts whichever non-zero code results.
    corvane::testing::writeText(fileInTheWay.parent_path(), "not a folder");
    EXPECT_NE(openError(fileInTheWay).code, 0);
}

// A file lock belongs to the file, not to its name. After each of these changes the path leads to
// nothing or to a different file, which a later start could lock for itself, yet the holder must
// still keep it out.
TEST(BoardInstanceLockTest, HolderKeepsOutLaterStartsWhenItsFileIsDeletedOrReplaced) {
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> change;
    } cases[] = {
        {"deleted", [](const auto& path) { std::filesystem::remove(path); }},
        {"deleted and made anew",
         [](const auto& path) {
             std::filesystem::remove(path);
             corvane::testing::writeText(path, "");
         }},
        {"replaced by a rename",
         [](const auto& path) {
             const auto other = path.parent_path() / "other";
             corvane::testing::writeText(other, "");
             // The rename puts the new file in place in one step, so unlike in the case before
             // there is no moment without a file at the path.
             std::filesystem::rename(other, path);
         }},
    };
    for (const auto& change : cases) {
        SCOPED_TRACE(change.what);
        const ScratchFolder scratch;
        const auto path = instanceLockPath(scratch / "support");
        auto holder = openLock(path);
        ASSERT_TRUE(holder && holder->acquired());
        change.change(path);

        // The second round checks that the first refused start, whatever it did at the path, has
        // not opened a way in for the next one.
        for (int start = 0; start < 2; ++start) {
            const auto later = openLock(path);
            ASSERT_TRUE(later);
            EXPECT_FALSE(later->acquired());
        }
        // A start that yielded leaves no lock behind: once the holder ends, the next one runs.
        holder.reset();
        const auto next = openLock(path);
        ASSERT_TRUE(next);
        EXPECT_TRUE(next->acquired());
        // Where the file was deleted, this shows that a later start has put one back.
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
    }
}

TEST(BoardInstanceLockTest, LinkOrSpecialFileAtThePathIsRefusedAndLeftAsItIs) {
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path& path, const std::filesystem::path& other)>
            plant;
        int code;
        const char* reason;
    } cases[] = {
        {"a link to a missing file",
         [](const auto& path, const auto& other) { std::filesystem::create_symlink(other, path); },
         ELOOP, "it is a symbolic link"},
        {"a link to a file",
         [](const auto& path, const auto& other) {
             corvane::testing::writeText(other, "someone's");
             std::filesystem::create_symlink(other, path);
         },
         ELOOP, "it is a symbolic link"},
        {"a pipe",
         [](const auto& path, const auto&) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, EINVAL,
         "not a regular file"},
    };
    for (const auto& planted : cases) {
        SCOPED_TRACE(planted.what);
        const ScratchFolder scratch;
        const auto path = instanceLockPath(scratch / "support");
        const auto other = scratch / "elsewhere";
        std::filesystem::create_directories(path.parent_path());
        // An ASSERT inside the lambda leaves only the lambda, so a failed mkfifo is recorded and
        // the test still goes on to openError.
        planted.plant(path, other);
        // True just for the link to an existing file. For the link to a missing one it is false,
        // since exists follows links, and the comparison below then shows that open did not create
        // the target through the link.
        const bool otherExisted = std::filesystem::exists(other);

        const InstanceLockError error = openError(path);
        EXPECT_EQ(error.code, planted.code);
        EXPECT_EQ(error.description, "cannot open " + path.string() + ": " + planted.reason);
        EXPECT_EQ(std::filesystem::exists(other), otherExisted);
        if (otherExisted) {
            EXPECT_EQ(corvane::testing::readText(other), "someone's");
        }
    }
}

TEST(BoardInstanceLockTest, AFolderThatCannotBeMadeIsAnErrorBeforeAnyFileIsOpened) {
    corvane::testing::FakeFileSystem files;
    const auto path = instanceLockPath("/home/a/Library/Application Support");
    // Makes the fake fail at the folder step. std::errc::permission_denied has the value of
    // EACCES, so the injected failure must arrive in the error code unchanged.
    files.failWhen("createFolders", path.parent_path().string(), std::errc::permission_denied);
    auto opened = BoardInstanceLock::open(path, files);
    const auto* error = std::get_if<InstanceLockError>(&opened);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, EACCES);
    EXPECT_EQ(error->description,
              "cannot create the folder " + path.parent_path().string() + ": Permission denied");
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace corvane::host
