/*
 * Declares the log file operations that act on the real disk; the class has no data members, so
 * nothing carries over from one call to the next.
 */
#pragma once

#include "app/diagnostics/LogFileOperations.h"

namespace corvane {

// The real file system, through POSIX calls.
class PosixLogFileOperations final : public LogFileOperations {
  public:
    // Follows symbolic links, so a link whose target is gone counts as missing.
    PathProbe probe(const std::string& path) override;
    std::error_code createDirectories(const std::string& path) override;
    std::error_code append(const std::string& path, std::string_view text) override;
    std::error_code rename(const std::string& from, const std::string& to) override;
    std::error_code removeFile(const std::string& path) override;
    std::error_code removeEmptyDirectory(const std::string& path) override;
    CreatedDirectory createUniqueDirectory(const std::string& parent,
                                           std::string_view prefix) override;
};

}  // namespace corvane
