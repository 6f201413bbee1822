#pragma once

#include <memory>
#include <string>

#include "diagnostics/CompositeDiagnosticLogger.h"
#include "diagnostics/FileDiagnosticLogSink.h"
#include "diagnostics/FilteredDiagnosticLogger.h"
#include "diagnostics/InMemoryDiagnosticLogger.h"
#include "diagnostics/LogProfileResolver.h"

namespace corvane {

// The loggers of one process, wired the one way the application uses them: the in-memory
// history first (also taking the sink failures), the log file last, the profile's policy in
// front. Touches no file; the sink makes its folder on its first write.
struct DiagnosticLogStack {
    static constexpr const char* kProfileFallbackEvent = "diagnostics.log_profile_fallback";

    LogProfileResolution resolution;
    std::string logPath;
    std::shared_ptr<InMemoryDiagnosticLogger> history;
    std::shared_ptr<FileDiagnosticLogSink> fileSink;
    std::shared_ptr<CompositeDiagnosticLogger> composite;
    std::shared_ptr<FilteredDiagnosticLogger> logger;

    // The log file lies in `logsFolder` under the profile's name (stamped with the local start
    // time from the clock for support and development). When the resolution carries a warning,
    // the fallback event is recorded through the filtered logger.
    static DiagnosticLogStack create(const LogProfileResolution& resolution,
                                     const std::string& logsFolder,
                                     FileDiagnosticLogSink::Services services);
};

}  // namespace corvane
