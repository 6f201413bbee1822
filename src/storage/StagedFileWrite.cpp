#include "storage/StagedFileWrite.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <limits>
#include <utility>

#include <signal.h>
#include <unistd.h>

namespace corvane {
namespace {

// Shared by every staged write in the process; each name tried takes one number.
std::atomic<std::uint64_t> nextNumber{0};

// A folder in which every name is taken cannot exist in practice, but a file system that keeps
// answering "exists" must not keep us looping.
constexpr int kMaxCreateAttempts = 1000;

std::string describe(std::string_view what, const std::filesystem::path& path,
                     const std::error_code& code) {
    std::string text(what);
    text += " '";
    text += path.string();
    text += "': ";
    text += code.message();
    return text;
}

StagedWriteError makeError(StagedWriteStep step, const std::error_code& code, std::string message) {
    return StagedWriteError{step, code, std::move(message)};
}

// Anything at all, a dangling link included, takes the name.
bool exists(FileSystem& fileSystem, const std::filesystem::path& path) {
    return fileSystem.status(path, Links::doNotFollow).exists();
}

std::filesystem::path folderOf(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Writes, flushes and closes; the error of the first step that fails.
std::optional<StagedWriteError> fill(WritableFile& file, const std::filesystem::path& path,
                                     std::span<const std::uint8_t> bytes) {
    if (auto code = file.write(bytes)) {
        static_cast<void>(file.close());
        return makeError(StagedWriteStep::write, code,
                         describe("Cannot write temporary file", path, code));
    }
    if (auto code = file.flush()) {
        static_cast<void>(file.close());
        return makeError(StagedWriteStep::flush, code,
                         describe("Cannot flush temporary file", path, code));
    }
    if (auto code = file.close()) {
        return makeError(StagedWriteStep::close, code,
                         describe("Cannot close temporary file", path, code));
    }
    return std::nullopt;
}

constexpr std::string_view kTemporaryPrefix = ".corvane-write-";
constexpr std::string_view kTemporarySuffix = ".tmp";

// The process id in a temporary name ".corvane-write-PID-N.tmp"; none for any other name.
std::optional<std::int64_t> writerOfTemporary(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
        return std::nullopt;
    }
    name.remove_prefix(kTemporaryPrefix.size());
    name.remove_suffix(kTemporarySuffix.size());
    std::int64_t processId = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), processId);
    if (error != std::errc() || processId <= 0 || end == name.data() + name.size() || *end != '-') {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    const auto [numberEnd, numberError] =
        std::from_chars(end + 1, name.data() + name.size(), number);
    if (numberError != std::errc() || numberEnd != name.data() + name.size()) {
        return std::nullopt;
    }
    return processId;
}

}  // namespace

bool isProcessRunning(std::int64_t processId) {
    if (processId <= 0 || processId > std::numeric_limits<pid_t>::max()) {
        return false;
    }
    // Signal 0 only asks whether the process exists; EPERM means it does, under another user.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

void removeAbandonedStagingFiles(const std::filesystem::path& folder, FileSystem& fileSystem,
                                 const ProcessRunning& processRunning) {
    const FolderListing listing = fileSystem.listFolder(folder);
    if (listing.error) {
        return;
    }
    const std::int64_t self = ::getpid();
    for (const FolderEntry& entry : listing.entries) {
        const auto writer = writerOfTemporary(entry.name);
        if (!writer || *writer == self || entry.status.kind != FileKind::regularFile ||
            processRunning(*writer)) {
            continue;
        }
        static_cast<void>(fileSystem.removeFile(folder / entry.name));
    }
}

std::filesystem::path stagedWriteTemporaryPath(const std::filesystem::path& target,
                                               std::uint64_t number) {
    return folderOf(target) / (std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
                               std::to_string(number) + std::string(kTemporarySuffix));
}

std::uint64_t nextStagedWriteNumber() {
    return nextNumber.load();
}

StagedWriteResult writeFileWithStaging(const std::filesystem::path& target,
                                       std::span<const std::uint8_t> bytes,
                                       FileSystem& fileSystem) {
    // A folder in the target's place would refuse only the rename, after the bytes were written,
    // and the message would name a temporary file the caller never heard of.
    if (fileSystem.status(target, Links::follow).kind == FileKind::folder) {
        const auto code = std::make_error_code(std::errc::is_a_directory);
        return StagedWriteResult::failure(makeError(
            StagedWriteStep::rename, code, describe("Cannot replace the folder", target, code)));
    }
    // The new content keeps the permissions of the file it replaces (a presenter who made it
    // private keeps it private); a new file, or one replacing a link, gets the umask's.
    const FileStatus replaced = fileSystem.status(target, Links::doNotFollow);
    const std::optional<std::uint32_t> permissions =
        replaced.kind == FileKind::regularFile ? std::optional(replaced.permissions) : std::nullopt;
    std::filesystem::path temporary;
    std::unique_ptr<WritableFile> file;
    for (int attempt = 1;; ++attempt) {
        temporary = stagedWriteTemporaryPath(target, nextNumber.fetch_add(1));
        auto created = fileSystem.createExclusive(temporary, permissions);
        if (created.file) {
            file = std::move(created.file);
            break;
        }
        // A taken name (a leftover of an earlier run, another write in flight) is skipped;
        // anything else, such as a missing folder, is the caller's error.
        if (!exists(fileSystem, temporary) || attempt >= kMaxCreateAttempts) {
            return StagedWriteResult::failure(
                makeError(StagedWriteStep::create, created.error,
                          describe("Cannot create temporary file", temporary, created.error)));
        }
    }

    std::optional<StagedWriteError> failure = fill(*file, temporary, bytes);
    file.reset();
    if (!failure) {
        if (auto code = fileSystem.rename(temporary, target)) {
            failure =
                makeError(StagedWriteStep::rename, code,
                          describe("Cannot move temporary file '" + temporary.string() + "' to",
                                   target, code));
        }
    }
    if (!failure) {
        removeAbandonedStagingFiles(folderOf(target), fileSystem);
        return StagedWriteResult::success();
    }
    if (exists(fileSystem, temporary)) {
        if (auto code = fileSystem.removeFile(temporary)) {
            // The deletion's error wins, but the cause of the failed write stays in the text.
            return StagedWriteResult::failure(
                makeError(StagedWriteStep::removeTemporary, code,
                          describe("Cannot delete temporary file", temporary, code) +
                              " (after: " + failure->message + ")"));
        }
    }
    return StagedWriteResult::failure(std::move(*failure));
}

StagedWriteResult writeFileWithStaging(const std::filesystem::path& target, std::string_view bytes,
                                       FileSystem& fileSystem) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return writeFileWithStaging(target, std::span<const std::uint8_t>(data, bytes.size()),
                                fileSystem);
}

}  // namespace corvane
