#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "board/BoardSession.h"
#include "workflow/RecentSessionIndex.h"

namespace corvane {

enum class BoardSessionSaveStatus : std::uint8_t { saved, failure };
enum class BoardSessionLoadStatus : std::uint8_t { loaded, migrated, failure };
enum class BoardSessionStoreFailureCode : std::uint8_t {
    fileMissing,
    invalidJson,
    readFailed,
    decodeFailed,
    writeFailed,
};

// "loaded" / "migrated" / "failure"; "fileMissing", "invalidJson", ...
std::string_view boardSessionLoadStatusName(BoardSessionLoadStatus status);
std::string_view boardSessionStoreFailureCodeName(BoardSessionStoreFailureCode code);

class BoardSessionStoreFailure {
  public:
    BoardSessionStoreFailure(BoardSessionStoreFailureCode code, std::string message)
        : code_(code), message_(std::move(message)) {}

    BoardSessionStoreFailureCode code() const { return code_; }
    const std::string& message() const { return message_; }

  private:
    BoardSessionStoreFailureCode code_;
    std::string message_;
};

// The answer of a save. `file` is the session file's path, also on failure. `failure` only with
// status failure (the file was not written, the index not touched); `indexFailure` only with
// status saved, when the file was written but the recent-session index could not be updated.
class BoardSessionSaveResult {
  public:
    static BoardSessionSaveResult saved(std::string file,
                                        std::optional<BoardSessionStoreFailure> indexFailure) {
        BoardSessionSaveResult result(BoardSessionSaveStatus::saved, std::move(file));
        result.indexFailure_ = std::move(indexFailure);
        return result;
    }
    static BoardSessionSaveResult failed(std::string file, BoardSessionStoreFailure failure) {
        BoardSessionSaveResult result(BoardSessionSaveStatus::failure, std::move(file));
        result.failure_.emplace(std::move(failure));
        return result;
    }

    BoardSessionSaveStatus status() const { return status_; }
    const std::string& file() const { return file_; }
    const std::optional<BoardSessionStoreFailure>& failure() const { return failure_; }
    const std::optional<BoardSessionStoreFailure>& indexFailure() const { return indexFailure_; }

  private:
    BoardSessionSaveResult(BoardSessionSaveStatus status, std::string file)
        : status_(status), file_(std::move(file)) {}

    BoardSessionSaveStatus status_;
    std::string file_;
    std::optional<BoardSessionStoreFailure> failure_;
    std::optional<BoardSessionStoreFailure> indexFailure_;
};

// The answer of a load: the session read (a new empty board on failure).
class BoardSessionLoadResult {
  public:
    static BoardSessionLoadResult loaded(BoardSessionLoadStatus status, BoardSessionPtr session) {
        return BoardSessionLoadResult(status, std::move(session));
    }
    static BoardSessionLoadResult failed(BoardSessionStoreFailure failure) {
        BoardSessionLoadResult result(BoardSessionLoadStatus::failure, BoardSession::newBoard());
        result.failure_.emplace(std::move(failure));
        return result;
    }

    BoardSessionLoadStatus status() const { return status_; }
    const BoardSessionPtr& session() const { return session_; }
    const std::optional<BoardSessionStoreFailure>& failure() const { return failure_; }

  private:
    BoardSessionLoadResult(BoardSessionLoadStatus status, BoardSessionPtr session)
        : status_(status), session_(std::move(session)) {}

    BoardSessionLoadStatus status_;
    BoardSessionPtr session_;
    std::optional<BoardSessionStoreFailure> failure_;
};

// The answer of listing the recent sessions: the list, or (when the sessions folder or one of
// its files could not be examined) a readFailed failure and an empty index, in which case the
// caller keeps the list it had.
class RecentSessionsResult {
  public:
    static RecentSessionsResult listed(RecentSessionIndex index) {
        return RecentSessionsResult(std::move(index));
    }
    static RecentSessionsResult failed(BoardSessionStoreFailure failure) {
        RecentSessionsResult result{RecentSessionIndex()};
        result.failure_.emplace(std::move(failure));
        return result;
    }

    bool succeeded() const { return !failure_.has_value(); }
    const RecentSessionIndex& index() const { return index_; }
    const std::optional<BoardSessionStoreFailure>& failure() const { return failure_; }

  private:
    explicit RecentSessionsResult(RecentSessionIndex index) : index_(std::move(index)) {}

    RecentSessionIndex index_;
    std::optional<BoardSessionStoreFailure> failure_;
};

}  // namespace corvane
