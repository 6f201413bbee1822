/*
 * Keeps a file system in memory, as files and folders keyed by path strings, so that storage code
 * can be tested without a disk and made to fail on demand. Each overridden operation first goes
 * through injected, which logs the call and may return a planned error; only then is the state
 * checked and changed, so an injected failure leaves files and folders untouched. createExclusive
 * hands out a File that writes straight back into its owner's map.
 */
#include "support/FakeFileSystem.h"

#include <cstdio>
#include <filesystem>

namespace corvane::testing {
namespace {

std::error_code code(std::errc value) {
    return std::make_error_code(value);
}

std::string parentOf(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "/" : parent;
}

}  // namespace

// Writes into the fake's map as it goes, as a real file fills on disk.
class FakeFileSystem::File final : public WritableFile {
  public:
    // Holds a reference, so the fake must outlive each File it handed out.
    File(FakeFileSystem& owner, std::string path) : owner_(owner), path_(std::move(path)) {}

    std::error_code write(std::span<const std::uint8_t> bytes) override {
        // A closed file answers before injected is reached, so the attempt leaves no entry in
        // calls.
        if (closed_) {
            return code(std::errc::bad_file_descriptor);
        }
        if (const auto error = owner_.injected("write", path_)) {
            return error;
        }
        owner_.files[path_].append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return {};
    }
    std::error_code flush() override {
        return closed_ ? code(std::errc::bad_file_descriptor) : owner_.injected("flush", path_);
    }
    std::error_code close() override {
        if (closed_) {
            return {};
        }
        // Set before injected runs, so a close that fails still closes; a second close then
        // succeeds and logs nothing.
        closed_ = true;
        return owner_.injected("close", path_);
    }

