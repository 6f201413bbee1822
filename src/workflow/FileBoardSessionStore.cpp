#include "workflow/FileBoardSessionStore.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <limits>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "workflow/BoardSessionCodec.h"
#include "workflow/JsonDocument.h"
#include "workflow/RegularFileRead.h"
#include "workflow/SessionFileName.h"
#include "workflow/StagedFileWrite.h"
#include "workflow/WhiteSpace.h"

namespace corvane {

namespace {

using Code = BoardSessionStoreFailureCode;

BoardSessionStoreFailure writeFailure(std::string message) {
    return {Code::writeFailed, std::move(message)};
}

std::string errorText(int error) {
    return std::generic_category().message(error);
}

std::optional<BoardSessionStoreFailure> createFolder(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return std::nullopt;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return writeFailure("Cannot create folder " + folder.string() + ": " + error.message());
    }
    return std::nullopt;
}

std::optional<BoardSessionStoreFailure> writeJson(const std::filesystem::path& file,
                                                  const JsonDocument::Json& value,
                                                  StagedWriteFileSystem& fileSystem) {
    const StagedWriteResult written =
        writeFileWithStaging(file, JsonDocument::encode(value), fileSystem);
    if (!written.succeeded()) {
        return writeFailure(written.error()->message);
    }
    return std::nullopt;
}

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

class DirectoryHandle {
  public:
    explicit DirectoryHandle(DIR* directory) : directory_(directory) {}
    ~DirectoryHandle() {
        if (directory_ != nullptr) {
            ::closedir(directory_);
        }
    }
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;

    DIR* get() const { return directory_; }

  private:
    DIR* directory_;
};

}  // namespace

FileBoardSessionStore::FileBoardSessionStore(std::filesystem::path directory,
                                             std::filesystem::path recentIndexFile, Clock clock,
                                             StagedWriteFileSystem& fileSystem)
    : directory_(std::move(directory)),
      recentIndexFile_(std::move(recentIndexFile)),
      clock_(std::move(clock)),
      fileSystem_(&fileSystem) {}

BoardSessionSaveResult FileBoardSessionStore::save(const BoardSession& session,
                                                   std::string_view title) const {
    // One instant names the file and dates the index entry.
    Instant now{};
    std::filesystem::path file;
    try {
        now = clock_();
        file = directory_ / SessionFileName::forTitle(title, now);
        if (auto failure = writeSessionFile(session, file)) {
            return BoardSessionSaveResult::failed(file.string(), std::move(*failure));
        }
    } catch (const std::exception& error) {
        return BoardSessionSaveResult::failed(file.string(), writeFailure(error.what()));
    }

    std::optional<BoardSessionStoreFailure> indexFailure;
    try {
        const std::string_view trimmed = trimWhiteSpace(title);
        indexFailure = recordInIndex(RecentSessionEntry(
            std::to_string(epochMicros(now)),
            trimmed.empty() ? std::string(SessionFileName::kUntitled) : std::string(trimmed),
            file.string(), now));
    } catch (const std::exception& error) {
        indexFailure = writeFailure(error.what());
    }
    return BoardSessionSaveResult::saved(file.string(), std::move(indexFailure));
}

std::optional<BoardSessionStoreFailure> FileBoardSessionStore::writeSessionFile(
    const BoardSession& session, const std::filesystem::path& file) const {
    if (auto failure = createFolder(directory_)) {
        return failure;
    }
    const JsonDocument::Json map = BoardSessionCodec::toJsonMap(session);
    if (JsonDocument::findNonFiniteNumber(map)) {
        return writeFailure(
            "Session holds a number that is not finite (not-a-number or infinity); it was not "
            "written.");
    }
    return writeJson(file, map, *fileSystem_);
}

std::optional<BoardSessionStoreFailure> FileBoardSessionStore::recordInIndex(
    RecentSessionEntry entry) const {
    const RecentSessionIndex updated = readRecentIndex().addOrUpdate(std::move(entry));
    if (auto failure = createFolder(recentIndexFile_.parent_path())) {
        return failure;
    }
    return writeJson(recentIndexFile_, updated.toJsonMap(), *fileSystem_);
}

RecentSessionIndex FileBoardSessionStore::readRecentIndex() const {
    try {
        const RegularFileRead read = readRegularFile(recentIndexFile_, kMaxIndexFileBytes);
        if (read.status != RegularFileRead::Status::read) {
            return {};
        }
        const JsonDocument::ParseOutcome parsed = JsonDocument::parse(read.bytes);
        if (!parsed.document || !parsed.document->is_object()) {
            return {};
        }
        return RecentSessionIndex::fromJsonMap(*parsed.document);
    } catch (const std::exception&) {
        return {};
    }
}

