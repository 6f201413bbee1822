#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "storage/RegularFileRead.h"
#include "time/Instant.h"

namespace corvane {

// What failed, where and why; the text form names all three, the path with U+FFFD for bytes that
// are not UTF-8.
struct FileOperationError {
    std::string operation;
    std::string path;
    std::error_code code;

    std::string message() const;
};

enum class FileKind : std::uint8_t { missing, regularFile, folder, link, other };

// Whether a link at the end of a path is followed when the path is examined.
enum class Links : std::uint8_t { follow, doNotFollow };

struct FileStatus {
    std::error_code error;  // set when the path could not be examined (never for a missing one)
    FileKind kind = FileKind::missing;
    std::uint64_t size = 0;  // bytes, for a regular file
    Instant modified{};
    std::uint32_t permissions = 0;  // read, write and run bits of owner, group and others (0777)

    bool exists() const { return kind != FileKind::missing; }
};

// One entry of a folder, examined without following a link.
struct FolderEntry {
    std::string name;
    FileStatus status;  // `status.error` when this entry could not be examined
};

struct FolderListing {
    std::error_code error;  // the folder could not be listed (missing: no_such_file_or_directory)
    std::vector<FolderEntry> entries;  // in no particular order; "." and ".." left out
};

// A file opened by `FileSystem::createExclusive`. Closes itself when destroyed if the owner did
// not close it.
class WritableFile {
  public:
    virtual ~WritableFile() = default;

    // Writes every byte (partial writes and interruptions are retried).
    virtual std::error_code write(std::span<const std::uint8_t> bytes) = 0;
    // Pushes the written bytes to the storage device.
    virtual std::error_code flush() = 0;
    virtual std::error_code close() = 0;
};

struct CreatedFile {
    std::unique_ptr<WritableFile> file;  // present on success
    std::error_code error;
};

struct CreatedFolder {
    std::error_code error;
    std::filesystem::path path;
};

// The file system as the application uses it, behind one interface so that tests can make any
// single call fail (the tests run as root, where permissions do not). Paths are used as given;
// nothing here resolves them against anything. Implementations hold no state that calls share,
// so any thread may call.
class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // What is at `path`. A missing path (or missing folder on the way) is no error.
    virtual FileStatus status(const std::filesystem::path& path, Links links) = 0;
    // The entries directly in `folder`, never following a link out of it.
    virtual FolderListing listFolder(const std::filesystem::path& folder) = 0;
    // The whole of a regular file (following links, as a path the user picked may be one).
    // Anything else at the path fails at once instead of blocking on it (a pipe, a device) or
    // reading without end; so does a file larger than `maxBytes`, and a path holding a NUL.
    virtual RegularFileRead readRegularFile(const std::filesystem::path& path,
                                            std::size_t maxBytes) = 0;
    // Creates an empty file for writing; fails when anything (file, folder, link, even a
    // dangling one) already exists at `path`. The file gets exactly `permissions` (the umask
    // does not apply) when they are given, else what the umask leaves of read and write for
    // all. Where the file system refuses the bits asked for, the file keeps those it was made
    // with: its owner's alone.
    virtual CreatedFile createExclusive(const std::filesystem::path& path,
                                        std::optional<std::uint32_t> permissions) = 0;
    // Appends to the regular file at `path`, creating it when missing. A link there is not
    // followed (too_many_symbolic_link_levels) and anything else that is not a regular file is
    // refused (a pipe without a reader would block the caller). On failure the file keeps its
    // former length.
    virtual std::error_code append(const std::filesystem::path& path, std::string_view text) = 0;
    // Moves `from` to `to` in one step, replacing a file at `to`.
    virtual std::error_code rename(const std::filesystem::path& from,
                                   const std::filesystem::path& to) = 0;
    // Moves `from` to `to` only when nothing is at `to` (else file_exists), so that whatever is
    // already there is never lost, even to a file created at the same moment.
    virtual std::error_code renameWithoutReplacing(const std::filesystem::path& from,
                                                   const std::filesystem::path& to) = 0;
    virtual std::error_code removeFile(const std::filesystem::path& path) = 0;
    // Creates the folder with every missing ancestor; an existing folder is fine.
    virtual std::error_code createFolders(const std::filesystem::path& path) = 0;
    // Not recursive: fails unless the folder is empty.
    virtual std::error_code removeEmptyFolder(const std::filesystem::path& path) = 0;
    // A new folder inside `parent` whose name is `prefix` followed by a unique suffix.
    virtual CreatedFolder createUniqueFolder(const std::filesystem::path& parent,
                                             std::string_view prefix) = 0;
};

}  // namespace corvane
