#pragma once

#include <array>
#include <filesystem>
#include <string_view>

namespace corvane {

// The kinds of data the application keeps on the local machine.
enum class LocalDataKind { settings, diagnosticsLog, boardSession, boardExport, recording };

// The user folders that the runtime resolves from the environment.
enum class LocalStorageRoot { applicationSupport, userDocuments, userRecordings };

// Where one kind of data lives: a folder under a root, and whether it is meant for the user's eyes.
struct LocalStorageTarget {
    LocalDataKind kind;
    LocalStorageRoot root;
    std::string_view relativePath;  // folders separated by "/"
    bool userVisible;

    // The target's folder under the resolved folder of its root.
    std::filesystem::path folderUnder(const std::filesystem::path& rootFolder) const {
        return rootFolder / std::filesystem::path(relativePath).make_preferred();
    }

    friend bool operator==(const LocalStorageTarget&, const LocalStorageTarget&) = default;
};

// The one table of local storage locations, built into the application.
class LocalFirstStoragePolicy {
  public:
    static constexpr int kVersion = 1;

    // One row per kind, in the order of LocalDataKind.
    static constexpr std::array<LocalStorageTarget, 5> kTargets = {{
        {LocalDataKind::settings, LocalStorageRoot::applicationSupport, "Corvane Board/settings",
         false},
        {LocalDataKind::diagnosticsLog, LocalStorageRoot::applicationSupport, "Corvane Board/logs",
         false},
        {LocalDataKind::boardSession, LocalStorageRoot::userDocuments, "Corvane Board/Sessions",
         true},
        {LocalDataKind::boardExport, LocalStorageRoot::userDocuments, "Corvane Board/Exports",
         true},
        {LocalDataKind::recording, LocalStorageRoot::userRecordings, "Corvane Board Recordings",
         true},
    }};

    static constexpr int version() { return kVersion; }
    static constexpr const std::array<LocalStorageTarget, 5>& targets() { return kTargets; }

    // The row of `kind`; every kind has exactly one.
    static constexpr const LocalStorageTarget& targetFor(LocalDataKind kind) {
        for (const auto& target : kTargets) {
            if (target.kind == kind) {
                return target;
            }
        }
        return kTargets.front();  // unreachable: the table covers every kind
    }
};

}  // namespace corvane
