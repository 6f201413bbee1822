/*
 * Loads and saves one settings file through the injected file system and reports the outcome as a
 * result value inside a future that is already complete. load and save are thin wrappers: the work
 * runs in loadNow and saveNow, where a local fail step logs a warning and builds the failure
 * result. The two share unreadableFileInPlace_: a load clears it and sets it again on failure, and
 * a later save that finds it set moves the old file aside before writing. Nothing here locks that
 * flag, so calls on one store must not overlap.
 */
#include "workflow/FileBoardSettingsStore.h"

#include <utility>

#include "storage/StagedFileWrite.h"
#include "time/IsoTime.h"
#include "workflow/SettingsFileCodec.h"

namespace corvane {

// Only the address of the file system is kept, so it must outlive the store. The logger is used
// without a null check and must be a real object.
FileBoardSettingsStore::FileBoardSettingsStore(std::filesystem::path file,
                                               std::shared_ptr<DiagnosticLogger> logger,
                                               Clock clock, FileSystem& fileSystem)
    : file_(std::move(file)),
      logger_(std::move(logger)),
      clock_(std::move(clock)),
      fileSystem_(&fileSystem) {}

// loadNow runs on the calling thread while the arguments are evaluated, so the file has been read
// by the time the caller holds the future.
toolkit::Future<SettingsLoadResult> FileBoardSettingsStore::load() {
    return toolkit::Future<SettingsLoadResult>::ready(loadNow(),
                                                      toolkit::Executor::requireCurrent());
}

toolkit::Future<SettingsSaveResult> FileBoardSettingsStore::save(const BoardSettings& settings) {
    return toolkit::Future<SettingsSaveResult>::ready(saveNow(settings),
                                                      toolkit::Executor::requireCurrent());
}

SettingsLoadResult FileBoardSettingsStore::loadNow() {
    // Cleared first so that the flag speaks for the latest load alone: when a file that failed
    // once is loaded again with success, the next save replaces it directly.
    unreadableFileInPlace_ = false;
    const auto fail = [this](SettingsFailure failure) {
        // Every failure comes from something at the path (a failure before it was examined
        // finds nothing to move later).
        unreadableFileInPlace_ = true;
        // Logged before the move below, which may leave the message empty.
        recordFailure(kLoadFailedEvent, failure);
        return SettingsLoadResult{SettingsLoadStatus::failure, BoardSettings(), std::move(failure)};
    };
    try {
        // A folder where the file should be is no settings file either, and neither is a path
        // that cannot be examined.
        const FileStatus entry = fileSystem_->status(file_, Links::follow);
        // These cases log nothing and leave the flag clear, so a first run without a settings file
        // is silent and its first save moves nothing.
        if (entry.error || !entry.exists() || entry.kind == FileKind::folder) {
            return {SettingsLoadStatus::defaultsUsed, BoardSettings(), std::nullopt};
        }
        if (entry.kind != FileKind::regularFile) {
            return fail({SettingsFailureCode::readFailed,
                         "Settings path '" + file_.string() + "' is not a regular file."});
        }
        RegularFileRead read = fileSystem_->readRegularFile(file_, kMaxFileBytes);
        // The limit is 16 * 1024 * 1024, so the message reads 16777216 bytes.
        if (read.status == RegularFileRead::Status::tooLarge) {
            return fail({SettingsFailureCode::readFailed,
                         "Settings file '" + file_.string() + "' is larger than " +
                             std::to_string(kMaxFileBytes) + " bytes."});
        }
        // The file can vanish between the status call and the read. That case gets an error code
        // of its own so that the message has a reason to print; the flag is set all the same, and
        // the next save clears it when it finds nothing at the path.
        if (read.status != RegularFileRead::Status::read) {
            const std::error_code error =
                read.status == RegularFileRead::Status::missing
                    ? std::make_error_code(std::errc::no_such_file_or_directory)
                    : read.error;
            return fail({SettingsFailureCode::readFailed,
                         "Cannot read settings file '" + file_.string() + "': " + error.message()});
        }
        auto decoded = SettingsFileCodec::decode(read.bytes);
        // A decoding failure keeps the code and message chosen by the codec instead of becoming
        // readFailed.
        if (auto* failure = std::get_if<SettingsFailure>(&decoded)) {
            return fail(std::move(*failure));
        }
        return {SettingsLoadStatus::loaded, std::move(std::get<BoardSettings>(decoded)),
                std::nullopt};
    } catch (const std::exception& error) {
        return fail({SettingsFailureCode::readFailed, error.what()});
    }
}

SettingsSaveResult FileBoardSettingsStore::saveNow(const BoardSettings& settings) {
    const auto fail = [this](SettingsFailure failure) {
        recordFailure(kSaveFailedEvent, failure);
        return SettingsSaveResult{SettingsSaveStatus::failure, std::move(failure)};
    };
    try {
        const auto folder = file_.parent_path();
        // A bare file name such as "settings.json" has an empty parent path; it refers to the
        // working directory and there is no folder to create.
        if (!folder.empty()) {
            if (const auto error = fileSystem_->createFolders(folder)) {
                return fail({SettingsFailureCode::writeFailed, "Cannot create settings folder '" +
                                                                   folder.string() +
                                                                   "': " + error.message()});
            }
        }
        // Encoding comes before the move and the write, so settings that cannot be encoded leave
        // the file at the path untouched.
        auto encoded = SettingsFileCodec::encode(settings);
        if (auto* failure = std::get_if<SettingsFailure>(&encoded)) {
            return fail(std::move(*failure));
        }
        // A successful move clears the flag. If the write below then fails, the old content stays
        // under its new name and the next save writes without a second move.
        if (unreadableFileInPlace_) {
            if (auto failure = moveUnreadableFileAside()) {
                return fail(std::move(*failure));
            }
        }
        const auto written =
            writeFileWithStaging(file_, std::get<std::string>(encoded), *fileSystem_);
        if (!written.succeeded()) {
            return fail({SettingsFailureCode::writeFailed, written.error()->message});
        }
        return {SettingsSaveStatus::saved, std::nullopt};
    } catch (const std::exception& error) {
        return fail({SettingsFailureCode::writeFailed, error.what()});
    }
}

// Returns none when the path is free for the write. On a failure the flag stays set, so the next
// save tries the move again instead of overwriting the file.
std::optional<SettingsFailure> FileBoardSettingsStore::moveUnreadableFileAside() {
    const auto cannotMove = [this](const std::string& reason) {
        return SettingsFailure{
            SettingsFailureCode::writeFailed,
            "Cannot move the unreadable settings file '" + file_.string() + "' aside: " + reason};
    };
    // Looks at the entry itself, unlike the load, because a rename moves a link and not the file
    // it points to.
    const FileStatus entry = fileSystem_->status(file_, Links::doNotFollow);
    if (entry.error) {
        return cannotMove(entry.error.message());
    }
    if (!entry.exists()) {
        // Gone meanwhile: nothing is left to lose.
        unreadableFileInPlace_ = false;
        return std::nullopt;
    }
    // The clock is read once, so all attempts share one stamp: 2024-03-05 07:08:09 UTC gives
    // "settings.json.unreadable-20240305T070809Z". Stamps count whole seconds, so two moves within
    // one second need the numbered names.
    const std::string base = file_.filename().string() + std::string(kUnreadableSuffix) +
                             formatCompactUtcStamp(clock_());
    for (int attempt = 1; attempt <= kMaxMoveAsideNames; ++attempt) {
        const std::string name = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // Renaming without replacing keeps files set aside earlier, and leaves no gap between
        // checking a name and taking it. The target is in the same folder as the source.
        const std::error_code error =
            fileSystem_->renameWithoutReplacing(file_, file_.parent_path() / name);
        if (!error) {
            unreadableFileInPlace_ = false;
            DiagnosticProperties properties;
            properties.emplace("movedTo", name);
            record(kMovedAsideEvent, std::move(properties));
            return std::nullopt;
        }
        // Only a taken name is worth another attempt; other errors are not about the name and end
        // the loop at once.
        if (error != std::errc::file_exists) {
            return cannotMove(error.message());
        }
    }
    return cannotMove("every name up to '" + base + "-" + std::to_string(kMaxMoveAsideNames) +
                      "' is taken");
}

void FileBoardSettingsStore::record(const char* name, DiagnosticProperties properties) noexcept {
    try {
        // The clock call and the building of the event sit inside the try as well, since an
        // exception leaving a noexcept function would end the program.
        logger_->record(DiagnosticEvent(DiagnosticCategory::settings, name,
                                        DiagnosticSeverity::warning, clock_(),
                                        std::move(properties)));
    } catch (...) {
        // Diagnostics never disturb the caller.
    }
}

void FileBoardSettingsStore::recordFailure(const char* name,
                                           const SettingsFailure& failure) noexcept {
    // Building the properties allocates before record and its own try are entered, so this
    // function needs a try of its own.
    try {
        DiagnosticProperties properties;
        properties.emplace("code", std::string(settingsFailureCodeName(failure.code)));
        properties.emplace("message", failure.message);
        record(name, std::move(properties));
    } catch (...) {
        // Diagnostics never disturb the caller.
    }
}

}  // namespace corvane
