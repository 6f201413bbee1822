/*
 * Imitates a disk with a map from path to text and a set of folder paths. Each overridden
 * operation first passes through injected, which logs the call and looks up a prepared failure; if
 * there is one, the operation returns it before touching either container. Otherwise the operation
 * checks its own preconditions, such as an existing parent folder, and then changes the map or the
 * set.
 */
#include "app/diagnostics/FakeLogFileOperations.h"

#include <cstdio>
#include <filesystem>

namespace corvane::testing {
namespace {

std::error_code code(std::errc value) {
    return std::make_error_code(value);
}

// A bare name has an empty parent path and counts as lying in the root: "a.log" gives "/", just as
// "/a.log" does.
std::string parentOf(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "/" : parent;
}

}  // namespace

void FakeLogFileOperations::failWhen(const std::string& operation, const std::string& path,
                                     std::errc value) {
    // A second failure for the same operation and path replaces the first code.
    failures_[{operation, path}] = value;
}

std::set<std::string> FakeLogFileOperations::pathsUnder(const std::string& folder) const {
    std::set<std::string> found;
    // The trailing slash keeps siblings out: "/logs" becomes "/logs/", which doesn't match
    // "/logs2/a.log". The root is handled apart because "//" would match no normal path.
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    for (const auto& [path, text] : files) {
        if (path.starts_with(prefix)) {
            found.insert(path);
        }
    }
    for (const auto& path : folders) {
        if (path.starts_with(prefix)) {
            found.insert(path);
        }
    }
    return found;
}

std::error_code FakeLogFileOperations::injected(const std::string& operation,
                                                const std::string& path) {
    // Logged before the lookup, so calls that fail appear in the log as well.
    calls.push_back(operation + " " + path);
    const auto found = failures_.find({operation, path});
    return found == failures_.end() ? std::error_code{} : code(found->second);
}

bool FakeLogFileOperations::parentExists(const std::string& path) const {
    return folders.contains(parentOf(path));
}

PathProbe FakeLogFileOperations::probe(const std::string& path) {
    if (const auto error = injected("probe", path)) {
        return {error, false, 0};
    }
    if (const auto file = files.find(path); file != files.end()) {
        return {{}, true, file->second.size()};
    }
    return {{}, folders.contains(path), 0};
}

std::error_code FakeLogFileOperations::createDirectories(const std::string& path) {
    if (const auto error = injected("createDirectories", path)) {
        return error;
    }
    // Walks from the deepest folder upwards: "/a/b" inserts "/a/b" and then "/a". The test for "/"
    // ends the loop, since the parent of the root is the root itself; the test for empty ends it
    // for relative paths.
    for (std::filesystem::path folder = path; !folder.empty() && folder != "/";
         folder = folder.parent_path()) {
        if (files.contains(folder.string())) {
            return code(std::errc::not_a_directory);
        }
        folders.insert(folder.string());
    }
    return {};
}

std::error_code FakeLogFileOperations::append(const std::string& path, std::string_view text) {
    if (const auto error = injected("append", path)) {
        return error;
    }
    if (!parentExists(path)) {
        return code(std::errc::no_such_file_or_directory);
    }
    if (folders.contains(path)) {
        return code(std::errc::is_a_directory);
    }
    // Indexing creates an empty text for a new path, so the first append also creates the file.
    files[path].append(text);
    return {};
}

std::error_code FakeLogFileOperations::rename(const std::string& from, const std::string& to) {
    if (const auto error = injected("rename", from)) {
        return error;
    }
    const auto file = files.find(from);
    if (file == files.end() || !parentExists(to)) {
        return code(std::errc::no_such_file_or_directory);
    }
    // The text is moved out before the erase invalidates the iterator. Storing it after the erase
    // lets a rename onto the same path keep its text, and an existing target is replaced.
    std::string text = std::move(file->second);
    files.erase(file);
    files[to] = std::move(text);
    return {};
}

std::error_code FakeLogFileOperations::removeFile(const std::string& path) {
    if (const auto error = injected("removeFile", path)) {
        return error;
    }
    return files.erase(path) == 1 ? std::error_code{} : code(std::errc::no_such_file_or_directory);
}

std::error_code FakeLogFileOperations::removeEmptyDirectory(const std::string& path) {
    if (const auto error = injected("removeEmptyDirectory", path)) {
        return error;
    }
    if (!folders.contains(path)) {
        return code(std::errc::no_such_file_or_directory);
    }
    // Both files and nested folders count as contents.
    if (!pathsUnder(path).empty()) {
        return code(std::errc::directory_not_empty);
    }
    folders.erase(path);
    return {};
}

CreatedDirectory FakeLogFileOperations::createUniqueDirectory(const std::string& parent,
                                                              std::string_view prefix) {
    if (const auto error = injected("createUniqueDirectory", parent)) {
        return {error, {}};
    }
    if (!folders.contains(parent.empty() ? "/" : parent)) {
        return {code(std::errc::no_such_file_or_directory), {}};
    }
    char suffix[16];
    // The counter starts at 1, so the first suffix is "000001". It advances only when a folder is
    // really made, which keeps the names predictable.
    std::snprintf(suffix, sizeof suffix, "%06d", nextUnique_++);
    std::string path = parent + "/" + std::string(prefix) + suffix;
    folders.insert(path);
    return {{}, path};
}

}  // namespace corvane::testing
