#include "host/startup/BoardInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace corvane::host {

namespace {

InstanceLockError errorOf(int code, const std::string& what, const std::filesystem::path& path) {
    return {code, what + " " + path.string() + ": " + std::strerror(code)};
}

}  // namespace

std::variant<BoardInstanceLock, InstanceLockError> BoardInstanceLock::open(
    const std::filesystem::path& path, FileSystem& files) {
    if (const std::error_code folderError = files.createFolders(path.parent_path())) {
        return errorOf(folderError.value(), "cannot create the folder", path.parent_path());
    }
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0) {
        return errorOf(errno, "cannot open", path);
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        return BoardInstanceLock(descriptor, true);
    }
    const int code = errno;
    if (code == EWOULDBLOCK) {
        return BoardInstanceLock(descriptor, false);
    }
    ::close(descriptor);
    return errorOf(code, "cannot lock", path);
}

BoardInstanceLock::BoardInstanceLock(BoardInstanceLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      acquired_(std::exchange(other.acquired_, false)) {}

BoardInstanceLock& BoardInstanceLock::operator=(BoardInstanceLock&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
        acquired_ = std::exchange(other.acquired_, false);
    }
    return *this;
}

BoardInstanceLock::~BoardInstanceLock() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

std::filesystem::path instanceLockPath(const std::filesystem::path& applicationSupportRoot) {
    return applicationSupportRoot / "Corvane Board" / "instance.lock";
}

}  // namespace corvane::host
