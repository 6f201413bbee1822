/*
 * Carries out the steps of a staged write with POSIX calls. createExclusive hands out an object
 * that owns one descriptor; the caller writes, flushes and closes through it, and can then rename
 * the file over its target or remove it. Failures come back as error codes, mostly taken from
 * errno.
 */
#include "workflow/StagedWriteFileSystem.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {
namespace {

std::error_code lastError() {
    // errno holds only until the next call that may set it, so this has to run directly after the
    // failed call.
    return {errno, std::generic_category()};
}

class PosixStagedWriteFile final : public StagedWriteFile {
  public:
    explicit PosixStagedWriteFile(int descriptor) : descriptor_(descriptor) {}
    // An error from this close is lost; an owner that needs to know about it has to call close()
    // first.
    ~PosixStagedWriteFile() override { static_cast<void>(close()); }
    PosixStagedWriteFile(const PosixStagedWriteFile&) = delete;
    PosixStagedWriteFile& operator=(const PosixStagedWriteFile&) = delete;

    std::error_code write(std::span<const std::uint8_t> bytes) override {
        if (descriptor_ < 0) {
            return std::make_error_code(std::errc::bad_file_descriptor);
        }
        while (!bytes.empty()) {
            const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return lastError();
            }
            // A short write is carried on from where it stopped: of 10 bytes with 4 taken, the
            // next round offers the last 6.
            bytes = bytes.subspan(static_cast<std::size_t>(written));
        }
        return {};
    }

    std::error_code flush() override {
        if (descriptor_ < 0) {
            return std::make_error_code(std::errc::bad_file_descriptor);
        }
        while (::fsync(descriptor_) != 0) {
            if (errno != EINTR) {
                return lastError();
            }
        }
        return {};
    }

    std::error_code close() override {
        if (descriptor_ < 0) {
            return {};
        }
        const int descriptor = descriptor_;
        // Cleared before the call, so a second close(), such as the destructor's, does nothing and
        // later writes or flushes get bad_file_descriptor.
        descriptor_ = -1;
        // The descriptor is released even when close reports an error; retrying could close a
        // descriptor that another thread has been given meanwhile.
        if (::close(descriptor) != 0 && errno != EINTR) {
            return lastError();
        }
        return {};
    }

  private:
    int descriptor_;
};

}  // namespace

StagedWriteFileSystem::Created PosixStagedWriteFileSystem::createExclusive(
    const std::filesystem::path& path) {
    int descriptor;
    do {
        // O_EXCL makes the check for an existing path and the creation one step. The umask takes
        // permission bits away from 0666: with 022 the file gets 0644.
        descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        return {nullptr, lastError()};
    }
    return {std::make_unique<PosixStagedWriteFile>(descriptor), {}};
}

std::error_code PosixStagedWriteFileSystem::rename(const std::filesystem::path& from,
                                                   const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return lastError();
    }
    return {};
}

std::error_code PosixStagedWriteFileSystem::remove(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) {
        return lastError();
    }
    return {};
}

bool PosixStagedWriteFileSystem::exists(const std::filesystem::path& path) {
    struct stat info {};
    // lstat looks at the link itself, so a dangling link counts as existing; a failure for any
    // reason, not only absence, answers false.
    return ::lstat(path.c_str(), &info) == 0;
}

PosixStagedWriteFileSystem& PosixStagedWriteFileSystem::instance() {
    static PosixStagedWriteFileSystem fileSystem;
    return fileSystem;
}

}  // namespace corvane
