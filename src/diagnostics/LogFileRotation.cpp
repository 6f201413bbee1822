/*
 * Shifts the numbered log files up by one through a chain of renames that can be unwound. Each
 * completed move is noted in a list, and a failure before the active file has moved replays that
 * list backwards. Once the active file has become path.1 the rotation stands, and deleting the old
 * file can only downgrade the result to rotatedWithLeftover.
 */
#include "diagnostics/LogFileRotation.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace corvane {
namespace {

struct Move {
    std::string movedTo;
    std::string formerPath;
};

std::string parentFolder(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

}  // namespace

LogFileRotation::LogFileRotation(std::string path, std::uint64_t maxBytes, int maxFiles)
    : path_(std::move(path)), maxBytes_(maxBytes), maxFiles_(maxFiles) {}

std::string LogFileRotation::numbered(int n) const {
    return path_ + "." + std::to_string(n);
}

LogRotationResult LogFileRotation::rotateIfNeeded(FileSystem& files) const {
    // A limit of one file or fewer turns rotation off, whatever the size of the active file.
    if (maxFiles_ <= 1) {
        return {LogRotationStatus::notNeeded, std::nullopt};
    }
    const FileStatus active = files.status(path_, Links::follow);
    if (active.error) {
        return {LogRotationStatus::failed, FileOperationError{"stat", path_, active.error}};
    }
    // A missing file needs no rotation; one of exactly maxBytes does.
    if (!active.exists() || active.size < maxBytes_) {
        return {LogRotationStatus::notNeeded, std::nullopt};
    }

    std::vector<Move> moves;
    std::optional<std::string> temporaryFolder;
    auto undo = [&](FileOperationError error) {
        // Last move first, since each step back frees the name the next one needs: with three
        // files, .2 returns to .1, then .3 to .2, then the set-aside file to .3.
        for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
            (void)files.rename(move->movedTo, move->formerPath);
        }
        if (temporaryFolder) {
            (void)files.removeEmptyFolder(*temporaryFolder);
        }
        return LogRotationResult{LogRotationStatus::failed, std::move(error)};
    };

    const std::string oldest = numbered(maxFiles_);
    const FileStatus oldestStatus = files.status(oldest, Links::follow);
    if (oldestStatus.error) {
        return undo({"stat", oldest, oldestStatus.error});
    }
    // Without an oldest file the top number is already free, so no temporary folder is made.
    if (oldestStatus.exists()) {
        const std::string parent = parentFolder(path_);
        const CreatedFolder created = files.createUniqueFolder(parent, kTemporaryFolderPrefix);
        if (created.error) {
            return undo({"create folder in", parent.empty() ? "." : parent, created.error});
        }
        temporaryFolder = created.path.string();
        const std::string aside = *temporaryFolder + "/" + kOldestName;
        if (const auto error = files.rename(oldest, aside)) {
            return undo({"rename", oldest, error});
        }
        moves.push_back({aside, oldest});
    }
    // Highest number first, so the target name has already been vacated: with three files, .2 goes
    // to .3 before .1 goes to .2. A gap in the numbering is skipped.
    for (int n = maxFiles_ - 1; n >= 1; --n) {
        const std::string from = numbered(n);
        const FileStatus fromStatus = files.status(from, Links::follow);
        if (fromStatus.error) {
            return undo({"stat", from, fromStatus.error});
        }
        if (!fromStatus.exists()) {
            continue;
        }
        const std::string to = numbered(n + 1);
        if (const auto error = files.rename(from, to)) {
            return undo({"rename", from, error});
        }
        moves.push_back({to, from});
    }
    // Needs no entry in moves, because nothing after it calls undo.
    if (const auto error = files.rename(path_, numbered(1))) {
        return undo({"rename", path_, error});
    }

    if (temporaryFolder) {
        const std::string aside = *temporaryFolder + "/" + kOldestName;
        if (const auto error = files.removeFile(aside)) {
            return {LogRotationStatus::rotatedWithLeftover,
                    FileOperationError{"delete", aside, error}};
        }
        if (const auto error = files.removeEmptyFolder(*temporaryFolder)) {
            return {LogRotationStatus::rotatedWithLeftover,
                    FileOperationError{"delete folder", *temporaryFolder, error}};
        }
    }
    return {LogRotationStatus::rotated, std::nullopt};
}

}  // namespace corvane
