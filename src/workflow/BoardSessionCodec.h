#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "board/BoardSession.h"
#include "json/JsonReader.h"

namespace corvane {

enum class BoardSessionDecodeStatus : std::uint8_t {
    decoded,   // schema version 1
    migrated,  // no version, or version 0 or less: an older file of the same layout
    failure,
};

class BoardSessionDecodeFailure {
  public:
    enum class Kind : std::uint8_t {
        notJson,      // the text is not JSON (see `jsonError`)
        notAnObject,  // the text is JSON, but not an object
        content,      // the object is not a readable session
    };

    explicit BoardSessionDecodeFailure(std::string message)
        : kind_(Kind::content), message_(std::move(message)) {}
    BoardSessionDecodeFailure(Kind kind, std::string message)
        : kind_(kind), message_(std::move(message)) {}
    explicit BoardSessionDecodeFailure(JsonReadFailure failure)
        : kind_(Kind::notJson), message_(std::move(failure.message)), jsonError_(failure.error) {}

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    // Why the text is not JSON, for `Kind::notJson`.
    std::optional<JsonParseError> jsonError() const { return jsonError_; }

  private:
    Kind kind_;
    std::string message_;
    std::optional<JsonParseError> jsonError_;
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
        return failed(BoardSessionDecodeFailure(std::move(message)));
    }
    static BoardSessionDecodeResult failed(BoardSessionDecodeFailure failure) {
        return BoardSessionDecodeResult(BoardSessionDecodeStatus::failure, BoardSession::newBoard(),
                                        std::move(failure));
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
    static constexpr std::int64_t kSchemaVersion = 1;

    // The file's text: keys in a fixed order, reals as JSON reals, times local ISO 8601 texts
    // without a zone. None when a number is not finite: such a file would not read back.
    static std::optional<std::string> encode(const BoardSession& session);

    // The session of a file's text, read in one pass without building a document; local times
    // through the zone as it stands at the call. Never throws; every problem is a failure
    // result. `capacity` as JsonReader::read takes it: with room past the text it is not copied.
    static BoardSessionDecodeResult decode(std::string_view text, std::size_t capacity = 0);

    // One stroke sample in the file's form; none when its position or time cannot be read.
    static std::optional<InkInputSample> sampleFromJson(const nlohmann::ordered_json& value);
};

}  // namespace corvane
