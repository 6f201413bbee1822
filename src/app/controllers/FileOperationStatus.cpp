/*
 * Joins prefix and message with nothing between them, so the prefix must bring its own separator:
 * "Save failed: " with an empty message gives "Save failed: unknown error".
 */
#include "app/controllers/FileOperationStatus.h"

namespace corvane {

std::string FileOperationStatus::failed(std::string_view prefix, std::string_view message) {
    std::string text(prefix);
    text += message.empty() ? std::string_view("unknown error") : message;
    return text;
}

}  // namespace corvane
