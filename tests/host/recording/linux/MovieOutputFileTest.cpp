// The movie's partial file beside the target: what a killed recording left behind is removed when
// the next movie is created in that folder, and nothing else is.

#include "host/recording/linux/MovieOutputFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <variant>

#include "support/ScratchFolder.h"

namespace corvane::host {
namespace {

namespace fs = std::filesystem;
using corvane::testing::ScratchFolder;

std::unique_ptr<MovieOutputFile> created(const fs::path& target) {
    auto file = MovieOutputFile::create(target.string());
    if (auto* problem = std::get_if<std::string>(&file)) {
        ADD_FAILURE() << *problem;
        return nullptr;
    }
    return std::move(std::get<std::unique_ptr<MovieOutputFile>>(file));
}

TEST(MovieOutputFileTest, ANewMovieRemovesThePartialFilesKilledRecordingsLeftInItsFolder) {
    ScratchFolder scratch;
    struct Entry {
        const char* name;
        bool removed;
        mode_t mode = 0600;
    };
    const Entry entries[] = {
        {"talk.mp4.a1B2c3.part", true},
        {"other name.mov.ZZZZZZ.part", true},
        {"talk.mp4.a1B2c.part", false},   // five letters
        {"talk.mp4.a1B2c!.part", false},  // not a letter of the pattern
        {"talk.mp4.a1B2c3.partial", false},
        {".a1B2c3.part", false},  // no target name
        {"notes.part", false},
        {"shared.mp4.a1B2c3.part", false, 0640},  // readable by others: not one of ours
    };
    for (const Entry& entry : entries) {
        corvane::testing::writeText(scratch / entry.name, "frames");
        fs::permissions(scratch / entry.name, static_cast<fs::perms>(entry.mode));
    }
    fs::create_directory(scratch / "folder.mp4.a1B2c3.part");
    fs::create_symlink(scratch / "notes.part", scratch / "link.mp4.a1B2c3.part");

    // A recording that is still being written keeps its file.
    const auto live = created(scratch / "live.mp4");
    ASSERT_TRUE(live);
    const auto next = created(scratch / "next.mp4");
    ASSERT_TRUE(next);

    std::set<std::string> expected{"folder.mp4.a1B2c3.part", "link.mp4.a1B2c3.part",
                                   fs::path(live->partialPath()).filename(),
                                   fs::path(next->partialPath()).filename()};
    for (const Entry& entry : entries) {
        if (!entry.removed) {
            expected.insert(entry.name);
        }
    }
    EXPECT_EQ(scratch.entries(), expected);
}

TEST(MovieOutputFileTest, AMovieThatCannotTakeTheTargetsPlaceIsKeptAndSurvivesTheNextRecording) {
    ScratchFolder scratch;
    const auto file = created(scratch / "talk.mp4");
    ASSERT_TRUE(file);
    const fs::path partial = file->partialPath();
    // Something else took the target's name meanwhile.
    fs::create_directories(scratch / "talk.mp4" / "inside");
    const auto problem = file->commit();
    const fs::path kept = partial.parent_path() / partial.stem();
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->substr(problem->find(';')), "; the movie was kept as " + kept.string());
    ASSERT_TRUE(created(scratch / "next.mp4"));
    EXPECT_TRUE(fs::is_regular_file(kept));
    EXPECT_FALSE(fs::exists(partial));
}

}  // namespace
}  // namespace corvane::host
