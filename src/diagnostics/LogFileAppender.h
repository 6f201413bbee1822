#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics/LogFileRotation.h"
#include "storage/FileSystem.h"

namespace corvane {

// Nothing on success, else what made the batch fail.
using LogWriteResult = std::optional<FileOperationError>;

// One batch write of the log file: rotate when the file has reached its limit, make sure its
// folder exists, append. Blocking; the sink runs it on its file worker.
class LogFileAppender {
  public:
    LogFileAppender(std::string path, std::uint64_t maxBytes, int maxFiles,
                    std::shared_ptr<FileSystem> files);

    // A failed rotation or append loses this batch only; the next one tries again.
    LogWriteResult appendBatch(std::string_view text) const;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
    LogFileRotation rotation_;
    std::shared_ptr<FileSystem> files_;
};

}  // namespace corvane
