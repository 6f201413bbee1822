#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "board/BoardSession.h"

namespace corvane {

enum class BoardSessionDecodeStatus : std::uint8_t {
    decoded,   // schema version 1
    migrated,  // no version, or version 0 or less: an older file of the same layout
    failure,
};

class BoardSessionDecodeFailure {
  public:
    explicit BoardSessionDecodeFailure(std::string message) : message_(std::move(message)) {}

    const std::string& message() const { return message_; }

  private:
    std::string message_;
};

// What a session file decoded to. On failure the session is a new empty board and nothing of
// the file is used.
class BoardSessionDecodeResult {
  public:
    static BoardSessionDecodeResult decoded(BoardSessionDecodeStatus status,
                                            BoardSessionPtr session) {
        return BoardSessionDecodeResult(status, std::move(session), std::nullopt);
    }
    static BoardSessionDecodeResult failed(std::string message) {
        return BoardSessionDecodeResult(BoardSessionDecodeStatus::failure, BoardSession::newBoard(),
                                        BoardSessionDecodeFailure(std::move(message)));
    }

    BoardSessionDecodeStatus status() const { return status_; }
    const BoardSessionPtr& session() const { return session_; }
    const std::optional<BoardSessionDecodeFailure>& failure() const { return failure_; }

  private:
    BoardSessionDecodeResult(BoardSessionDecodeStatus status, BoardSessionPtr session,
                             std::optional<BoardSessionDecodeFailure> failure)
        : status_(status), session_(std::move(session)), failure_(std::move(failure)) {}

    BoardSessionDecodeStatus status_;
    BoardSessionPtr session_;
    std::optional<BoardSessionDecodeFailure> failure_;
};

// The content of a board session file: background mode, current tool and the items with their
// styles and samples. State, history and return mode are not stored; a decoded session is a new
// board with that content. Values are read leniently (numbers as texts, unknown words take
// defaults), the structure strictly: one unreadable item, or two items with one id, refuse the
// whole file. Stateless.
class BoardSessionCodec {
  public:
    using Json = nlohmann::ordered_json;

    static constexpr std::int64_t kSchemaVersion = 1;

    // The file's text: keys in a fixed order, reals as JSON reals, times local ISO 8601 texts
    // without a zone. None when a number is not finite: such a file would not read back.
    static std::optional<std::string> encode(const BoardSession& session);

    // Never throws; every problem is a failure result. A value that is not an object reads as
    // an object without keys.
    static BoardSessionDecodeResult fromJsonMap(const Json& map);

    // One stroke sample in the file's form; none when its position or time cannot be read.
    static std::optional<InkInputSample> sampleFromJson(const Json& value);
};

}  // namespace corvane
