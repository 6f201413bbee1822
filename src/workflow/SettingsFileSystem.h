#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

#include "workflow/StagedWriteFileSystem.h"

namespace corvane {

// The file operations of the settings store, behind an interface so that tests can make reads
// and folder creation fail (the tests run as root, where permissions do not).
class SettingsFileSystem {
  public:
    enum class Entry { missing, file, folder, other };

    struct ReadResult {
        std::string bytes;
        std::error_code error;
        bool tooLarge = false;  // more than the limit given; nothing returned
    };

    virtual ~SettingsFileSystem() = default;

    // What is at `path`, following links.
    virtual Entry entryAt(const std::filesystem::path& path) = 0;
    virtual ReadResult readAll(const std::filesystem::path& path, std::size_t maxBytes) = 0;
    // Creates the folder and every missing parent; no error when it exists.
    virtual std::error_code createFolders(const std::filesystem::path& path) = 0;
    // The operations of the staged write that replaces the file.
    virtual StagedWriteFileSystem& stagedWrites() = 0;
};

// The real file system.
class PosixSettingsFileSystem final : public SettingsFileSystem {
  public:
    Entry entryAt(const std::filesystem::path& path) override;
    ReadResult readAll(const std::filesystem::path& path, std::size_t maxBytes) override;
    std::error_code createFolders(const std::filesystem::path& path) override;
    StagedWriteFileSystem& stagedWrites() override {
        return PosixStagedWriteFileSystem::instance();
    }

    // One shared instance; it holds no state.
    static PosixSettingsFileSystem& instance();
};

}  // namespace corvane