BoardSessionLoadResult FileBoardSessionStore::load(const std::filesystem::path& file) const {
    try {
        RegularFileRead read = readRegularFile(file, kMaxSessionFileBytes);
        if (read.status == RegularFileRead::Status::missing) {
            return BoardSessionLoadResult::failed(
                {Code::fileMissing, "Session file does not exist."});
        }
        if (read.status != RegularFileRead::Status::read) {
            return BoardSessionLoadResult::failed({Code::readFailed, std::move(read.message)});
        }
        JsonDocument::ParseOutcome parsed = JsonDocument::parse(read.bytes);
        read.bytes = std::string();  // the text is no longer needed; free it before decoding
        if (parsed.error == JsonDocument::ParseError::notUtf8) {
            return BoardSessionLoadResult::failed(
                {Code::readFailed, "Cannot read " + file.string() + ": not UTF-8 text"});
        }
        if (!parsed.document) {
            return BoardSessionLoadResult::failed({Code::invalidJson, std::move(parsed.message)});
        }
        if (!parsed.document->is_object()) {
            return BoardSessionLoadResult::failed(
                {Code::invalidJson, "Session JSON root must be an object."});
        }
        const BoardSessionDecodeResult decoded = BoardSessionCodec::fromJsonMap(*parsed.document);
        if (decoded.status() == BoardSessionDecodeStatus::failure) {
            const bool hasMessage = decoded.failure() && !decoded.failure()->message().empty();
            return BoardSessionLoadResult::failed(
                {Code::decodeFailed, hasMessage ? decoded.failure()->message()
                                                : "Session payload could not be decoded."});
        }
        return BoardSessionLoadResult::loaded(decoded.status() == BoardSessionDecodeStatus::decoded
                                                  ? BoardSessionLoadStatus::loaded
                                                  : BoardSessionLoadStatus::migrated,
                                              decoded.session());
    } catch (const std::exception& error) {
        return BoardSessionLoadResult::failed({Code::readFailed, error.what()});
    }
}

RecentSessionsResult FileBoardSessionStore::recentSessions() const {
    const auto listingFailure = [this](int error) {
        return RecentSessionsResult::failed(
            {Code::readFailed, "Cannot list " + directory_.string() + ": " + errorText(error)});
    };
    try {
        RecentSessionIndex index = readRecentIndex();

        const DirectoryHandle folder(::opendir(directory_.c_str()));
        if (folder.get() == nullptr) {
            const int error = errno;
            if (error == ENOENT) {
                return RecentSessionsResult::listed(std::move(index));
            }
            return listingFailure(error);
        }

        // Where the index holds one path several times, the last (oldest) entry wins.
        std::unordered_map<std::string, const RecentSessionEntry*> known;
        for (const RecentSessionEntry& entry : index.entries()) {
            known[entry.path()] = &entry;
        }

        std::vector<RecentSessionEntry> listed;
        const int folderFd = ::dirfd(folder.get());
        while (true) {
            errno = 0;
            const dirent* found = ::readdir(folder.get());
            if (found == nullptr) {
                if (errno != 0) {
                    return listingFailure(errno);
                }
                break;
            }
            const std::string_view name = found->d_name;
            if (!SessionFileName::hasSessionSuffix(name)) {
                continue;
            }
            const std::filesystem::path path = directory_ / name;
            if (path == recentIndexFile_) {
                continue;
            }
            // Examined relative to the folder already opened and without following a link,
            // so that nothing outside the folder is ever reached.
            struct stat status {};
            if (::fstatat(folderFd, found->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                const int error = errno;
                if (error == ENOENT) {
                    continue;  // removed while we were listing
                }
                return RecentSessionsResult::failed(
                    {Code::readFailed,
                     "Cannot examine " + path.string() + ": " + errorText(error)});
            }
            if (!S_ISREG(status.st_mode)) {
                continue;
            }
            std::string pathText = path.string();
            const auto entry = known.find(pathText);
            if (entry != known.end()) {
                listed.emplace_back(entry->second->id(), entry->second->title(),
                                    std::move(pathText), entry->second->savedAt());
            } else {
                std::string title = SessionFileName::titleFromPath(pathText);
                listed.emplace_back(pathText, std::move(title), pathText, modificationTime(status));
            }
        }
        // Equal save times list in path order, whatever order the folder gives.
        std::sort(listed.begin(), listed.end(),
                  [](const RecentSessionEntry& a, const RecentSessionEntry& b) {
                      return a.path() < b.path();
                  });
        return RecentSessionsResult::listed(RecentSessionIndex(std::move(listed)));
    } catch (const std::exception& error) {
        return RecentSessionsResult::failed({Code::readFailed, error.what()});
    }
}

}  // namespace corvane
