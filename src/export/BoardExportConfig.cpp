/*
 * Decides whether an export request can be used and gives failure codes their text names. validate
 * stops at its first failing check, so a request with several problems reports one at a time. It
 * looks at stored values and the session's items only and does not touch the file system.
 */
#include "export/BoardExportConfig.h"

#include <cmath>

#include "board/BoardSession.h"
#include "toolkit/text/WhiteSpace.h"

namespace corvane {

namespace {

// Infinity passes the comparison, so isfinite has to refuse it; NaN fails both tests.
bool isPositiveFinite(double value) {
    return std::isfinite(value) && value > 0.0;
}

}  // namespace

std::string_view boardExportFailureCodeName(BoardExportFailureCode code) {
    switch (code) {
        case BoardExportFailureCode::missingTargetPath:
            return "missingTargetPath";
        case BoardExportFailureCode::invalidSize:
            return "invalidSize";
        case BoardExportFailureCode::invalidPixelRatio:
            return "invalidPixelRatio";
        case BoardExportFailureCode::emptyBoard:
            return "emptyBoard";
        case BoardExportFailureCode::writeFailed:
            // Shares the return after the switch, which also gives a name to a value that matches
            // no case.
            break;
    }
    return "writeFailed";
}

BoardExportValidationResult BoardExportConfig::validate(const BoardSession& session) const {
    if (toolkit::trimWhiteSpace(targetPath_).empty()) {
        return BoardExportValidationResult::invalid(BoardExportFailure(
            BoardExportFailureCode::missingTargetPath, "Export target path is required."));
    }
    // Both sides share one code and message: 800 by 0 and 0 by 600 are reported alike.
    if (!isPositiveFinite(width_) || !isPositiveFinite(height_)) {
        return BoardExportValidationResult::invalid(
            BoardExportFailure(BoardExportFailureCode::invalidSize,
                               "Export size must be finite and greater than zero."));
    }
    if (!isPositiveFinite(pixelRatio_)) {
        return BoardExportValidationResult::invalid(
            BoardExportFailure(BoardExportFailureCode::invalidPixelRatio,
                               "Export pixel ratio must be finite and greater than zero."));
    }
    if (session.items().empty()) {
        return BoardExportValidationResult::invalid(BoardExportFailure(
            BoardExportFailureCode::emptyBoard, "Board has no exportable annotations."));
    }
    return BoardExportValidationResult::valid();
}

}  // namespace corvane
