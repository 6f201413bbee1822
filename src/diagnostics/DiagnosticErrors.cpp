/*
 * Builds the text of a refused-argument error from the argument's name, the reason and the
 * property keys, while keeping the three parts for separate reading.
 */
#include "diagnostics/DiagnosticErrors.h"

#include <utility>

namespace corvane {
namespace {

// Keys "a" and "b" end the text with "Property keys: [a, b]"; no keys give "[]".
std::string describe(const std::string& name, const std::string& message,
                     const std::vector<std::string>& keys) {
    std::string text = "Invalid argument (" + name + "): " + message + " Property keys: [";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text += (i == 0 ? "" : ", ") + keys[i];
    }
    return text + "]";
}

}  // namespace

// The base class is initialised first, so describe reads the arguments before they are moved into
// the members.
DiagnosticArgumentError::DiagnosticArgumentError(std::string name, std::string message,
                                                 std::vector<std::string> invalidValue)
    : std::invalid_argument(describe(name, message, invalidValue)),
      name_(std::move(name)),
      message_(std::move(message)),
      invalidValue_(std::move(invalidValue)) {}

}  // namespace corvane
