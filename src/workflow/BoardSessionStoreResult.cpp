/*
 * Turns load statuses and store failure codes into fixed texts by a plain switch, and the returned
 * views stay valid because they point at string literals.
 */
#include "workflow/BoardSessionStoreResult.h"

namespace corvane {

std::string_view boardSessionLoadStatusName(BoardSessionLoadStatus status) {
    switch (status) {
        case BoardSessionLoadStatus::loaded:
            return "loaded";
        case BoardSessionLoadStatus::migrated:
            return "migrated";
        // Leaving the switch also covers a value outside the enumerators, so the function returns
        // a name on every path.
        case BoardSessionLoadStatus::failure:
            break;
    }
    return "failure";
}

std::string_view boardSessionStoreFailureCodeName(BoardSessionStoreFailureCode code) {
    switch (code) {
        case BoardSessionStoreFailureCode::fileMissing:
            return "fileMissing";
        case BoardSessionStoreFailureCode::invalidJson:
            return "invalidJson";
        case BoardSessionStoreFailureCode::readFailed:
            return "readFailed";
        case BoardSessionStoreFailureCode::decodeFailed:
            return "decodeFailed";
        // Shares the final return with values that match no case, which therefore read
        // "writeFailed".
        case BoardSessionStoreFailureCode::writeFailed:
            break;
    }
    return "writeFailed";
}

}  // namespace corvane
