#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace corvane {

// What failed, where and why; the text form names all three.
struct FileOperationError {
    std::string operation;
    std::string path;
    std::error_code code;

    std::string message() const;
};

struct PathProbe {
    std::error_code error;  // set when the path could not be examined (not when it is missing)
    bool exists = false;
    std::uint64_t size = 0;  // bytes, for a regular file
};

struct CreatedDirectory {
    std::error_code error;
    std::string path;
};

// The file-system calls of the log file sink, behind an interface so that tests can make any
// one of them fail (permissions cannot, when the tests run as root).
class LogFileOperations {
  public:
    virtual ~LogFileOperations() = default;

    virtual PathProbe probe(const std::string& path) = 0;
    // Creates the folder with every missing ancestor; an existing folder is fine.
    virtual std::error_code createDirectories(const std::string& path) = 0;
    // Appends, creating the file when missing. On failure the file keeps its former length.
    virtual std::error_code append(const std::string& path, std::string_view text) = 0;
    virtual std::error_code rename(const std::string& from, const std::string& to) = 0;
    virtual std::error_code removeFile(const std::string& path) = 0;
    // Not recursive: fails unless the folder is empty.
    virtual std::error_code removeEmptyDirectory(const std::string& path) = 0;
    // A new folder inside `parent` whose name is `prefix` followed by a unique suffix.
    virtual CreatedDirectory createUniqueDirectory(const std::string& parent,
                                                   std::string_view prefix) = 0;
};

}  // namespace corvane
