#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "storage/FileSystem.h"

namespace corvane {

enum class LogRotationStatus {
    notNeeded,
    rotated,
    // The files moved, but the oldest one or its temporary folder could not be deleted; a
    // "diagnostic-rotation-" folder is left behind. The active path is free all the same.
    rotatedWithLeftover,
    // Nothing changed: the moves made were undone (as far as the file system allowed).
    failed,
};

struct LogRotationResult {
    LogRotationStatus status;
    std::optional<FileOperationError> error;
};

// Size rotation of the active log file: once it has reached `maxBytes`, path.N-1 .. path.1 move
// up by one, the active file becomes path.1 and the former path.N is deleted. The oldest file is
// first moved aside into a temporary folder so that a failed rotation can put it back.
class LogFileRotation {
  public:
    static constexpr const char* kTemporaryFolderPrefix = "diagnostic-rotation-";
    static constexpr const char* kOldestName = "oldest";

    LogFileRotation(std::string path, std::uint64_t maxBytes, int maxFiles);

    LogRotationResult rotateIfNeeded(FileSystem& files) const;

  private:
    std::string numbered(int n) const;

    std::string path_;
    std::uint64_t maxBytes_;
    int maxFiles_;
};

}  // namespace corvane
