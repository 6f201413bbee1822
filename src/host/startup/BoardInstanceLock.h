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
//
// A lock on a file only keeps others out while they can reach that file: once a cleaner deletes
// or replaces it, a later start would lock a new file at the path and run beside the holder. So
// the holder also locks the file's folder, which outlives the file, and a start that locks the
// file but finds the folder taken yields as if the file had been taken.
class BoardInstanceLock {
  public:
    // Creates the file's folder when needed (through `files`), opens the file (close-on-exec,
    // never through a symbolic link at the path) and tries the lock without waiting. A lock
    // that another process holds is no error: acquired() tells.
    static std::variant<BoardInstanceLock, InstanceLockError> open(
        const std::filesystem::path& path, FileSystem& files = PosixFileSystem::instance());

    BoardInstanceLock(BoardInstanceLock&& other) noexcept;
    BoardInstanceLock& operator=(BoardInstanceLock&& other) noexcept;
    BoardInstanceLock(const BoardInstanceLock&) = delete;
    BoardInstanceLock& operator=(const BoardInstanceLock&) = delete;
    // Closes the descriptors, which drops the lock.
    ~BoardInstanceLock();

    bool acquired() const { return acquired_; }
    // The lock file's.
    int descriptor() const { return descriptor_; }

  private:
    BoardInstanceLock(int descriptor, int folderDescriptor, bool acquired)
        : descriptor_(descriptor), folderDescriptor_(folderDescriptor), acquired_(acquired) {}

    void close();

    int descriptor_ = -1;
    int folderDescriptor_ = -1;
    bool acquired_ = false;
};

// The lock file: "instance.lock" in the folder "Corvane Board" of the application-support root.
std::filesystem::path instanceLockPath(const std::filesystem::path& applicationSupportRoot);

}  // namespace corvane::host
