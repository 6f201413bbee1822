#include "storage/PosixFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// Closes the descriptor it holds when it goes.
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

class FolderHandle {
  public:
    explicit FolderHandle(DIR* folder) : folder_(folder) {}
    ~FolderHandle() {
        if (folder_ != nullptr) {
            ::closedir(folder_);
        }
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    DIR* get() const { return folder_; }

  private:
    DIR* folder_;
};

class PosixWritableFile final : public WritableFile {
  public:
    explicit PosixWritableFile(int descriptor) : descriptor_(descriptor) {}
    ~PosixWritableFile() override { static_cast<void>(close()); }
    PosixWritableFile(const PosixWritableFile&) = delete;
    PosixWritableFile& operator=(const PosixWritableFile&) = delete;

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

Instant modificationTime(const struct stat& status) {
    std::int64_t micros = 0;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(status.st_mtim.tv_sec),
                               std::int64_t{1'000'000}, &micros) ||
        __builtin_add_overflow(micros, static_cast<std::int64_t>(status.st_mtim.tv_nsec / 1000),
                               &micros)) {
        micros = status.st_mtim.tv_sec < 0 ? std::numeric_limits<std::int64_t>::min()
                                           : std::numeric_limits<std::int64_t>::max();
    }
    return instantFromEpochMicros(micros);
}

FileStatus statusOf(const struct stat& info) {
    FileStatus status;
    if (S_ISREG(info.st_mode)) {
        status.kind = FileKind::regularFile;
        status.size = static_cast<std::uint64_t>(info.st_size);
    } else if (S_ISDIR(info.st_mode)) {
        status.kind = FileKind::folder;
    } else if (S_ISLNK(info.st_mode)) {
        status.kind = FileKind::link;
    } else {
        status.kind = FileKind::other;
    }
    status.modified = modificationTime(info);
    status.permissions = static_cast<std::uint32_t>(info.st_mode & kPermissionBits);
    return status;
}

}  // namespace

FileStatus PosixFileSystem::status(const std::filesystem::path& path, Links links) {
    struct stat info {};
    const int result =
        links == Links::follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (result != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return {};
        }
        return {lastError()};
    }
    return statusOf(info);
}

FolderListing PosixFileSystem::listFolder(const std::filesystem::path& folder) {
    const FolderHandle handle(::opendir(folder.c_str()));
    if (handle.get() == nullptr) {
        return {lastError(), {}};
    }
    FolderListing listing;
    const int folderFd = ::dirfd(handle.get());
    while (true) {
        errno = 0;
        const dirent* found = ::readdir(handle.get());
        if (found == nullptr) {
            if (errno != 0) {
                return {lastError(), {}};
            }
            break;
        }
        const std::string_view name = found->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        // Examined relative to the folder already opened and without following a link, so
        // that nothing outside the folder is ever reached.
        struct stat info {};
        if (::fstatat(folderFd, found->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                continue;  // removed while we were listing
            }
            listing.entries.push_back({std::string(name), FileStatus{lastError()}});
            continue;
        }
        listing.entries.push_back({std::string(name), statusOf(info)});
    }
    return listing;
}

