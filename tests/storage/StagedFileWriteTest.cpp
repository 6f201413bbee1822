/*
 * Checks that a file is replaced by staging: the bytes go to a hidden temporary file beside the
 * target, which is flushed, closed and then renamed over it, so a failure leaves the old content
 * whole. Tests on real scratch folders cover content, permissions, links and names; a fake file
 * system makes chosen steps fail. The temporary names combine the process id with a counter shared
 * by all writes of the process. A write that succeeds also clears its folder of staging files
 * whose process has ended.
 */
#include "storage/StagedFileWrite.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "support/FakeFileSystem.h"
#include "support/ScratchFolder.h"

namespace corvane {
namespace {

using testing::FakeFileSystem;
using testing::permissionsOf;
using testing::readText;
using testing::ScratchFolder;
using testing::setPermissions;
using testing::writeText;

TEST(StagedFileWriteTest, WritesNewTargetAndReplacesExistingOneLeavingNoTemporaryFile) {
    ScratchFolder folder;
    const auto target = folder / "settings.json";

    ASSERT_TRUE(writeFileWithStaging(target, std::string_view("first")).succeeded());
    EXPECT_EQ(readText(target), "first");

    // A zero byte and 0xFF must pass unchanged, so the content cannot be handled as a C string or
    // as valid UTF-8.
    const std::vector<std::uint8_t> second = {'s', 0, 'c', 0xFF};
    ASSERT_TRUE(writeFileWithStaging(target, second).succeeded());
    // The length is given because the string would otherwise end at the zero byte, after "s".
    EXPECT_EQ(readText(target), std::string("s\0c\xFF", 4));

    // Lists the whole folder, so a forgotten temporary file would show up here.
    EXPECT_EQ(folder.entries(), std::set<std::string>{"settings.json"});
}

TEST(StagedFileWriteTest, EmptyBytesGiveAnEmptyTarget) {
    ScratchFolder folder;
    const auto target = folder / "empty.json";
    writeText(target, "old content");

    // Having nothing to write must not skip the staging, or the old content would stay.
    ASSERT_TRUE(writeFileWithStaging(target, std::string_view()).succeeded());

    EXPECT_TRUE(std::filesystem::is_regular_file(target));
    EXPECT_EQ(std::filesystem::file_size(target), 0u);
}

// Sets the process's umask for the life of the object. The tests of this program run one at a
// time on one thread, so nothing else creates files meanwhile.
class ScopedUmask {
  public:
    // umask sets the new mask and returns the former one in the same call, so nothing else is
    // needed to remember it.
    explicit ScopedUmask(mode_t mask) : former_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(former_); }
    // A copy would restore the mask a second time, perhaps while another mask is in force.
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t former_;
};

// An existing file's permissions win over the umask, so 0644 stays 0644 under 077. A new file gets
// 0666 without the umask's bits: 0644 under 022 and 0600 under 077. Of 04755 only 0755 is kept. A
// 0444 target can still be replaced, because a rename needs write access to the folder and not to
// the file.
TEST(StagedFileWriteTest, KeepsThePermissionsOfTheFileItReplacesAndGivesNewFilesTheUmasks) {
    const struct {
        const char* label;
        std::optional<unsigned> existing;  // none: the target does not exist yet
        mode_t umask;
        unsigned expected;
    } cases[] = {
        {"private file", 0600, 022, 0600},
        {"group may read", 0640, 022, 0640},
        {"others may read, the group not", 0604, 022, 0604},
        {"kept whole under a stricter umask", 0644, 077, 0644},
        {"read-only file", 0444, 022, 0444},
        {"set-user-id is not carried over", 04755, 022, 0755},
        {"new file, umask 022", std::nullopt, 022, 0644},
        {"new file, umask 077", std::nullopt, 077, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchFolder folder;
        const auto target = folder / "settings.json";
        // The content goes in before the permissions are set, since a 0444 file could not normally
        // be opened for writing afterwards.
        if (c.existing) {
            writeText(target, "old");
            setPermissions(target, *c.existing);
        }
        {
            // The scope holds nothing but the write, so the changed mask does not reach the
            // helpers around it.
            const ScopedUmask umask(c.umask);
            ASSERT_TRUE(writeFileWithStaging(target, std::string_view("new")).succeeded());
        }
        EXPECT_EQ(readText(target), "new");
        // Printed in octal because the plain failure text would show decimal numbers, such as 420
        // for 0644.
        EXPECT_EQ(permissionsOf(target), c.expected)
            << std::oct << permissionsOf(target) << " instead of " << c.expected;
    }
}

TEST(StagedFileWriteTest, ALinkInTheTargetsPlaceIsReplacedAndWhatItPointsToIsLeftAlone) {
    ScratchFolder folder;
    ScratchFolder outside;
    const auto pointedTo = outside / "private.json";
    writeText(pointedTo, "theirs");
    setPermissions(pointedTo, 0600);
    const auto target = folder / "settings.json";
    std::filesystem::create_symlink(pointedTo, target);

    {
        const ScopedUmask umask(022);
        ASSERT_TRUE(writeFileWithStaging(target, std::string_view("new")).succeeded());
    }

    // symlink_status looks at the name itself. Asking about the target in the usual way would
    // follow a link and succeed even if it had not been replaced.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(target)));
    EXPECT_EQ(readText(target), "new");
    // The 0600 of the file behind the link must not be carried over, although a status that
    // follows links would report it.
    EXPECT_EQ(permissionsOf(target), 0644u) << "a new file, as the umask says";
    EXPECT_EQ(readText(pointedTo), "theirs");
    EXPECT_EQ(permissionsOf(pointedTo), 0600u);
}

TEST(StagedFileWriteTest, TemporaryNameIsHiddenBesideTheTargetWithProcessIdAndNumber) {
    const std::string pid = std::to_string(::getpid());
    // The temporary file shares the target's folder because a rename cannot cross file systems.
    EXPECT_EQ(stagedWriteTemporaryPath("/data/x/settings.json", 7),
              std::filesystem::path("/data/x/.corvane-write-" + pid + "-7.tmp"));
    // A bare file name stages in the current folder.
    EXPECT_EQ(stagedWriteTemporaryPath("settings.json", 0),
              std::filesystem::path("./.corvane-write-" + pid + "-0.tmp"));
}

TEST(StagedFileWriteTest, NamesTakenByLeftoversAreSkippedAndLeftAlone) {
    ScratchFolder folder;
    const auto target = folder / "board.json";
    // Reads the counter without using up a number. The value is not assumed, because other writes
    // in this process advance it too.
    const std::uint64_t next = nextStagedWriteNumber();
    // A file and a folder occupy the next two names, as an earlier run with our id could leave.
    const auto leftoverFile = stagedWriteTemporaryPath(target, next);
    // A folder blocks a name as well as a file does, so the search must go on past both.
    const auto leftoverFolder = stagedWriteTemporaryPath(target, next + 1);
    writeText(leftoverFile, "leftover");
    std::filesystem::create_directory(leftoverFolder);

    ASSERT_TRUE(writeFileWithStaging(target, std::string_view("new")).succeeded());

    EXPECT_EQ(readText(target), "new");
    EXPECT_EQ(readText(leftoverFile), "leftover");
    EXPECT_TRUE(std::filesystem::is_directory(leftoverFolder));
    EXPECT_EQ(folder.entries().size(), 3u);  // the target and the two leftovers, nothing else
    // One write used three numbers: next and next + 1 were taken, and next + 2 succeeded.
    EXPECT_EQ(nextStagedWriteNumber(), next + 3);
}

// The last number in the removed list is the largest unsigned 64-bit value, so the whole range
// must be readable. The kept names each miss the rule in one way: a running process, a missing
// number, extra characters before or after, an id that is zero or negative, or no leading dot.
TEST(StagedFileWriteTest, SweepRemovesOnlyStagingFilesOfProcessesThatEnded) {
    ScratchFolder folder;
    const std::string self = std::to_string(::getpid());
    // 111 has ended, 222 still runs; only regular files with exactly the staging form count.
    const std::vector<std::string> removed = {".corvane-write-111-0.tmp",
                                              ".corvane-write-111-18446744073709551615.tmp"};
    const std::vector<std::string> kept = {
        ".corvane-write-222-4.tmp",  ".corvane-write-" + self + "-5.tmp",
        ".corvane-write-111.tmp",    ".corvane-write-111-.tmp",
        ".corvane-write-x111-1.tmp", ".corvane-write-111-1.tmp.bak",
        ".corvane-write-0-1.tmp",    ".corvane-write--111-1.tmp",
        "corvane-write-111-1.tmp",   "settings.json"};
    for (const auto& name : removed) {
        writeText(folder / name, "left by a killed write");
    }
    for (const auto& name : kept) {
        writeText(folder / name, "keep");
    }
    // The name fits exactly, but a folder is not a staging file and must stay.
    std::filesystem::create_directory(folder / ".corvane-write-111-9.tmp");

    // The check for running processes is passed in, so the result does not depend on which ids
    // exist on the machine. It answers false for our own id too, so the sweep must spare our files
    // by itself.
    removeAbandonedStagingFiles(folder.path(), PosixFileSystem::instance(),
                                [](std::int64_t process) { return process == 222; });

    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert(".corvane-write-111-9.tmp");
    EXPECT_EQ(folder.entries(), expected);
}

TEST(StagedFileWriteTest, ASuccessfulWriteSweepsItsFolderAndAFailedOneDoesNot) {
    FakeFileSystem fileSystem;
    fileSystem.folders.insert("/data");
    // No process can have this id: it is beyond the kernel's largest.
    const std::string abandoned = "/data/.corvane-write-2147483647-0.tmp";
    fileSystem.files[abandoned] = "left by a killed write";
    fileSystem.failWhen("rename", "/data/board.json");

    // The rename fails after staging, so the write ends without reaching the sweep.
    EXPECT_FALSE(writeFileWithStaging("/data/board.json", "new", fileSystem).succeeded());
    EXPECT_TRUE(fileSystem.files.contains(abandoned));

    fileSystem.clearFailures();
    ASSERT_TRUE(writeFileWithStaging("/data/board.json", "new", fileSystem).succeeded());
    // Neither the abandoned file nor anything from the failed first attempt is left.
    EXPECT_EQ(fileSystem.pathsUnder("/data"), std::set<std::string>{"/data/board.json"});
}

TEST(StagedFileWriteTest, ProcessRunningAnswersForThisProcessAndForImpossibleIds) {
    EXPECT_TRUE(isProcessRunning(::getpid()));
    // To kill(), zero and minus one stand for groups of processes and not for a single one, so
    // they must be answered before such a call.
    EXPECT_FALSE(isProcessRunning(0));
    EXPECT_FALSE(isProcessRunning(-1));
    // Where process ids have 32 bits, narrowing 2^40 would give 0, so the range has to be checked
    // on the wide value first.
    EXPECT_FALSE(isProcessRunning(std::int64_t{1} << 40));
}

TEST(StagedFileWriteTest, MissingFolderFailsAtCreationWithoutCreatingAnything) {
    ScratchFolder folder;
    const auto target = folder / "missing" / "settings.json";

    const auto result = writeFileWithStaging(target, std::string_view("x"));

    ASSERT_FALSE(result.succeeded());
    EXPECT_EQ(result.error()->step, StagedWriteStep::create);
    // Comparing with std::errc goes through an error condition, so an equivalent code of the
    // system category matches as well.
    EXPECT_EQ(result.error()->code, std::errc::no_such_file_or_directory);
    EXPECT_NE(result.error()->message.find("missing"), std::string::npos);
    // The write does not create the missing folder for the caller.
    EXPECT_TRUE(folder.entries().empty());
}

TEST(StagedFileWriteTest, FolderAsTargetFailsAtRenameAndStaysAsItWas) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder / "taken");
    writeText(folder / "taken" / "inside.txt", "keep");

