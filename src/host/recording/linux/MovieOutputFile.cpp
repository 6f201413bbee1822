/*
 * Streams a movie into a locked temporary file beside the target and puts it under the target's
 * name only after flush, sync and close have succeeded. `create` makes the file and an FFmpeg
 * AVIOContext whose callbacks, `writePacket` and `seek`, carry the muxer's output to the
 * descriptor. A failure in a callback is stored through `fail` and comes back from `commit`. `fd_`
 * at -1 and `done_` at true mark what has already been let go, so `discard` and the destructor can
 * follow `commit` whatever its result.
 */
#include "host/recording/linux/MovieOutputFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>  // rename
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace corvane::host {

namespace fs = std::filesystem;

namespace {

constexpr int kBufferSize = 64 * 1024;

// The default WriteFunction. A replacement must keep the same contract: a short count is allowed,
// and a negative result leaves its reason in errno.
long writeToDescriptor(int fd, const std::uint8_t* data, std::size_t size) {
    return ::write(fd, data, size);
}

std::string systemError(int code) {
    return std::generic_category().message(code);
}

constexpr std::string_view kPartialSuffix = ".part";
constexpr std::size_t kUniqueLetters = 6;  // the XXXXXX that mkostemps replaces

// "<anything>.XXXXXX.part", X being what mkostemps puts there.
bool namesPartialMovie(std::string_view name) {
    constexpr std::size_t kTail = 1 + kUniqueLetters + kPartialSuffix.size();
    // The tail is 1 + 6 + 5 = 12 characters. "a.mp4.Ab3xYz.part" has 17, so the dot is expected at
    // index 5 and the unique letters are the six from index 6. A name of 12 characters or fewer
    // has nothing before the tail and is refused.
    if (name.size() <= kTail || !name.ends_with(kPartialSuffix) ||
        name[name.size() - kTail] != '.') {
        return false;
    }
    const std::string_view unique = name.substr(name.size() - kTail + 1, kUniqueLetters);
    return std::all_of(unique.begin(), unique.end(), [](char letter) {
        return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') ||
               (letter >= '0' && letter <= '9');
    });
}

// Removes `path` when it is a partial movie of this user (a private regular file) that no
// recording holds locked: one a killed program left behind.
void removeIfAbandoned(const fs::path& path) {
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a FIFO with a matching name from
    // blocking the open until a writer appears.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat opened {};
    // `opened` describes the file behind the descriptor, `named` what the path leads to once the
    // lock is held. Equal device and inode numbers show that the name still belongs to the file
    // that was checked and locked.
    struct stat named {};
    // Locked only when no live recording holds it; the lock then keeps a new one from taking it
    // before it is gone (names are never reused: creation is exclusive and random).
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        (opened.st_mode & (S_IRWXG | S_IRWXO)) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
        ::unlink(path.c_str());
    }
    ::close(fd);
}

void removeAbandonedPartials(const fs::path& folder) {
    std::error_code error;
    // A bare file name such as "movie.mp4" has an empty parent path, which stands for the current
    // folder. The error_code overloads make this best effort: an unreadable folder ends the loop
    // and does not stop the recording.
    for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, error), end;
         !error && entry != end; entry.increment(error)) {
        if (namesPartialMovie(entry->path().filename().native())) {
            removeIfAbandoned(entry->path());
        }
    }
}

}  // namespace

std::variant<std::unique_ptr<MovieOutputFile>, std::string> MovieOutputFile::create(
    const std::string& target, WriteFunction write) {
    std::error_code error;
    const fs::path path(target);
    // Follows symbolic links, so a link to a folder is refused as well. A missing target passes
    // both checks below.
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) {
        return target + " is a folder";
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return target + " is not a regular file";
    }
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), error);
        if (error) {
            return "cannot create the folder " + path.parent_path().string() + ": " +
                   error.message();
        }
    }
    removeAbandonedPartials(path.parent_path());
    // Exclusive and unguessable, so nothing else is ever opened or truncated; private (0600)
    // like the screen it holds.
    std::string pattern =
        target + "." + std::string(kUniqueLetters, 'X') + std::string(kPartialSuffix);
    // mkostemps writes the chosen letters into its argument, so it needs a writable,
    // null-terminated buffer; afterwards `name` holds the real path. The suffix length tells it
    // that the X's end five characters before the end.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemps(name.data(), static_cast<int>(kPartialSuffix.size()), O_CLOEXEC);
    if (fd < 0) {
        return "cannot create a file beside " + target + ": " + systemError(errno);
    }
    // Held while the file is written, and let go by the kernel when the program ends, however it
    // ends: that tells a live recording's file from a leftover.
    ::flock(fd, LOCK_EX | LOCK_NB);
    // From here the object owns the descriptor and the partial file: an early return destroys it,
    // which closes the one and removes the other.
    std::unique_ptr<MovieOutputFile> file(new MovieOutputFile(
        target, name.data(), fd, write ? std::move(write) : WriteFunction(writeToDescriptor)));
    // FFmpeg may free or replace this buffer, so it has to come from FFmpeg's allocator.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (buffer != nullptr) {
        file->io_ = avio_alloc_context(buffer, kBufferSize, 1, file.get(), nullptr,
                                       &MovieOutputFile::writePacket, &MovieOutputFile::seek);
    }
    // Without a context nobody else owns the buffer, so it is freed here; av_free accepts null
    // when the buffer itself could not be allocated.
    if (file->io_ == nullptr) {
        av_free(buffer);
        return std::string("out of memory");
    }
    return file;
}

