#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

namespace corvane {

// A file opened by StagedWriteFileSystem::createExclusive. Closes itself when destroyed if the
// owner did not close it.
class StagedWriteFile {
  public:
    virtual ~StagedWriteFile() = default;

    // Writes every byte (partial writes and interruptions are retried).
    virtual std::error_code write(std::span<const std::uint8_t> bytes) = 0;
    // Pushes the written bytes to the storage device.
    virtual std::error_code flush() = 0;
    virtual std::error_code close() = 0;
};

// The few file operations a staged write needs, behind an interface so that tests can make any
// single step fail (the tests run as root, where permissions do not make writes fail).
class StagedWriteFileSystem {
  public:
    struct Created {
        std::unique_ptr<StagedWriteFile> file;  // present on success
        std::error_code error;
    };

    virtual ~StagedWriteFileSystem() = default;

    // Creates an empty file for writing; fails when anything (file, folder, link, even a
    // dangling one) already exists at `path`.
    virtual Created createExclusive(const std::filesystem::path& path) = 0;
    // Moves `from` to `to` in one step, replacing a file at `to`.
    virtual std::error_code rename(const std::filesystem::path& from,
                                   const std::filesystem::path& to) = 0;
    virtual std::error_code remove(const std::filesystem::path& path) = 0;
    // Whether anything exists at `path`, without following a final link.
    virtual bool exists(const std::filesystem::path& path) = 0;
};

// The real file system through POSIX calls.
class PosixStagedWriteFileSystem final : public StagedWriteFileSystem {
  public:
    Created createExclusive(const std::filesystem::path& path) override;
    std::error_code rename(const std::filesystem::path& from,
                           const std::filesystem::path& to) override;
    std::error_code remove(const std::filesystem::path& path) override;
    bool exists(const std::filesystem::path& path) override;

    // One shared instance; it holds no state.
    static PosixStagedWriteFileSystem& instance();
};

}  // namespace corvane
