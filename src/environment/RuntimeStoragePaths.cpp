/*
 * Works out storage paths as plain text from one captured ProcessEnvironment. The root methods
 * pick a base folder and fall back when a variable is blank, localStorageDirectory adds the
 * policy's relative path to such a root, and the file methods add a name to the resulting folder.
 * Nothing is cached: each call starts again from environment_, which no method here changes, so
 * calls may come in any order.
 */
#include "environment/RuntimeStoragePaths.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

#include "toolkit/text/WhiteSpace.h"

namespace corvane {

namespace {

// The folder `name` inside `folder`, without doubling a separator the folder already ends with.
std::string join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // An empty folder gets the separator too: "" and "a" give "/a", while "/x" and "/x/" both give
    // "/x/a".
    if (path.empty() || path.back() != '/') {
        path += RuntimeStoragePaths::kSeparator;
    }
    path += name;
    return path;
}

// Trimming serves only the test: a value that passes comes back with its white space, so a caller
// that wants it trimmed must trim it again. Missing and blank both become nullopt.
std::optional<std::string_view> nonBlank(std::optional<std::string_view> value) {
    if (!value || toolkit::trimWhiteSpace(*value).empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

RuntimeStoragePaths::RuntimeStoragePaths(ProcessEnvironment environment)
    : environment_(std::move(environment)) {}

std::string RuntimeStoragePaths::applicationSupportRoot() const {
    if (const auto home = nonBlank(environment_.value("HOME"))) {
        return join(toolkit::trimWhiteSpace(*home), "Library/Application Support");
    }
    if (const auto dataHome = nonBlank(environment_.value("XDG_DATA_HOME"))) {
        return std::string(toolkit::trimWhiteSpace(*dataHome));
    }
    return environment_.currentFolder;
}

std::string RuntimeStoragePaths::userDocumentsRoot() const {
    // A present USERPROFILE decides even when blank: HOME is not consulted then.
    auto value = environment_.value("USERPROFILE");
    if (!value) {
        value = environment_.value("HOME");
    }
    // This also catches a value missing from both variables, so the dereference below is reached
    // only when there is one.
    if (!nonBlank(value)) {
        return environment_.currentFolder;
    }
    return join(toolkit::trimWhiteSpace(*value), "Documents");
}

std::string RuntimeStoragePaths::defaultRecordingDirectory() const {
    // HOME is deliberately not trimmed here, unlike for the other two roots.
    if (const auto home = nonBlank(environment_.value("HOME"))) {
        return join(*home, std::string("Movies/").append(kRecordingsFolderName));
    }
    return std::string(kRecordingsFolderName);
}

std::string RuntimeStoragePaths::rootFolder(LocalStorageRoot root) const {
    switch (root) {
        case LocalStorageRoot::applicationSupport:
            return applicationSupportRoot();
        case LocalStorageRoot::userDocuments:
            return userDocumentsRoot();
        case LocalStorageRoot::userRecordings:
            return defaultRecordingDirectory();
    }
    // Reached only when root matches none of the cases, so the function still returns a folder.
    return environment_.currentFolder;
}

std::string RuntimeStoragePaths::localStorageDirectory(LocalDataKind kind) const {
    const LocalStorageTarget& target = LocalFirstStoragePolicy::targetFor(kind);
    return join(rootFolder(target.root), target.relativePath);
}

std::string RuntimeStoragePaths::settingsFile() const {
    return join(localStorageDirectory(LocalDataKind::settings), kSettingsFileName);
}

std::string RuntimeStoragePaths::boardSessionDirectory() const {
    return join(userDocumentsRoot(), kSessionsFolder);
}

std::string RuntimeStoragePaths::recentSessionIndexFile() const {
    return join(boardSessionDirectory(), kRecentSessionsFileName);
}

std::string RuntimeStoragePaths::defaultBoardExportPath() const {
    return join(localStorageDirectory(LocalDataKind::boardExport), kDefaultExportFileName);
}

std::string RuntimeStoragePaths::exportTargetPath(std::string_view typed) const {
    const std::string_view path = toolkit::trimWhiteSpace(typed);
    if (path.empty()) {
        return std::string(typed);
    }
    if (path.front() == '/') {
        return std::string(path);
    }
    if (path == "~" || path.starts_with("~/")) {
        if (const auto home = nonBlank(environment_.value("HOME"))) {
            // The minimum keeps substr in range. For "~/a.png" the offset is 2 and "a.png" is
            // left; for "~" it is 1, nothing is left, and HOME "/Users/a" gives "/Users/a/".
            return join(toolkit::trimWhiteSpace(*home),
                        path.substr(std::min<std::size_t>(2, path.size())));
        }
    }
    // Without a usable HOME, "~/a.png" ends here too, with the tilde kept as ordinary text.
    return join(localStorageDirectory(LocalDataKind::boardExport), path);
}

}  // namespace corvane