MovieOutputFile::MovieOutputFile(std::string target, std::string partialPath, int fd,
                                 WriteFunction write)
    : target_(std::move(target)),
      partialPath_(std::move(partialPath)),
      fd_(fd),
      write_(std::move(write)) {}

MovieOutputFile::~MovieOutputFile() {
    if (!done_) {
        discard();
    }
    if (io_ != nullptr) {
        // Freeing the context does not free its buffer. The pointer is read from the context
        // because FFmpeg may have replaced the one allocated in `create`.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

std::optional<std::string> MovieOutputFile::error() const {
    const std::lock_guard lock(errorMutex_);
    return error_;
}

void MovieOutputFile::fail(const std::string& message) {
    const std::lock_guard lock(errorMutex_);
    // Later errors tend to be consequences of the first, so only the first is kept.
    if (!error_) {
        error_ = message;
    }
}

// Called by FFmpeg when its buffer is flushed. It loops until everything is written, since a write
// may be short: of 65536 bytes, 40000 may go first and 25536 next. Errors are returned as negative
// AVERROR codes.
int MovieOutputFile::writePacket(void* opaque, std::uint8_t* data, int size) {
    auto* file = static_cast<MovieOutputFile*>(opaque);
    if (file->error() || file->fd_ < 0) {
        return AVERROR(EIO);
    }
    std::size_t done = 0;
    const auto total = static_cast<std::size_t>(std::max(size, 0));
    while (done < total) {
        const long written = file->write_(file->fd_, data + done, total - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A result of zero sets no errno, so it is reported as a full disk; retrying it could
            // loop forever.
            const int code = written < 0 ? errno : ENOSPC;
            file->fail(systemError(code));
            return AVERROR(code);
        }
        done += static_cast<std::size_t>(written);
    }
    file->position_ += static_cast<std::int64_t>(total);
    // The size is the furthest position reached, not the sum of all writes. After 65536 bytes, a
    // seek back to 40 and a write of 8, the position is 48 and the size stays 65536.
    file->size_.store(std::max(file->size_.load(), file->position_));
    return size;
}

std::int64_t MovieOutputFile::seek(void* opaque, std::int64_t offset, int whence) {
    auto* file = static_cast<MovieOutputFile*>(opaque);
    // A question about the size, not a move: the position stays as it is.
    if (whence == AVSEEK_SIZE) {
        return file->size_.load();
    }
    if (file->error() || file->fd_ < 0) {
        return AVERROR(EIO);
    }
    // AVSEEK_FORCE is an FFmpeg flag that lseek does not know, so it is masked out of `whence`.
    const off_t moved = ::lseek(file->fd_, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    if (moved < 0) {
        const int code = errno;
        file->fail(systemError(code));
        return AVERROR(code);
    }
    file->position_ = static_cast<std::int64_t>(moved);
    return file->position_;
}

std::optional<std::string> MovieOutputFile::close() {
    if (fd_ < 0) {
        return std::nullopt;
    }
    std::optional<std::string> problem;
    // Synced before `commit` renames, so that the target's name is not given to data the disk has
    // yet to accept. The first problem is the one reported.
    if (::fsync(fd_) != 0) {
        problem = systemError(errno);
    }
    if (::close(fd_) != 0 && !problem) {
        problem = systemError(errno);
    }
    // Cleared even when close fails: Linux has released the number by then, and closing it again
    // could hit a file opened since.
    fd_ = -1;
    return problem;
}

std::optional<std::string> MovieOutputFile::commit() {
    // Pushes the buffered rest through `writePacket`. It returns nothing, so its outcome is read
    // from `error()` and from the context's own error field.
    avio_flush(io_);
    std::optional<std::string> problem = error();
    if (!problem && io_->error < 0) {
        problem = "cannot write " + target_ + ": " + systemError(AVUNERROR(io_->error));
    }
    if (const auto closing = close(); closing && !problem) {
        problem = "cannot write " + target_ + ": " + *closing;
    }
    if (problem) {
        discard();
        return problem;
    }
    // Set before the rename, because from here the partial path must not be unlinked: either the
    // movie has moved to the target, or it is kept for the user.
    done_ = true;
    if (::rename(partialPath_.c_str(), target_.c_str()) != 0) {
        const std::string reason = systemError(errno);
        // Out of the partial files' pattern, so that the next recording never takes it for a
        // leftover.
        const std::string kept =
            partialPath_.substr(0, partialPath_.size() - kPartialSuffix.size());
        // For example "a.mp4.Ab3xYz.part" becomes "a.mp4.Ab3xYz". If this fails too, the message
        // names the path the movie still has.
        const bool renamed = ::rename(partialPath_.c_str(), kept.c_str()) == 0;
        return "cannot save " + target_ + ": " + reason + "; the movie was kept as " +
               (renamed ? kept : partialPath_);
    }
    return std::nullopt;
}

// Can be called repeatedly, and after `commit`: each half runs only while there is something to
// release. Later writes find `fd_` negative and fail with EIO.
void MovieOutputFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!done_) {
        ::unlink(partialPath_.c_str());
        done_ = true;
    }
}

}  // namespace corvane::host
