/*
 * Collects encoded events as lines in memory and writes them to the log file in batches through a
 * worker. Recording adds a line and starts a timer if none is running; the timer or an outside
 * caller then flushes. At most one write is in flight, and lines recorded meanwhile wait for the
 * next batch. A failed batch is counted and dropped, and its flush still completes normally.
 */
#include "diagnostics/FileDiagnosticLogSink.h"

#include <exception>
#include <utility>

#include "diagnostics/DiagnosticErrors.h"
#include "toolkit/async/ErrorText.h"

namespace corvane {

std::shared_ptr<FileDiagnosticLogSink> FileDiagnosticLogSink::create(std::string path,
                                                                     std::uint64_t maxBytes,
                                                                     int maxFiles,
                                                                     Services services) {
    // The sink must be owned by a shared_ptr, since flush relies on weak_from_this.
    return std::make_shared<FileDiagnosticLogSink>(Token{}, std::move(path), maxBytes, maxFiles,
                                                   std::move(services));
}

FileDiagnosticLogSink::FileDiagnosticLogSink(Token, std::string path, std::uint64_t maxBytes,
                                             int maxFiles, Services services)
    : executor_(services.executor),
      worker_(std::move(services.worker)),
      clock_(std::move(services.clock)),
      encoder_(std::move(services.redaction)),
      appender_(std::make_shared<const LogFileAppender>(std::move(path), maxBytes, maxFiles,
                                                        std::move(services.files))),
      flushTimer_(*services.executor) {}

void FileDiagnosticLogSink::record(const DiagnosticEvent& event) {
    if (event.violatesSensitiveDataPolicy()) {
        throw DiagnosticArgumentError("event.properties", kSensitiveMessage, event.propertyKeys());
    }
    // Encoding comes before any change to the buffer, so an event that cannot be encoded throws
    // and leaves the pending batch as it was.
    const std::string line = encoder_.encode(event, clock_());
    pendingText_ += line;
    pendingText_ += '\n';
    ++pendingLines_;
    if (!flushTimer_.isActive()) {
        // Measured from the first unwritten line: later lines join the batch, they do not
        // postpone it.
        flushTimer_.start(kFlushDelay, [this] { flush(); });
    }
}

toolkit::Future<void> FileDiagnosticLogSink::flush() {
    const std::weak_ptr<FileDiagnosticLogSink> weak = weak_from_this();
    if (writeInFlight_) {
        // Look again once it is done: another flush may have started the next batch meanwhile.
        toolkit::Executor* executor = executor_;
        // The weak pointer keeps a waiting flush from extending the sink's life; if the sink is
        // gone, the wait just ends.
        return writeInFlight_->then([weak, executor]() -> toolkit::Future<void> {
            if (const auto self = weak.lock()) {
                return self->flush();
            }
            return toolkit::Future<void>::ready({}, *executor);
        });
    }
    if (pendingLines_ == 0) {
        return toolkit::Future<void>::ready({}, *executor_);
    }
    // The text and the line count are taken together, so lines recorded from here on form a new
    // batch with its own timer.
    std::string batch = std::exchange(pendingText_, {});
    pendingLines_ = 0;
    flushTimer_.cancel();

    toolkit::Promise<void> finished(*executor_);
    // The job holds the appender and the batch itself and never touches the sink, so the write can
    // finish on another thread even after the sink is destroyed.
    worker_
        ->run([appender = appender_, batch = std::move(batch)] {
            return appender->appendBatch(batch);
        })
        .whenComplete([weak, finished](const toolkit::Outcome<LogWriteResult>& outcome) mutable {
            // State is updated before the promise settles, so a flush waiting on it finds no write
            // in flight and can start the next batch.
            if (const auto self = weak.lock()) {
                self->finishWrite(outcome);
            }
            finished.setValue();
        });
    // finishWrite clears this field, so the completion has to run after this assignment.
    writeInFlight_ = finished.future();
    return *writeInFlight_;
}

void FileDiagnosticLogSink::finishWrite(const toolkit::Outcome<LogWriteResult>& outcome) {
    writeInFlight_.reset();
    // A write fails in two ways: the job threw, leaving no value, or it returned a failure as its
    // value. An empty value means success and leaves the last failure text in place.
    if (!outcome.hasValue()) {
        ++droppedBatches_;
        lastWriteFailure_ = toolkit::errorText(outcome.error());
    } else if (outcome.value()) {
        ++droppedBatches_;
        lastWriteFailure_ = outcome.value()->message();
    }
}

}  // namespace corvane
