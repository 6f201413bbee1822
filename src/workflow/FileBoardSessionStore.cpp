/*
 * Keeps board sessions as files in one folder, beside a separate index file of recent saves. A
 * save encodes the session, writes its file and then updates the index, so an index entry is
 * written only after its file. A load reads one file, decodes it and translates decoder failures
 * into store failure codes. Listing starts from the files in the folder and takes titles and times
 * from the index where the paths match. Standard exceptions raised along these paths become
 * failure results, or an empty index when the index is being read.
 */
#include "workflow/FileBoardSessionStore.h"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "json/JsonReader.h"
#include "storage/PosixFileSystem.h"
#include "storage/StagedFileWrite.h"
#include "toolkit/text/WhiteSpace.h"
#include "workflow/BoardSessionCodec.h"
#include "workflow/SessionFileName.h"

namespace corvane {

// A session read from disk is parsed in place only when the read leaves the parser its room.
static_assert(PosixFileSystem::kReadPadding >= JsonReader::kPadding);

namespace {

using Code = BoardSessionStoreFailureCode;

BoardSessionStoreFailure writeFailure(std::string message) {
    return {Code::writeFailed, std::move(message)};
}

std::optional<BoardSessionStoreFailure> createFolder(FileSystem& fileSystem,
                                                     const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, and then there is no folder to create.
    if (folder.empty()) {
        return std::nullopt;
    }
    // An error code tests true only when its value is not zero, so success falls through to the
    // empty result.
    if (const std::error_code error = fileSystem.createFolders(folder)) {
        return writeFailure("Cannot create folder " + folder.string() + ": " + error.message());
    }
    return std::nullopt;
}

std::optional<BoardSessionStoreFailure> writeText(const std::filesystem::path& file,
                                                  std::string_view text, FileSystem& fileSystem) {
    const StagedWriteResult written = writeFileWithStaging(file, text, fileSystem);
    if (!written.succeeded()) {
        return writeFailure(written.error()->message);
    }
    return std::nullopt;
}

}  // namespace

// The file system is kept as a pointer and not owned, so it must outlive the store.
FileBoardSessionStore::FileBoardSessionStore(std::filesystem::path directory,
                                             std::filesystem::path recentIndexFile, Clock clock,
                                             FileSystem& fileSystem)
    : directory_(std::move(directory)),
      recentIndexFile_(std::move(recentIndexFile)),
      clock_(std::move(clock)),
      fileSystem_(&fileSystem) {}

BoardSessionSaveResult FileBoardSessionStore::save(const BoardSession& session,
                                                   std::string_view title) const {
    // One instant names the file and dates the index entry.
    Instant now{};
    // Declared outside the try so that the catch can still report the path. It stays empty if the
    // clock or the naming throws.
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

    // The session file exists from here on, so a problem with the index must not turn the save
    // into a failure. That is why this step has its own try and reports through indexFailure.
    std::optional<BoardSessionStoreFailure> indexFailure;
    try {
        // The index entry gets the trimmed title, so " Plan " is listed as "Plan", and a title of
        // nothing but white space is listed as kUntitled. The entry's id is the save instant in
        // microseconds.
        const std::string_view trimmed = toolkit::trimWhiteSpace(title);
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
    if (auto failure = createFolder(*fileSystem_, directory_)) {
        return failure;
    }
    // Encoding gives no text when a number is not finite. This is checked before any write, so
    // such a session leaves no file, though the folder may already have been created.
    const std::optional<std::string> text = BoardSessionCodec::encode(session);
    if (!text) {
        return writeFailure(
            "Session holds a number that is not finite (not-a-number or infinity); it was not "
            "written.");
    }
    return writeText(file, *text, *fileSystem_);
}

std::optional<BoardSessionStoreFailure> FileBoardSessionStore::recordInIndex(
    RecentSessionEntry entry) const {
    // The whole index is read, changed in memory and written back. An index that cannot be read
    // counts as empty here, so a damaged one does not block the save.
    const RecentSessionIndex updated = readRecentIndex().addOrUpdate(std::move(entry));
    if (auto failure = createFolder(*fileSystem_, recentIndexFile_.parent_path())) {
        return failure;
    }
    return writeText(recentIndexFile_, updated.encode(), *fileSystem_);
}

// Gives an empty index when the file is missing, cannot be read or makes the reader or decoder
// throw. Callers therefore cannot tell these cases from an index without entries.
RecentSessionIndex FileBoardSessionStore::readRecentIndex() const {
    try {
        const RegularFileRead read =
            fileSystem_->readRegularFile(recentIndexFile_, kMaxIndexFileBytes);
        if (read.status != RegularFileRead::Status::read) {
            return {};
        }
        return RecentSessionIndex::decode(read.bytes);
    } catch (const std::exception&) {
        return {};
    }
}

BoardSessionLoadResult FileBoardSessionStore::load(const std::filesystem::path& file) const {
    try {
        RegularFileRead read = fileSystem_->readRegularFile(file, kMaxSessionFileBytes);
        // A missing file has its own code and is tested first, because the next check would report
        // it as readFailed.
        if (read.status == RegularFileRead::Status::missing) {
            return BoardSessionLoadResult::failed(
                {Code::fileMissing, "Session file does not exist."});
        }
        if (read.status != RegularFileRead::Status::read) {
            return BoardSessionLoadResult::failed({Code::readFailed, std::move(read.message)});
        }
        // Passing the capacity lets the parser work in the read buffer without copying it, given
        // the padding asserted at the top. The buffer must stay alive and unchanged during the
        // call.
        const BoardSessionDecodeResult decoded =
            BoardSessionCodec::decode(read.bytes, read.bytes.capacity());
        if (const auto& failure = decoded.failure()) {
            switch (failure->kind()) {
                case BoardSessionDecodeFailure::Kind::notJson:
                    // Text that is not UTF-8 counts as a failed read, not as invalid JSON. If
                    // jsonError is empty, both comparisons are false and the general invalidJson
                    // result below applies.
                    if (failure->jsonError() == JsonParseError::notUtf8) {
                        return BoardSessionLoadResult::failed(
                            {Code::readFailed,
                             "Cannot read " + file.string() + ": not UTF-8 text"});
                    }
                    if (failure->jsonError() == JsonParseError::numberOutOfRange) {
                        // The same words as the settings store's, for people reading either.
                        return BoardSessionLoadResult::failed(
                            {Code::invalidJson,
                             "Session file holds an unreadable number: " + failure->message()});
                    }
                    return BoardSessionLoadResult::failed({Code::invalidJson, failure->message()});
                case BoardSessionDecodeFailure::Kind::notAnObject:
                    return BoardSessionLoadResult::failed({Code::invalidJson, failure->message()});
                // Valid JSON that is not a readable session leaves the switch and becomes
                // decodeFailed, with a general message if the decoder gave none.
                case BoardSessionDecodeFailure::Kind::content:
                    break;
            }
            return BoardSessionLoadResult::failed(
                {Code::decodeFailed, failure->message().empty()
                                         ? "Session payload could not be decoded."
                                         : failure->message()});
        }
        // Failures have returned above, so a status other than decoded can only be migrated here.
        return BoardSessionLoadResult::loaded(decoded.status() == BoardSessionDecodeStatus::decoded
                                                  ? BoardSessionLoadStatus::loaded
                                                  : BoardSessionLoadStatus::migrated,
                                              decoded.session());
    } catch (const std::exception& error) {
        return BoardSessionLoadResult::failed({Code::readFailed, error.what()});
    }
}

RecentSessionsResult FileBoardSessionStore::recentSessions() const {
    try {
        // The map below holds pointers to this index's entries, so the index must not be moved or
        // changed once the map is filled. The move in the early return happens before that.
        RecentSessionIndex index = readRecentIndex();

        const FolderListing folder = fileSystem_->listFolder(directory_);
        // Tested before the general error: without a sessions folder the index is returned as it
        // stands, its entries not checked against files.
        if (folder.error == std::errc::no_such_file_or_directory) {
            return RecentSessionsResult::listed(std::move(index));
        }
        if (folder.error) {
            return RecentSessionsResult::failed(
                {Code::readFailed,
                 "Cannot list " + directory_.string() + ": " + folder.error.message()});
        }

        // Where the index holds one path several times, the last (oldest) entry wins.
        std::unordered_map<std::string, const RecentSessionEntry*> known;
        for (const RecentSessionEntry& entry : index.entries()) {
            known[entry.path()] = &entry;
        }

        std::vector<RecentSessionEntry> listed;
        for (const FolderEntry& found : folder.entries) {
            if (!SessionFileName::hasSessionSuffix(found.name)) {
                continue;
            }
            const std::filesystem::path path = directory_ / found.name;
            // The index file may lie in the sessions folder under a name with the session suffix,
            // and it must not be listed as a session.
            if (path == recentIndexFile_) {
                continue;
            }
            // Checked after the name filters, so an unrelated file that cannot be examined does no
            // harm. One with a session name fails the whole listing instead of silently dropping
            // out of it.
            if (found.status.error) {
                return RecentSessionsResult::failed(
                    {Code::readFailed,
                     "Cannot examine " + path.string() + ": " + found.status.error.message()});
            }
            // Links and other entries are never followed out of the folder.
            if (found.status.kind != FileKind::regularFile) {
                continue;
            }
            // The lookup compares path texts exactly. Saving records the same directory and name
            // joined in the same way, so saved files match; another spelling of the same path
            // would count as unknown.
            std::string pathText = path.string();
            const auto entry = known.find(pathText);
            if (entry != known.end()) {
                // Identity, title and save time come from the index, not from the file. Index
                // entries without a matching file in the folder are never reached, so they drop
                // out of the list.
                listed.emplace_back(entry->second->id(), entry->second->title(),
                                    std::move(pathText), entry->second->savedAt(),
                                    entry->second->savedAtNotation());
            } else {
                std::string title = SessionFileName::titleFromPath(pathText);
                // A file the index does not know uses its path as id, a title derived from the
                // path and its modification time as save time. The path text is needed twice, so
                // it is copied here, not moved.
                listed.emplace_back(pathText, std::move(title), pathText, found.status.modified);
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
