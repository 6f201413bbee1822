#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace corvane {

// A logger refused an event it must never store. Carries the offending argument's name and the
// event's property keys (never their values, which may be the very payload being refused).
class DiagnosticArgumentError : public std::invalid_argument {
  public:
    DiagnosticArgumentError(std::string name, std::string message,
                            std::vector<std::string> invalidValue);

    const std::string& name() const { return name_; }
    const std::string& message() const { return message_; }
    const std::vector<std::string>& invalidValue() const { return invalidValue_; }

  private:
    std::string name_;
    std::string message_;
    std::vector<std::string> invalidValue_;
};

// An event that cannot be written as a JSON line (a real that is not finite, text that is not
// UTF-8). Raised before anything is buffered.
class DiagnosticEncodingError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace corvane
