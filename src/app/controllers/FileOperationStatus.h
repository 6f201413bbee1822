#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The status texts of the page's file operations (session save and load, PNG export).
class FileOperationStatus {
  public:
    FileOperationStatus() = delete;

    // `prefix` ("Save failed: ", ...) and the message, or "unknown error" for an empty one.
    static std::string failed(std::string_view prefix, std::string_view message);
};

}  // namespace corvane
