#pragma once

#include "storage/FileSystem.h"

namespace corvane {

// The real file system, through POSIX calls.
class PosixFileSystem final : public FileSystem {
  public:
    // Spare room left past the bytes of a file read, so that a parser reading in wide blocks can
    // work on them in place instead of copying a file that may be large.
    static constexpr std::size_t kReadPadding = 64;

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

    // One shared instance; it holds no state.
    static PosixFileSystem& instance();
};

}  // namespace corvane
