/*
 * Carries an export's outcome as either a path or a failure. The two factories each fill one
 * optional and leave the other empty, and succeeded looks at failure_ alone.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "export/BoardExportFailure.h"

namespace corvane {

// The answer of an export: the written file's path on success, else the failure.
class BoardExportResult {
  public:
    static BoardExportResult success(std::string path) {
        return BoardExportResult(std::nullopt, std::move(path));
    }
    static BoardExportResult failed(BoardExportFailure failure) {
        return BoardExportResult(std::move(failure), std::nullopt);
    }

    bool succeeded() const { return !failure_.has_value(); }
    const std::optional<BoardExportFailure>& failure() const { return failure_; }
    const std::optional<std::string>& path() const { return path_; }

  private:
    // Private, so that a caller cannot build a result with both values or with neither; succeeded
    // depends on that.
    BoardExportResult(std::optional<BoardExportFailure> failure, std::optional<std::string> path)
        : failure_(std::move(failure)), path_(std::move(path)) {}

    std::optional<BoardExportFailure> failure_;
    std::optional<std::string> path_;
};

}  // namespace corvane
