#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace corvane {

// The status texts of the page's file operations (session save and load, PNG export).
class FileOperationStatus {
  public:
    FileOperationStatus() = delete;

    // `prefix` ("Save failed: ", ...) and the message, or "unknown error" for an empty one.
    static std::string failed(std::string_view prefix, std::string_view message);
    // The text of a raised error; empty when it carries none.
    static std::string messageOf(const std::exception_ptr& error);
};

}  // namespace corvane