RegularFileRead PosixFileSystem::readRegularFile(const std::filesystem::path& path,
                                                 std::size_t maxBytes) {
    // The system would read the path only up to the NUL, which names another file.
    if (path.native().find('\0') != std::string::npos) {
        return RegularFileRead::failure(path, "the path contains a NUL character",
                                        std::errc::invalid_argument);
    }
    // Non-blocking, so that opening a pipe does not wait for a writer; it is refused below.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return RegularFileRead::missingFile();
        }
        return RegularFileRead::failure(path, lastError());
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return RegularFileRead::failure(path, lastError());
    }
    if (S_ISDIR(status.st_mode)) {
        return RegularFileRead::failure(path, std::make_error_code(std::errc::is_a_directory));
    }
    if (!S_ISREG(status.st_mode)) {
        return RegularFileRead::failure(path, "not a regular file", std::errc::invalid_argument);
    }
    if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        return RegularFileRead::largerThan(path, maxBytes);
    }

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size) + kReadPadding);
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            // The file may have grown since it was measured: one byte tells, before the buffer
            // grows (growing it at the end of every file would copy the whole of it).
            char probe = 0;
            const ssize_t extra = ::read(file.get(), &probe, 1);
            if (extra == 0) {
                break;
            }
            if (extra < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return RegularFileRead::failure(path, lastError());
            }
            if (bytes.size() >= maxBytes) {
                return RegularFileRead::largerThan(path, maxBytes);
            }
            bytes.push_back(probe);
            ++filled;
            // Read on, within the limit.
            bytes.resize(std::min(maxBytes, bytes.size() + 65536));
            continue;
        }
        const ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return RegularFileRead::failure(path, lastError());
        }
        filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    return RegularFileRead::success(std::move(bytes));
}

CreatedFile PosixFileSystem::createExclusive(const std::filesystem::path& path,
                                             std::optional<std::uint32_t> permissions) {
    // With bits asked for, the file is the owner's alone until they are set: someone who
    // opened it while it was more open could keep reading what a private file is then given.
    const mode_t initial = permissions ? S_IRUSR | S_IWUSR : 0666;
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, initial);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        return {nullptr, lastError()};
    }
    if (permissions) {
        // Unlike the mode given to open, this is not cut down by the umask. When it fails (a
        // file system without the bits) the file stays private, the safe side.
        static_cast<void>(
            ::fchmod(descriptor, static_cast<mode_t>(*permissions) & kPermissionBits));
    }
    return {std::make_unique<PosixWritableFile>(descriptor), {}};
}

std::error_code PosixFileSystem::append(const std::filesystem::path& path, std::string_view text) {
    // A link planted at the path would take the text wherever it points. Non-blocking, so that
    // opening a pipe does not wait for a reader; it is refused below.
    const int fd = ::open(
        path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        return lastError();
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const auto error = lastError();
        ::close(fd);
        return error;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::make_error_code(std::errc::invalid_argument);
    }
    const off_t formerSize = status.st_size;
    std::error_code error;
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = lastError();
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    if (error) {
        // A full disk may have taken half a batch: cut it off so that no partial line stays.
        (void)::ftruncate(fd, formerSize);
    }
    if (::close(fd) != 0 && !error) {
        error = lastError();
    }
    return error;
}

std::error_code PosixFileSystem::rename(const std::filesystem::path& from,
                                        const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : lastError();
}

std::error_code PosixFileSystem::renameWithoutReplacing(const std::filesystem::path& from,
                                                        const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return lastError();
    }
    // A file system without the no-replace flag: a second name that cannot replace anything,
    // then the first name goes. Should that fail, the second name goes again, so that one
    // file never ends up under two names.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return lastError();
    }
    if (::unlink(from.c_str()) != 0) {
        const std::error_code error = lastError();
        ::unlink(to.c_str());
        return error;
    }
    return {};
}

std::error_code PosixFileSystem::removeFile(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0 ? std::error_code{} : lastError();
}

std::error_code PosixFileSystem::createFolders(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return error;
}

std::error_code PosixFileSystem::removeEmptyFolder(const std::filesystem::path& path) {
    return ::rmdir(path.c_str()) == 0 ? std::error_code{} : lastError();
}

CreatedFolder PosixFileSystem::createUniqueFolder(const std::filesystem::path& parent,
                                                  std::string_view prefix) {
    std::string pattern = (parent.empty() ? std::string(".") : parent.string()) + "/";
    pattern += prefix;
    pattern += "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        return {lastError(), {}};
    }
    return {{}, std::filesystem::path(buffer.data())};
}

PosixFileSystem& PosixFileSystem::instance() {
    static PosixFileSystem fileSystem;
    return fileSystem;
}

}  // namespace corvane
