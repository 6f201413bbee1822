/*
 * Turns status and failure code values into fixed names; the views point at string literals, so
 * they stay valid for the whole run.
 */
#include "workflow/SettingsStore.h"

namespace corvane {

std::string_view settingsLoadStatusName(SettingsLoadStatus status) {
    switch (status) {
        case SettingsLoadStatus::loaded:
            return "loaded";
        case SettingsLoadStatus::defaultsUsed:
            return "defaultsUsed";
        case SettingsLoadStatus::failure:
            return "failure";
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new enumerator has no name.
    return {};
}

std::string_view settingsFailureCodeName(SettingsFailureCode code) {
    switch (code) {
        case SettingsFailureCode::invalidJson:
            return "invalidJson";
        case SettingsFailureCode::readFailed:
            return "readFailed";
        case SettingsFailureCode::writeFailed:
            return "writeFailed";
    }
    return {};
}

}  // namespace corvane
