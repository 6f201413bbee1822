#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "storage/PosixFileSystem.h"

namespace corvane {

// The step of a staged write that failed.
enum class StagedWriteStep {
    create,           // creating the temporary file
    write,            // writing the bytes into it
    flush,            // pushing them to storage
    close,            // closing it
    rename,           // moving it over the target
    removeTemporary,  // deleting it after one of the steps above failed
};

struct StagedWriteError {
    StagedWriteStep step;
    std::error_code code;  // the platform's error, untranslated
    std::string message;   // one line naming the step, the path and the platform's error text
};

// Success, or the error of the step that failed.
class StagedWriteResult {
  public:
    static StagedWriteResult success() { return StagedWriteResult(std::nullopt); }
    static StagedWriteResult failure(StagedWriteError error) {
        return StagedWriteResult(std::move(error));
    }

    bool succeeded() const { return !error_.has_value(); }
    const std::optional<StagedWriteError>& error() const { return error_; }

  private:
    explicit StagedWriteResult(std::optional<StagedWriteError> error) : error_(std::move(error)) {}

    std::optional<StagedWriteError> error_;
};

// Replaces the whole content of `target` so that a reader (or the next start) sees the complete
// old or the complete new content, never a partial file: the bytes go to a hidden temporary
// file beside the target (".corvane-write-PID-N.tmp", created exclusively; a name already taken
// is skipped), are flushed to storage, and the file is then renamed over the target. The new
// file keeps the permission bits of the regular file it replaces; a new one gets the umask's.
// On a failure after the temporary file was made it is deleted and the target is left as it
// was; a folder in the target's place is refused before anything is made. The target's folder
// must exist: nothing here creates folders.
[[nodiscard]] StagedWriteResult writeFileWithStaging(
    const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
    FileSystem& fileSystem = PosixFileSystem::instance());
[[nodiscard]] StagedWriteResult writeFileWithStaging(
    const std::filesystem::path& target, std::string_view bytes,
    FileSystem& fileSystem = PosixFileSystem::instance());

// Whether the process with this id is still running (and may still rename its temporary file).
using ProcessRunning = std::function<bool(std::int64_t processId)>;
bool isProcessRunning(std::int64_t processId);

// Deletes the temporary files in `folder` that writes of processes no longer running left behind
// (a process killed between creating its file and renaming it), so that they do not pile up over
// many crashes. Files of running processes, this one included, and anything that is not a
// regular file are left alone. Best effort: a failure only leaves the file for the next sweep.
// Every successful staged write sweeps its folder.
void removeAbandonedStagingFiles(const std::filesystem::path& folder,
                                 FileSystem& fileSystem = PosixFileSystem::instance(),
                                 const ProcessRunning& processRunning = isProcessRunning);

// The temporary name a staged write to `target` tries for sequence number `number`.
std::filesystem::path stagedWriteTemporaryPath(const std::filesystem::path& target,
                                               std::uint64_t number);
// The sequence number the next temporary name will take. Names never repeat within a process;
// the process id in the name keeps processes apart.
std::uint64_t nextStagedWriteNumber();

}  // namespace corvane
