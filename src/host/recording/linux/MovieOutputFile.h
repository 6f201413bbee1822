#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

struct AVIOContext;

namespace corvane::host {

// The file a movie is written into: created exclusively beside the target and renamed over it
// only when the movie is complete, so an existing movie survives a failed recording. The path is
// always a file: FFmpeg never sees it, so "pipe:1" or "tcp://..." cannot send the screen
// elsewhere. The first write error is kept: every later write fails too.
//
// The partial file is "<target>.XXXXXX.part", private to this user and locked (flock) while it
// is written. One that a killed program left behind is removed when the next movie is created
// in its folder.
//
// Written on the encoding thread; `bytesWritten` may be read from any thread.
class MovieOutputFile {
  public:
    // Writes bytes to a descriptor like write(2); the file system seam of the tests.
    using WriteFunction = std::function<long(int fd, const std::uint8_t* data, std::size_t size)>;

    // Refuses a target that exists and is not a regular file, and creates missing folders; then
    // removes the partial files of movies nobody writes any more from the target's folder.
    static std::variant<std::unique_ptr<MovieOutputFile>, std::string> create(
        const std::string& target, WriteFunction write = {});
    // Removes the partial file unless it was committed or kept.
    ~MovieOutputFile();
    MovieOutputFile(const MovieOutputFile&) = delete;
    MovieOutputFile& operator=(const MovieOutputFile&) = delete;

    // The writer FFmpeg's muxer writes through (owned by this object).
    AVIOContext* io() const { return io_; }
    std::int64_t bytesWritten() const { return size_.load(); }
    // The first write error, if any.
    std::optional<std::string> error() const;

    // Flushes, syncs and closes the file, then renames it over the target. On a failure before
    // the rename the partial file is removed; a failed rename keeps it as "<target>.XXXXXX" (the
    // message says where), which no later recording removes.
    std::optional<std::string> commit();
    // Closes and removes the partial file.
    void discard();

    const std::string& partialPath() const { return partialPath_; }

  private:
    MovieOutputFile(std::string target, std::string partialPath, int fd, WriteFunction write);

    static int writePacket(void* opaque, std::uint8_t* data, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);
    void fail(const std::string& message);
    std::optional<std::string> close();

    std::string target_;
    std::string partialPath_;
    int fd_;
    WriteFunction write_;
    AVIOContext* io_ = nullptr;
    std::int64_t position_ = 0;
    std::atomic<std::int64_t> size_{0};
    mutable std::mutex errorMutex_;
    std::optional<std::string> error_;
    bool done_ = false;
};

}  // namespace corvane::host
