#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "export/BoardExportFailure.h"

namespace corvane {

class BoardSession;

enum class BoardExportFormat : std::uint8_t { png };

// The image shows the items over the board background of the session's background mode.
enum class BoardExportOverlayPolicy : std::uint8_t { annotationWithBoardBackground };

// The answer of `BoardExportConfig::validate`: valid when it has no failure.
class BoardExportValidationResult {
  public:
    static BoardExportValidationResult valid() { return BoardExportValidationResult(std::nullopt); }
    static BoardExportValidationResult invalid(BoardExportFailure failure) {
        return BoardExportValidationResult(std::move(failure));
    }

    bool isValid() const { return !failure_.has_value(); }
    const std::optional<BoardExportFailure>& failure() const { return failure_; }

  private:
    explicit BoardExportValidationResult(std::optional<BoardExportFailure> failure)
        : failure_(std::move(failure)) {}

    std::optional<BoardExportFailure> failure_;
};

// What to export: the image file to write and its size. The image is width x pixelRatio by
// height x pixelRatio device pixels, each rounded to the nearest whole number. Immutable.
class BoardExportConfig {
  public:
    BoardExportConfig(std::string targetPath, BoardExportFormat format, double width, double height,
                      double pixelRatio, BoardExportOverlayPolicy overlayPolicy)
        : targetPath_(std::move(targetPath)),
          format_(format),
          width_(width),
          height_(height),
          pixelRatio_(pixelRatio),
          overlayPolicy_(overlayPolicy) {}

    const std::string& targetPath() const { return targetPath_; }
    BoardExportFormat format() const { return format_; }
    // Logical pixels.
    double width() const { return width_; }
    double height() const { return height_; }
    // Device pixels per logical pixel.
    double pixelRatio() const { return pixelRatio_; }
    BoardExportOverlayPolicy overlayPolicy() const { return overlayPolicy_; }
    // The same export to another file.
    BoardExportConfig withTargetPath(std::string targetPath) const {
        BoardExportConfig moved = *this;
        moved.targetPath_ = std::move(targetPath);
        return moved;
    }

    // The first of these that fails, in this order: a target path that is empty after trimming
    // white space; a width, then a height, that is not a finite number above zero; a pixel ratio
    // that is not; a session without items. Pure.
    BoardExportValidationResult validate(const BoardSession& session) const;

  private:
    std::string targetPath_;
    BoardExportFormat format_;
    double width_;
    double height_;
    double pixelRatio_;
    BoardExportOverlayPolicy overlayPolicy_;
};

}  // namespace corvane
