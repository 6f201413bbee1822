#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

#include "board/BoardSession.h"
#include "storage/PosixFileSystem.h"
#include "time/Clock.h"
#include "workflow/BoardSessionStoreResult.h"
#include "workflow/RecentSessionIndex.h"

namespace corvane {

// Board sessions as files in one folder: every save writes a new file named after the title and
// the save time and records it in "recent-sessions.json" (the 20 newest saves); the recent list
// merges that index with every session file actually in the folder. No operation throws: every
// outcome is a result value. Files are written through the staged write, so a reader sees the
// old or the new content, never a part. Operations are synchronous; the caller runs one save at
// a time, so the index's read-modify-write never overlaps another.
class FileBoardSessionStore {
  public:
    static constexpr std::string_view kRecentIndexFileName = "recent-sessions.json";
    // Far beyond any board a presenter draws, small enough to refuse a runaway file.
    static constexpr std::size_t kMaxSessionFileBytes = std::size_t{1} << 30;
    static constexpr std::size_t kMaxIndexFileBytes = std::size_t{16} << 20;

    // `directory` is the sessions folder and `recentIndexFile` the index (normally
    // directory / kRecentIndexFileName); both are given by the caller, never taken from the
    // environment here. Every file operation goes through `fileSystem`.
    FileBoardSessionStore(std::filesystem::path directory, std::filesystem::path recentIndexFile,
                          Clock clock, FileSystem& fileSystem = PosixFileSystem::instance());

    const std::filesystem::path& directory() const { return directory_; }
    const std::filesystem::path& recentIndexFile() const { return recentIndexFile_; }

    // Writes the session to "<sanitised title>-<UTC stamp>.corvane-board.json" in the folder
    // (creating it and its missing ancestors), replacing a file of that name (the same title in
    // the same second), then records it in the index. A session holding a number that is not
    // finite is refused rather than written as null, which would make the file unreadable.
    BoardSessionSaveResult save(const BoardSession& session, std::string_view title) const;

    // Reads and decodes a session file given by path.
    BoardSessionLoadResult load(const std::filesystem::path& file) const;

    // Every session file directly in the folder, with title, id and save time from the index
    // where it knows the file, else from the file name and its modification time; newest first
    // and not limited to 20. Only regular files count: links and other entries are never
    // followed out of the folder.
    RecentSessionsResult recentSessions() const;

    // The index as stored; a missing, unreadable or corrupt index reads as empty.
    RecentSessionIndex readRecentIndex() const;

  private:
    std::optional<BoardSessionStoreFailure> writeSessionFile(
        const BoardSession& session, const std::filesystem::path& file) const;
    std::optional<BoardSessionStoreFailure> recordInIndex(RecentSessionEntry entry) const;

    std::filesystem::path directory_;
    std::filesystem::path recentIndexFile_;
    Clock clock_;
    FileSystem* fileSystem_;
};

}  // namespace corvane
