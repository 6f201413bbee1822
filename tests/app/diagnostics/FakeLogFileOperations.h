#pragma once

#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "app/diagnostics/LogFileOperations.h"

namespace corvane::testing {

// An in-memory file system with a call log and injectable failures. Folders must exist before
// files go into them, as on a real disk; "/" always exists.
class FakeLogFileOperations final : public LogFileOperations {
  public:
    std::map<std::string, std::string> files;
    std::set<std::string> folders{"/"};
    // One entry per call: "<operation> <path>" ("rename" logs its source).
    std::vector<std::string> calls;

    // Every later call of `operation` ("append", "rename", ...) on `path` fails with `code`.
    void failWhen(const std::string& operation, const std::string& path,
                  std::errc code = std::errc::io_error);
    void clearFailures() { failures_.clear(); }
    std::set<std::string> pathsUnder(const std::string& folder) const;

    PathProbe probe(const std::string& path) override;
    std::error_code createDirectories(const std::string& path) override;
    std::error_code append(const std::string& path, std::string_view text) override;
    std::error_code rename(const std::string& from, const std::string& to) override;
    std::error_code removeFile(const std::string& path) override;
    std::error_code removeEmptyDirectory(const std::string& path) override;
    CreatedDirectory createUniqueDirectory(const std::string& parent,
                                           std::string_view prefix) override;

  private:
    std::error_code injected(const std::string& operation, const std::string& path);
    bool parentExists(const std::string& path) const;

    std::map<std::pair<std::string, std::string>, std::errc> failures_;
    int nextUnique_ = 1;
};

}  // namespace corvane::testing