    // Named as a file, or as the folder it is (a path typed with a trailing separator).
    for (const auto& target : {folder / "taken", folder / "taken" / ""}) {
        SCOPED_TRACE(target.string());
        // For the spelling with a trailing separator, the parent path is the folder itself. A
        // leftover could therefore lie inside "taken" or beside it, which is why both places are
        // listed below.
        const auto result = writeFileWithStaging(target, std::string_view("x"));

        ASSERT_FALSE(result.succeeded());
        EXPECT_EQ(result.error()->step, StagedWriteStep::rename);
        EXPECT_EQ(result.error()->code, std::errc::is_a_directory);
        // The text names the folder as the obstacle and repeats the path as the caller gave it,
        // separator included.
        EXPECT_EQ(result.error()->message, "Cannot replace the folder '" + target.string() +
                                               "': " + result.error()->code.message());
        EXPECT_EQ(folder.entries(folder / "taken"), std::set<std::string>{"inside.txt"});
        EXPECT_EQ(readText(folder / "taken" / "inside.txt"), "keep");
        EXPECT_EQ(folder.entries(), std::set<std::string>{"taken"});
    }
}

// Each row fails one step later than the row before. From the write step on, a temporary file
// already exists and must be removed again; when creation fails there is none.
TEST(StagedFileWriteTest, AFailingStepLeavesTheTargetUnchangedAndNoTemporaryFile) {
    const struct {
        StagedWriteStep step;
        const char* operation;
        std::errc code;
    } cases[] = {
        {StagedWriteStep::create, "createExclusive", std::errc::permission_denied},
        {StagedWriteStep::write, "write", std::errc::no_space_on_device},
        {StagedWriteStep::flush, "flush", std::errc::io_error},
        {StagedWriteStep::close, "close", std::errc::io_error},
        {StagedWriteStep::rename, "rename", std::errc::cross_device_link},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        FakeFileSystem fileSystem;
        fileSystem.folders.insert("/data");
        fileSystem.files["/data/settings.json"] = "previous settings";
        fileSystem.failWhen(c.operation, "", c.code);

        const auto result = writeFileWithStaging(
            "/data/settings.json", std::string_view("replacement content"), fileSystem);

        ASSERT_FALSE(result.succeeded());
        EXPECT_EQ(result.error()->step, c.step);
        // The codes differ between most rows, so this shows that the cause is passed on and not
        // replaced by a general error.
        EXPECT_EQ(result.error()->code, c.code);
        EXPECT_EQ(fileSystem.files.at("/data/settings.json"), "previous settings");
        EXPECT_EQ(fileSystem.pathsUnder("/data"), std::set<std::string>{"/data/settings.json"});
    }
}

// Two failures follow each other: the rename fails, then so does removing the temporary file. The
// later one sets the step and code, since it tells the caller that a file stays behind, while the
// message keeps the first.
TEST(StagedFileWriteTest, AFailedCleanupReportsTheDeletionErrorAndKeepsTheCauseInItsText) {
    FakeFileSystem fileSystem;
    fileSystem.folders.insert("/data");
    fileSystem.files["/data/settings.json"] = "previous";
    fileSystem.failWhen("rename", "", std::errc::cross_device_link);
    fileSystem.failWhen("removeFile", "", std::errc::device_or_resource_busy);

    const auto result =
        writeFileWithStaging("/data/settings.json", std::string_view("new"), fileSystem);

    ASSERT_FALSE(result.succeeded());
    EXPECT_EQ(result.error()->step, StagedWriteStep::removeTemporary);
    EXPECT_EQ(result.error()->code, std::errc::device_or_resource_busy);
    EXPECT_NE(result.error()->message.find("Cannot move"), std::string::npos);
    // Even when the cleanup fails, the target keeps its old content, because only a successful
    // rename touches it.
    EXPECT_EQ(fileSystem.files.at("/data/settings.json"), "previous");
}

}  // namespace
}  // namespace corvane