  private:
    FakeFileSystem& owner_;
    std::string path_;
    bool closed_ = false;
};

void FakeFileSystem::failWhen(const std::string& operation, const std::string& path,
                              std::errc value) {
    // Assignment replaces an earlier code for the same pair. A call does not use the entry up; it
    // lasts until clearFailures.
    failures_[{operation, path}] = value;
}

std::set<std::string> FakeFileSystem::pathsUnder(const std::string& folder) const {
    std::set<std::string> found;
    // The trailing slash keeps siblings out: for "/a" the prefix "/a/" matches "/a/x" but not
    // "/ab".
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

std::error_code FakeFileSystem::injected(const std::string& operation, const std::string& path,
                                         const std::string& otherPath) {
    // Logged before the failure lookup, so calls that are made to fail appear in the log as well.
    calls.push_back(operation + " " + path);
    // The path itself, the other path of a rename, then every path.
    for (const std::string& key : {path, otherPath, std::string()}) {
        // The first match wins: a code set for the source of a rename beats one set for its
        // target, and both beat the one for every path.
        const auto found = failures_.find({operation, key});
        if (found != failures_.end()) {
            return code(found->second);
        }
    }
    return {};
}

bool FakeFileSystem::parentExists(const std::string& path) const {
    return folders.contains(parentOf(path));
}

// Separate from status so that listFolder can describe its entries without logging or failing a
// "status" call for each.
FileStatus FakeFileSystem::statusOf(const std::string& path) const {
    FileStatus status;
    if (const auto file = files.find(path); file != files.end()) {
        status.kind = FileKind::regularFile;
        status.size = file->second.size();
    } else if (folders.contains(path)) {
        status.kind = FileKind::folder;
    }
    if (const auto time = modified.find(path); time != modified.end()) {
        status.modified = time->second;
    }
    return status;
}

FileStatus FakeFileSystem::status(const std::filesystem::path& path, Links) {
    if (const auto error = injected("status", path.string())) {
        return {error};
    }
    return statusOf(path.string());
}

FolderListing FakeFileSystem::listFolder(const std::filesystem::path& folder) {
    if (const auto error = injected("listFolder", folder.string())) {
        return {error, {}};
    }
    if (!folders.contains(folder.string())) {
        return {code(files.contains(folder.string()) ? std::errc::not_a_directory
                                                     : std::errc::no_such_file_or_directory),
                {}};
    }
    FolderListing listing;
    // pathsUnder returns every depth, so the parent test keeps direct children only: for "/a",
    // "/a/b" stays and "/a/b/c" goes. The set is sorted, so entries come in path order.
    for (const std::string& path : pathsUnder(folder.string())) {
        if (parentOf(path) == folder.string()) {
            listing.entries.push_back(
                {std::filesystem::path(path).filename().string(), statusOf(path)});
        }
    }
    return listing;
}

RegularFileRead FakeFileSystem::readRegularFile(const std::filesystem::path& path,
                                                std::size_t maxBytes) {
    if (const auto error = injected("readRegularFile", path.string())) {
        return RegularFileRead::failure(path, error);
    }
    if (folders.contains(path.string())) {
        return RegularFileRead::failure(path, code(std::errc::is_a_directory));
    }
    const auto file = files.find(path.string());
    if (file == files.end()) {
        return RegularFileRead::missingFile();
    }
    // The limit is inclusive: with maxBytes 10, a file of 10 bytes is read and one of 11 is
    // refused.
    if (file->second.size() > maxBytes) {
        return RegularFileRead::largerThan(path, maxBytes);
    }
    return RegularFileRead::success(file->second);
}

CreatedFile FakeFileSystem::createExclusive(const std::filesystem::path& path,
                                            std::optional<std::uint32_t>) {
    const std::string name = path.string();
    if (const auto error = injected("createExclusive", name)) {
        return {nullptr, error};
    }
    if (!parentExists(name)) {
        return {nullptr, code(std::errc::no_such_file_or_directory)};
    }
    if (files.contains(name) || folders.contains(name)) {
        return {nullptr, code(std::errc::file_exists)};
    }
    // operator[] makes an empty entry, so the file exists from creation on and a second
    // createExclusive fails even before anything is written.
    files[name];
    return {std::make_unique<File>(*this, name), {}};
}

std::error_code FakeFileSystem::append(const std::filesystem::path& path, std::string_view text) {
    const std::string name = path.string();
    if (const auto error = injected("append", name)) {
        return error;
    }
    if (!parentExists(name)) {
        return code(std::errc::no_such_file_or_directory);
    }
    if (folders.contains(name)) {
        return code(std::errc::is_a_directory);
    }
    // A missing file is created here, since operator[] starts it empty.
    files[name].append(text);
    return {};
}

std::error_code FakeFileSystem::rename(const std::filesystem::path& from,
                                       const std::filesystem::path& to) {
    if (const auto error = injected("rename", from.string(), to.string())) {
        return error;
    }
    // Looks only in files, so renaming a folder reports a missing file.
    const auto file = files.find(from.string());
    if (file == files.end() || !parentExists(to.string())) {
        return code(std::errc::no_such_file_or_directory);
    }
    if (folders.contains(to.string())) {
        return code(std::errc::is_a_directory);
    }
    // The text is taken out before the target is assigned, so renaming a path onto itself keeps
    // its content; an existing target file is replaced.
    std::string text = std::move(file->second);
    files.erase(file);
    files[to.string()] = std::move(text);
    return {};
}

std::error_code FakeFileSystem::renameWithoutReplacing(const std::filesystem::path& from,
                                                       const std::filesystem::path& to) {
    if (const auto error = injected("renameWithoutReplacing", from.string(), to.string())) {
        return error;
    }
    // The target is checked first, so with a missing source and a taken target the answer is
    // file_exists.
    if (files.contains(to.string()) || folders.contains(to.string())) {
        return code(std::errc::file_exists);
    }
    const auto file = files.find(from.string());
    if (file == files.end() || !parentExists(to.string())) {
        return code(std::errc::no_such_file_or_directory);
    }
    files[to.string()] = std::move(file->second);
    files.erase(from.string());
    return {};
}

std::error_code FakeFileSystem::removeFile(const std::filesystem::path& path) {
    if (const auto error = injected("removeFile", path.string())) {
        return error;
    }
    // erase returns the number of keys removed, 0 or 1; a folder's path is not in files and so
    // counts as missing.
    return files.erase(path.string()) == 1 ? std::error_code{}
                                           : code(std::errc::no_such_file_or_directory);
}

std::error_code FakeFileSystem::createFolders(const std::filesystem::path& path) {
    if (const auto error = injected("createFolders", path.string())) {
        return error;
    }
    // Walks from the deepest folder up: "/a/b" adds "/a/b", then "/a". The test for "/" ends the
    // loop, as the parent of "/" is "/" again; a relative path ends at the empty one. Inserting a
    // folder that is already there has no effect.
    for (std::filesystem::path folder = path; !folder.empty() && folder != "/";
         folder = folder.parent_path()) {
        if (files.contains(folder.string())) {
            return code(std::errc::not_a_directory);
        }
        folders.insert(folder.string());
    }
    return {};
}

std::error_code FakeFileSystem::removeEmptyFolder(const std::filesystem::path& path) {
    if (const auto error = injected("removeEmptyFolder", path.string())) {
        return error;
    }
    if (!folders.contains(path.string())) {
        return code(std::errc::no_such_file_or_directory);
    }
    if (!pathsUnder(path.string()).empty()) {
        return code(std::errc::directory_not_empty);
    }
    folders.erase(path.string());
    return {};
}

CreatedFolder FakeFileSystem::createUniqueFolder(const std::filesystem::path& parent,
                                                 std::string_view prefix) {
    if (const auto error = injected("createUniqueFolder", parent.string())) {
        return {error, {}};
    }
    if (!folders.contains(parent.empty() ? "/" : parent.string())) {
        return {code(std::errc::no_such_file_or_directory), {}};
    }
    char suffix[16];
    // The counter goes up with each folder made, so suffixes differ: prefix "run-" under "/tmp"
    // gives "/tmp/run-000001" first, then "/tmp/run-000002".
    std::snprintf(suffix, sizeof suffix, "%06d", nextUnique_++);
    return {{}, *folders.insert(parent.string() + "/" + std::string(prefix) + suffix).first};
}

}  // namespace corvane::testing
