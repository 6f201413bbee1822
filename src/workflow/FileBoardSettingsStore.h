#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "app/diagnostics/DiagnosticLogger.h"
#include "storage/PosixFileSystem.h"
#include "time/Clock.h"
#include "workflow/SettingsStore.h"

namespace corvane {

// The settings store over one file ("settings.json" in the settings folder). Keeps nothing
// between calls. Each failure is recorded as a "settings.load_failed" or "settings.save_failed"
// warning with the properties "code" and "message". A load never changes the file, and a failed
// save leaves the previous file as it was.
class FileBoardSettingsStore final : public SettingsStore {
  public:
    static constexpr const char* kLoadFailedEvent = "settings.load_failed";
    static constexpr const char* kSaveFailedEvent = "settings.save_failed";
    // A settings file is a few kilobytes; anything this large is not one and is not read.
    static constexpr std::size_t kMaxFileBytes = std::size_t{16} * 1024 * 1024;

    FileBoardSettingsStore(std::filesystem::path file, std::shared_ptr<DiagnosticLogger> logger,
                           Clock clock = systemClock(),
                           FileSystem& fileSystem = PosixFileSystem::instance());

    const std::filesystem::path& file() const { return file_; }

    // Completes at once, on the current thread's executor.
    toolkit::Future<SettingsLoadResult> load() override;
    toolkit::Future<SettingsSaveResult> save(const BoardSettings& settings) override;

  private:
    SettingsLoadResult loadNow();
    SettingsSaveResult saveNow(const BoardSettings& settings);
    void recordFailure(const char* name, const SettingsFailure& failure) noexcept;

    std::filesystem::path file_;
    std::shared_ptr<DiagnosticLogger> logger_;
    Clock clock_;
    FileSystem* fileSystem_;
};

}  // namespace corvane
