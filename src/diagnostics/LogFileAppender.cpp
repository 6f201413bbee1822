#include "diagnostics/LogFileAppender.h"

#include <filesystem>
#include <utility>

namespace corvane {

LogFileAppender::LogFileAppender(std::string path, std::uint64_t maxBytes, int maxFiles,
                                 std::shared_ptr<FileSystem> files)
    : path_(std::move(path)), rotation_(path_, maxBytes, maxFiles), files_(std::move(files)) {}

LogWriteResult LogFileAppender::appendBatch(std::string_view text) const {
    const LogRotationResult rotation = rotation_.rotateIfNeeded(*files_);
    // A rotation that only left its temporary folder behind has still freed the active path,
    // so the batch goes ahead rather than being lost for a clean-up failure.
    if (rotation.status == LogRotationStatus::failed) {
        return rotation.error;
    }
    const std::string folder = std::filesystem::path(path_).parent_path().string();
    if (!folder.empty()) {
        if (const auto error = files_->createFolders(folder)) {
            return FileOperationError{"create folder", folder, error};
        }
    }
    if (const auto error = files_->append(path_, text)) {
        // A link at the log's path is never followed; the system's text for that ("too many
        // levels of symbolic links") would send a reader looking for a loop.
        const bool link = error == std::errc::too_many_symbolic_link_levels;
        return FileOperationError{link ? "not following the link at" : "append to", path_, error};
    }
    return std::nullopt;
}

}  // namespace corvane
