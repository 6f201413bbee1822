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

// Each try is lost only to a file deleted or replaced between its opening and its locking: more
// than a few in a row means something is replacing the file on purpose.
constexpr int kLockTries = 8;

InstanceLockError errorOf(int code, const std::string& what, const std::filesystem::path& path) {
    return {code, what + " " + path.string() + ": " + std::strerror(code)};
}

bool isLink(const std::filesystem::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Locks the folder that holds the lock file, leaving its descriptor in `descriptor` (or -1);
// false when another host holds it. A folder that cannot be locked at all (a network file system
// may refuse locks on folders) leaves the file's lock to keep hosts apart on its own, rather than
// keep the host from starting.
bool lockFolder(const std::filesystem::path& folder, int& descriptor) {
    descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0 || ::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        return true;
    }
    const bool heldByAnother = errno == EWOULDBLOCK;
    ::close(descriptor);
    descriptor = -1;
    return !heldByAnother;
}

}  // namespace

std::variant<BoardInstanceLock, InstanceLockError> BoardInstanceLock::open(
    const std::filesystem::path& path, FileSystem& files) {
    if (const std::error_code folderError = files.createFolders(path.parent_path())) {
        return errorOf(folderError.value(), "cannot create the folder", path.parent_path());
    }
    for (int tries = 0; tries < kLockTries; ++tries) {
        // A link at the path is refused rather than followed: creating the file would create
        // whatever the link names. Non-blocking, so that a pipe in its place is refused below
        // rather than waited on.
        const int descriptor =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK,
                   S_IRUSR | S_IWUSR);
        if (descriptor < 0) {
            const int code = errno;
            if (code == ELOOP && isLink(path)) {
                return InstanceLockError{
                    code, "cannot open " + path.string() + ": it is a symbolic link"};
            }
            return errorOf(code, "cannot open", path);
        }
        BoardInstanceLock lock(descriptor, -1, false);
        struct stat opened {};
        if (::fstat(descriptor, &opened) != 0) {
            return errorOf(errno, "cannot open", path);
        }
        if (!S_ISREG(opened.st_mode)) {
            return InstanceLockError{EINVAL,
                                     "cannot open " + path.string() + ": not a regular file"};
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int code = errno;
            if (code == EWOULDBLOCK) {
                return lock;
            }
            return errorOf(code, "cannot lock", path);
        }
        // The file may have been deleted or replaced since it was opened, and a lock on a file
        // no longer at the path keeps no later start out: try again with the one there now.
        struct stat atPath {};
        if (::lstat(path.c_str(), &atPath) != 0 || !sameFile(opened, atPath)) {
            continue;
        }
        lock.acquired_ = lockFolder(path.parent_path(), lock.folderDescriptor_);
        if (!lock.acquired_) {
            // The host that holds the folder lost its file to a cleaner: it still runs.
            ::flock(descriptor, LOCK_UN);
        }
        return lock;
    }
    return InstanceLockError{
        EAGAIN, "cannot lock " + path.string() + ": it was replaced each time it was locked"};
}

BoardInstanceLock::BoardInstanceLock(BoardInstanceLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      folderDescriptor_(std::exchange(other.folderDescriptor_, -1)),
      acquired_(std::exchange(other.acquired_, false)) {}

BoardInstanceLock& BoardInstanceLock::operator=(BoardInstanceLock&& other) noexcept {
    if (this != &other) {
        close();
        descriptor_ = std::exchange(other.descriptor_, -1);
        folderDescriptor_ = std::exchange(other.folderDescriptor_, -1);
        acquired_ = std::exchange(other.acquired_, false);
    }
    return *this;
}

BoardInstanceLock::~BoardInstanceLock() {
    close();
}

void BoardInstanceLock::close() {
    for (const int descriptor : {descriptor_, folderDescriptor_}) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
}

std::filesystem::path instanceLockPath(const std::filesystem::path& applicationSupportRoot) {
    return applicationSupportRoot / "Corvane Board" / "instance.lock";
}

}  // namespace corvane::host
