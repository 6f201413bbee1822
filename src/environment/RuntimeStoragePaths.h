#pragma once

#include <string>
#include <string_view>

#include "environment/LocalFirstStoragePolicy.h"
#include "environment/ProcessEnvironment.h"

namespace corvane {

// The folders and files of settings, logs, sessions, exports and recordings, worked out from
// the storage policy and the user's environment. Only computes text: creates and reads nothing.
//
// The roots:
//   application support  trimmed HOME + "/Library/Application Support"; else trimmed
//                        XDG_DATA_HOME; else the current folder
//   user documents       USERPROFILE when present (even blank), else HOME; blank or missing
//                        gives the current folder, else the trimmed value + "/Documents"
//   user recordings      HOME as it is (not trimmed) + "/Movies/Corvane Board Recordings";
//                        the relative "Corvane Board Recordings" without a non-blank HOME
// "Blank" means empty once white space is removed from both ends.
class RuntimeStoragePaths {
  public:
    static constexpr std::string_view kPlatform = "macos";
    static constexpr std::string_view kSeparator = "/";
    static constexpr std::string_view kSettingsFileName = "settings.json";
    static constexpr std::string_view kSessionsFolder = "Corvane Board/Sessions";
    static constexpr std::string_view kRecentSessionsFileName = "recent-sessions.json";
    static constexpr std::string_view kDefaultExportFileName = "corvane-board.png";
    static constexpr std::string_view kRecordingsFolderName = "Corvane Board Recordings";

    explicit RuntimeStoragePaths(ProcessEnvironment environment);

    std::string rootFolder(LocalStorageRoot root) const;
    std::string applicationSupportRoot() const;
    std::string userDocumentsRoot() const;

    // The kind's folder: its root, "/", and the policy's relative folder. Serves settings, the
    // diagnostics log and exports; recordings are asked for through defaultRecordingDirectory.
    std::string localStorageDirectory(LocalDataKind kind) const;

    std::string settingsFile() const;
    // Built from the documents root directly; the same folder as the policy's session target.
    std::string boardSessionDirectory() const;
    std::string recentSessionIndexFile() const;
    std::string defaultBoardExportPath() const;
    // Where an export path typed by the presenter is written, trimmed: a leading "~" (alone or
    // before "/") stands for the trimmed HOME, and any other relative path lies in the exports
    // folder rather than in whatever folder the program happened to start in. Absolute paths are
    // kept, and so are blank ones (the export refuses them).
    std::string exportTargetPath(std::string_view typed) const;
    std::string defaultRecordingDirectory() const;

    const ProcessEnvironment& environment() const { return environment_; }

  private:
    ProcessEnvironment environment_;
};

}  // namespace corvane
