#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace corvane {

enum class BoardExportFailureCode : std::uint8_t {
    missingTargetPath,
    invalidSize,
    invalidPixelRatio,
    emptyBoard,
    writeFailed,
};

// "missingTargetPath", "invalidSize", "invalidPixelRatio", "emptyBoard" or "writeFailed".
std::string_view boardExportFailureCodeName(BoardExportFailureCode code);

// Why an export was refused or failed; the message is shown after "Export failed: ".
class BoardExportFailure {
  public:
    BoardExportFailure(BoardExportFailureCode code, std::string message)
        : code_(code), message_(std::move(message)) {}

    BoardExportFailureCode code() const { return code_; }
    const std::string& message() const { return message_; }

  private:
    BoardExportFailureCode code_;
    std::string message_;
};

}  // namespace corvane
