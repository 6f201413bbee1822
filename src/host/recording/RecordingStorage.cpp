/*
 * Finds out how much room is left for a movie that may not exist yet: the path is reduced to a
 * folder that exists, and that folder's volume is asked for its free space.
 */
#include "host/recording/RecordingStorage.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

namespace corvane::host {

namespace fs = std::filesystem;

fs::path recordingStorageQueryPath(const std::string& outputPath) {
    std::error_code error;
    fs::path candidate = fs::absolute(fs::path(outputPath), error);
    if (error) {
        candidate = fs::path(outputPath);
    }
    // Decided before normalizing and climbing, since a folder's own name must stay while a file's
    // name is cut off.
    const bool namesFolder = outputPath.ends_with('/') || fs::is_directory(candidate, error);
    if (!namesFolder) {
        candidate = candidate.parent_path();
    }
    candidate = candidate.lexically_normal();
    // With only "/data" existing, "/data/new/clip.mp4" goes to "/data/new" and then "/data". The
    // root is its own parent, which ends the climb.
    while (!fs::exists(candidate, error)) {
        const fs::path parent = candidate.parent_path();
        if (parent == candidate || parent.empty()) {
            break;
        }
        candidate = parent;
    }
    return candidate;
}

std::variant<std::int64_t, std::string> recordingAvailableBytes(const std::string& outputPath) {
    struct statvfs volume {};
    if (::statvfs(recordingStorageQueryPath(outputPath).c_str(), &volume) != 0) {
        return std::string(std::strerror(errno));
    }
    // statvfs counts f_bavail in f_frsize units; f_bsize only stands in when that is zero.
    const auto blockSize =
        static_cast<unsigned long long>(volume.f_frsize != 0 ? volume.f_frsize : volume.f_bsize);
    const auto blocks = static_cast<unsigned long long>(volume.f_bavail);
    constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    // Dividing first finds an overflow before the product could wrap.
    if (blockSize != 0 && blocks > kMax / blockSize) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(blocks * blockSize);
}

}  // namespace corvane::host
