#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "diagnostics/DiagnosticLogger.h"
#include "diagnostics/LogFileAppender.h"
#include "diagnostics/LogFileWorker.h"
#include "diagnostics/LogLineEncoder.h"
#include "diagnostics/LogTextRedaction.h"
#include "storage/FileSystem.h"
#include "toolkit/async/Executor.h"
#include "toolkit/async/Future.h"
#include "toolkit/async/Timer.h"

namespace corvane {

// The log file: each event becomes one JSON line at once (record does no file I/O), and the
// buffered lines are appended in one batch at most 250 ms after the first unwritten one, with
// size rotation before each batch. Batch writes run one at a time, in order. File errors cost
// only the batch in hand and never reach the caller.
class FileDiagnosticLogSink final : public DiagnosticLogger,
                                    public std::enable_shared_from_this<FileDiagnosticLogSink> {
  private:
    struct Token {
        explicit Token() = default;
    };

  public:
    static constexpr std::chrono::milliseconds kFlushDelay{250};
    static constexpr const char* kSensitiveMessage =
        "Diagnostic logs must not include sensitive payloads.";

    // What the sink takes from the outside world; tests pass fakes.
    struct Services {
        toolkit::Executor* executor;
        std::shared_ptr<FileSystem> files;
        std::shared_ptr<LogFileWorker> worker;
        Clock clock = systemClock();
        LogTextRedaction redaction = {};
    };

    static std::shared_ptr<FileDiagnosticLogSink> create(std::string path, std::uint64_t maxBytes,
                                                         int maxFiles, Services services);
    FileDiagnosticLogSink(Token, std::string path, std::uint64_t maxBytes, int maxFiles,
                          Services services);
    FileDiagnosticLogSink(const FileDiagnosticLogSink&) = delete;
    FileDiagnosticLogSink& operator=(const FileDiagnosticLogSink&) = delete;

    // Throws DiagnosticArgumentError (sensitive event) or DiagnosticEncodingError; then nothing
    // is buffered.
    void record(const DiagnosticEvent& event) override;
    // Settles once every line buffered before the call has been written (or lost with a failed
    // batch). Never fails.
    toolkit::Future<void> flush();

    const std::string& path() const { return appender_->path(); }
    std::size_t pendingLineCount() const { return pendingLines_; }
    bool isWriting() const { return writeInFlight_.has_value(); }
    // Failed batches are not logged (that could only feed the failure back into the log);
    // these let a tool or a test see them.
    std::size_t droppedBatchCount() const { return droppedBatches_; }
    const std::optional<std::string>& lastWriteFailure() const { return lastWriteFailure_; }

  private:
    void finishWrite(const toolkit::Outcome<LogWriteResult>& outcome);

    toolkit::Executor* executor_;
    std::shared_ptr<LogFileWorker> worker_;
    Clock clock_;
    LogLineEncoder encoder_;
    std::shared_ptr<const LogFileAppender> appender_;
    std::string pendingText_;
    std::size_t pendingLines_ = 0;
    toolkit::OneShotTimer flushTimer_;
    std::optional<toolkit::Future<void>> writeInFlight_;
    std::size_t droppedBatches_ = 0;
    std::optional<std::string> lastWriteFailure_;
};

}  // namespace corvane
