/*
 * Reads a whole file into memory through POSIX calls, with an upper limit on its size. The path is
 * opened first and the open descriptor is then examined, so type, size and content all concern the
 * same file even if the path is replaced meanwhile. The size reported by the system only sets the
 * first buffer; the end is known when a read returns zero bytes.
 */
#include "workflow/RegularFileRead.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

// For reasons found here, which have no errno of their own; the overload below takes its text and
// code from errno.
RegularFileRead failure(const std::filesystem::path& path, const std::string& reason,
                        std::errc error) {
    return {RegularFileRead::Status::failed,
            {},
            "Cannot read " + path.string() + ": " + reason,
            std::make_error_code(error)};
}

RegularFileRead failure(const std::filesystem::path& path, int error) {
    return {RegularFileRead::Status::failed,
            {},
            "Cannot read " + path.string() + ": " + std::generic_category().message(error),
            std::error_code(error, std::generic_category())};
}

// Closes the descriptor on every return path. Copying is deleted because two owners would close
// the same number twice.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

RegularFileRead readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // The system would read the path only up to the NUL, which names another file.
    if (path.native().find('\0') != std::string::npos) {
        return failure(path, "the path contains a NUL character", std::errc::invalid_argument);
    }
    // Non-blocking, so that opening a pipe does not wait for a writer; it is refused below.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        // Saved at once, since later calls may overwrite errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            return {RegularFileRead::Status::missing, {}, {}, {}};
        }
        return failure(path, error);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return failure(path, errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return failure(path, EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
        return failure(path, "not a regular file", std::errc::invalid_argument);
    }
    const auto tooLarge = [&] {
        return RegularFileRead{
            RegularFileRead::Status::tooLarge,
            {},
            "Cannot read " + path.string() + ": larger than " + std::to_string(maxBytes) + " bytes",
            {}};
    };
    // Checked before the buffer is allocated, so an oversized file costs no memory. The negative
    // test comes first because the cast would turn such a size into a huge one.
    if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        return tooLarge();
    }

    std::string bytes;
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            // The file may have grown since it was measured; read on, within the limit.
            if (bytes.size() >= maxBytes) {
                // The buffer is full at the limit, so one more byte is requested without being
                // kept: none means the file fits exactly, one means it is too large.
                char probe = 0;
                const ssize_t extra = ::read(file.get(), &probe, 1);
                if (extra == 0) {
                    break;
                }
                if (extra > 0) {
                    return tooLarge();
                }
                if (errno == EINTR) {
                    continue;
                }
                return failure(path, errno);
            }
            // With 100 bytes measured and a limit of 1000, the buffer grows to 1000, the smaller
            // of 1000 and 65636. A file measured as empty also comes through here, so its content
            // is still read.
            bytes.resize(std::min(maxBytes, bytes.size() + 65536));
        }
        const ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (count == 0) {
            break;
        }
        // A signal may interrupt the read before any data arrives; nothing is lost, so it is
        // repeated.
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failure(path, errno);
        }
        filled += static_cast<std::size_t>(count);
    }
    // Cuts off the unused tail left by growing the buffer, or by a file that shrank after it was
    // measured.
    bytes.resize(filled);
    return {RegularFileRead::Status::read, std::move(bytes), {}, {}};
}

}  // namespace corvane
