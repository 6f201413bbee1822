#pragma once

#include <stdexcept>
#include <string>

namespace corvane {

// The errors of the pen-dynamics library binding. `what()` is the text form that fallback events
// and the degraded availability carry.

// A refusal of the library or its engine: "KilnInkException: " + message.
class KilnInkException : public std::runtime_error {
  public:
    explicit KilnInkException(const std::string& message)
        : std::runtime_error("KilnInkException: " + message), message_(message) {}

    const std::string& message() const { return message_; }

  private:
    std::string message_;
};

// The library could not be opened: "<type name>: " + path + " (" + error + ")".
class KilnInkDynamicLibraryException : public std::runtime_error {
  public:
    const std::string& path() const { return path_; }
    // The loader's error text.
    const std::string& error() const { return error_; }

  protected:
    KilnInkDynamicLibraryException(const char* typeName, const std::string& path,
                                   const std::string& error)
        : std::runtime_error(std::string(typeName) + ": " + path + " (" + error + ")"),
          path_(path),
          error_(error) {}

  private:
    std::string path_;
    std::string error_;
};

// Not found through the loader's search path (the bare file name did not load).
class KilnInkDynamicLibraryMissingException : public KilnInkDynamicLibraryException {
  public:
    KilnInkDynamicLibraryMissingException(const std::string& path, const std::string& error)
        : KilnInkDynamicLibraryException("KilnInkDynamicLibraryMissingException", path, error) {}
};

// A library file found beside the application failed to load.
class KilnInkDynamicLibraryLoadException : public KilnInkDynamicLibraryException {
  public:
    KilnInkDynamicLibraryLoadException(const std::string& path, const std::string& error)
        : KilnInkDynamicLibraryException("KilnInkDynamicLibraryLoadException", path, error) {}
};

}  // namespace corvane
