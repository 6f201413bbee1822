#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "storage/FileSystem.h"

namespace corvane::testing {

// The file system of the tests: in memory, with a call log and injectable failures. Folders
// must exist before files go into them, as on a real disk; "/" always exists. Paths are kept as
// the code under test spells them (use absolute ones). Not for use from two threads at once.
class FakeFileSystem final : public FileSystem {
  public:
    std::map<std::string, std::string> files;  // path → content
    std::set<std::string> folders{"/"};
    std::map<std::string, Instant> modified;  // path → modification time (else the epoch)
    // One entry per call: "<operation> <path>" (the renames log their source).
    std::vector<std::string> calls;

    // Every later call of `operation` ("status", "listFolder", "readRegularFile",
    // "createExclusive", "write", "flush", "close", "append", "rename", "renameWithoutReplacing",
    // "removeFile", "createFolders", "removeEmptyFolder", "createUniqueFolder") on `path` fails
    // with `code`; an empty path fails it on every path. A rename fails when either of its paths
    // is `path`; the calls on a created file go by the file's path.
    void failWhen(const std::string& operation, const std::string& path,
                  std::errc code = std::errc::io_error);
    void clearFailures() { failures_.clear(); }
    // Every file and folder strictly inside `folder`.
    std::set<std::string> pathsUnder(const std::string& folder) const;

    FileStatus status(const std::filesystem::path& path, Links links) override;
    FolderListing listFolder(const std::filesystem::path& folder) override;
    RegularFileRead readRegularFile(const std::filesystem::path& path,
                                    std::size_t maxBytes) override;
    CreatedFile createExclusive(const std::filesystem::path& path,
                                std::optional<std::uint32_t> permissions) override;
    std::error_code append(const std::filesystem::path& path, std::string_view text) override;
    std::error_code rename(const std::filesystem::path& from,
                           const std::filesystem::path& to) override;
    std::error_code renameWithoutReplacing(const std::filesystem::path& from,
                                           const std::filesystem::path& to) override;
    std::error_code removeFile(const std::filesystem::path& path) override;
    std::error_code createFolders(const std::filesystem::path& path) override;
    std::error_code removeEmptyFolder(const std::filesystem::path& path) override;
    CreatedFolder createUniqueFolder(const std::filesystem::path& parent,
                                     std::string_view prefix) override;

  private:
    class File;

    std::error_code injected(const std::string& operation, const std::string& path,
                             const std::string& otherPath = {});
    bool parentExists(const std::string& path) const;
    FileStatus statusOf(const std::string& path) const;

    std::map<std::pair<std::string, std::string>, std::errc> failures_;
    int nextUnique_ = 1;
};

}  // namespace corvane::testing
