#pragma once

#include <memory>
#include <string>

#include "diagnostics/FileDiagnosticLogSink.h"
#include "diagnostics/InlineLogFileWorker.h"
#include "support/FakeFileSystem.h"
#include "toolkit/async/ManualExecutor.h"

namespace corvane::testing {

inline constexpr const char* kLogPath = "/logs/corvane-release.log";

// A sink's world in virtual time: a manual executor, the in-memory file system, file work run
// as posted jobs, and a clock the test sets.
struct LogSinkHarness {
    toolkit::ManualExecutor executor;
    std::shared_ptr<FakeFileSystem> files = std::make_shared<FakeFileSystem>();
    std::shared_ptr<InlineLogFileWorker> worker = std::make_shared<InlineLogFileWorker>(executor);
    Instant now{std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + std::chrono::hours{13} +
                std::chrono::minutes{5} + std::chrono::seconds{9} +
                std::chrono::microseconds{123790}};

    FileDiagnosticLogSink::Services services(LogTextRedaction redaction = {}) {
        return {&executor, files, worker, [this] { return now; }, std::move(redaction)};
    }

    std::shared_ptr<FileDiagnosticLogSink> makeSink(const std::string& path = kLogPath,
                                                    std::uint64_t maxBytes = 1048576,
                                                    int maxFiles = 2) {
        return FileDiagnosticLogSink::create(path, maxBytes, maxFiles, services());
    }

    // Lets the batch timer fire and every write finish.
    void settle() { executor.advance(std::chrono::seconds{1}); }

    std::size_t appendCount() const {
        std::size_t count = 0;
        for (const auto& call : files->calls) {
            count += call.starts_with("append ") ? 1 : 0;
        }
        return count;
    }
};

}  // namespace corvane::testing
