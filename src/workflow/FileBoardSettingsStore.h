#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "diagnostics/DiagnosticLogger.h"
#include "storage/PosixFileSystem.h"
#include "time/Clock.h"
#include "workflow/SettingsStore.h"

namespace corvane {

// The settings store over one file ("settings.json" in the settings folder). Each failure is
// recorded as a "settings.load_failed" or "settings.save_failed" warning with the properties
// "code" and "message". A load never changes the file, and a failed save leaves the previous file
// as it was.
//
// A file that failed to load is the presenter's only copy of their settings, and the first save
// after that load would replace it. So before that save writes, the file is moved aside to a
// free sibling name, "settings.json.unreadable-<UTC stamp>" (then "-2", "-3", ...), and the
// warning "settings.unreadable_moved_aside" names the new file. When it cannot be moved, the
// save fails and writes nothing. This is the one thing the store remembers between calls.
class FileBoardSettingsStore final : public SettingsStore {
  public:
    static constexpr const char* kLoadFailedEvent = "settings.load_failed";
    static constexpr const char* kSaveFailedEvent = "settings.save_failed";
    static constexpr const char* kMovedAsideEvent = "settings.unreadable_moved_aside";
    static constexpr std::string_view kUnreadableSuffix = ".unreadable-";
    // Sibling names tried before giving up (and failing the save) when all are taken.
    static constexpr int kMaxMoveAsideNames = 100;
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
    // Moves a file that failed to load out of the way of the next write; the reason otherwise.
    std::optional<SettingsFailure> moveUnreadableFileAside();
    void record(const char* name, DiagnosticProperties properties) noexcept;
    void recordFailure(const char* name, const SettingsFailure& failure) noexcept;

    std::filesystem::path file_;
    std::shared_ptr<DiagnosticLogger> logger_;
    Clock clock_;
    FileSystem* fileSystem_;
    // Set by a load that failed on something at the path, until that is moved aside.
    bool unreadableFileInPlace_ = false;
};

}  // namespace corvane
