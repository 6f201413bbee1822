#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "storage/FileSystem.h"
#include "storage/PosixFileSystem.h"

namespace corvane::host {

// Why the lock could not be tried at all.
struct InstanceLockError {
    int code = 0;  // errno
    std::string description;
};

// The one-host-per-user lock: an exclusive advisory lock on a file, held for the life of the
// process. The file is created when missing (mode 0600), never written and never deleted; the
// system drops the lock when the descriptor closes, also when the process ends or crashes, so a
// file left behind never blocks a later start.
class BoardInstanceLock {
  public:
    // Creates the file's folder when needed (through `files`), opens the file (close-on-exec)
    // and tries the lock without waiting. A lock that another process holds is no error:
    // acquired() tells.
    static std::variant<BoardInstanceLock, InstanceLockError> open(
        const std::filesystem::path& path, FileSystem& files = PosixFileSystem::instance());

    BoardInstanceLock(BoardInstanceLock&& other) noexcept;
    BoardInstanceLock& operator=(BoardInstanceLock&& other) noexcept;
    BoardInstanceLock(const BoardInstanceLock&) = delete;
    BoardInstanceLock& operator=(const BoardInstanceLock&) = delete;
    // Closes the descriptor, which drops the lock.
    ~BoardInstanceLock();

    bool acquired() const { return acquired_; }
    int descriptor() const { return descriptor_; }

  private:
    BoardInstanceLock(int descriptor, bool acquired)
        : descriptor_(descriptor), acquired_(acquired) {}

    int descriptor_ = -1;
    bool acquired_ = false;
};

// The lock file: "instance.lock" in the folder "Corvane Board" of the application-support root.
std::filesystem::path instanceLockPath(const std::filesystem::path& applicationSupportRoot);

}  // namespace corvane::host
