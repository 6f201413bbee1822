/*
 * Carries out the log file operations on the real file system and reports failures as error codes
 * rather than exceptions. No file stays open between calls: an append opens the file, writes the
 * whole text or cuts back what it wrote, and closes it again.
 */
#include "app/diagnostics/PosixLogFileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace corvane {
namespace {

// Has to run straight after the failing call, because a later one, such as close, may overwrite
// errno.
std::error_code lastError() {
    return {errno, std::generic_category()};
}

}  // namespace

PathProbe PosixLogFileOperations::probe(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // A missing entry, or a path leading through something that is not a folder, is the answer
        // "does not exist" and not an error.
        if (errno == ENOENT || errno == ENOTDIR) {
            return {};
        }
        return {lastError(), false, 0};
    }
    const bool regular = S_ISREG(status.st_mode);
    return {{}, true, regular ? static_cast<std::uint64_t>(status.st_size) : 0};
}

std::error_code PosixLogFileOperations::createDirectories(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return error;
}

std::error_code PosixLogFileOperations::append(const std::string& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return lastError();
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const auto error = lastError();
        ::close(fd);
        return error;
    }
    // The length to return to when a write fails; this holds only while nobody else appends to the
    // file in the meantime.
    const off_t formerSize = status.st_size;
    std::error_code error;
    while (!text.empty()) {
        // write may take only part of the text: after 10 of 25 bytes the loop goes on with the
        // other 15. EINTR means a signal came before any byte was written, so the same call is
        // repeated.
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
    // close can report a delayed write error; an earlier error is kept, being the first cause.
    if (::close(fd) != 0 && !error) {
        error = lastError();
    }
    return error;
}

std::error_code PosixLogFileOperations::rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : lastError();
}

std::error_code PosixLogFileOperations::removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? std::error_code{} : lastError();
}

std::error_code PosixLogFileOperations::removeEmptyDirectory(const std::string& path) {
    return ::rmdir(path.c_str()) == 0 ? std::error_code{} : lastError();
}

CreatedDirectory PosixLogFileOperations::createUniqueDirectory(const std::string& parent,
                                                               std::string_view prefix) {
    // Without the ".", an empty parent would put the new folder in the root directory.
    std::string pattern = (parent.empty() ? std::string(".") : parent) + "/";
    pattern += prefix;
    pattern += "XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer ending in a
    // null character.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        return {lastError(), {}};
    }
    return {{}, std::string(buffer.data())};
}

}  // namespace corvane
