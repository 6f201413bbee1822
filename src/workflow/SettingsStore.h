#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "settings/BoardSettings.h"
#include "toolkit/async/Future.h"

namespace corvane {

enum class SettingsLoadStatus { loaded, defaultsUsed, failure };
enum class SettingsSaveStatus { saved, failure };
enum class SettingsFailureCode { invalidJson, readFailed, writeFailed };

// "loaded", "defaultsUsed", "failure"; "invalidJson", "readFailed", "writeFailed" (the code
// travels in diagnostic events by this name).
std::string_view settingsLoadStatusName(SettingsLoadStatus status);
std::string_view settingsFailureCodeName(SettingsFailureCode code);

struct SettingsFailure {
    SettingsFailureCode code;
    std::string message;

    friend bool operator==(const SettingsFailure&, const SettingsFailure&) = default;
};

// The settings loaded, or the default settings value with the reason there are none: a caller
// that ignores the status still has a usable value.
struct SettingsLoadResult {
    SettingsLoadStatus status;
    BoardSettings settings;
    std::optional<SettingsFailure> failure;  // only with SettingsLoadStatus::failure
};

struct SettingsSaveResult {
    SettingsSaveStatus status;
    std::optional<SettingsFailure> failure;  // only with SettingsSaveStatus::failure
};

// Where the one settings value is kept. Both operations answer with result values and never
// fail their future; the caller keeps overlapping calls apart.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual toolkit::Future<SettingsLoadResult> load() = 0;
    virtual toolkit::Future<SettingsSaveResult> save(const BoardSettings& settings) = 0;
};

}  // namespace corvane
