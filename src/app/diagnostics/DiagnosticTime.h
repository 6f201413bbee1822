#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace corvane {

// An instant with microsecond resolution. Events carry the local time at which they were made;
// an instant is that moment, and local or UTC is only how it is written.
using DiagnosticTimestamp =
    std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;
using LocalTimestamp = std::chrono::local_time<std::chrono::microseconds>;

// The clock the diagnostics read; tests and tools fix it.
using DiagnosticClock = std::function<DiagnosticTimestamp()>;

DiagnosticTimestamp systemDiagnosticNow();
DiagnosticClock systemDiagnosticClock();
DiagnosticClock fixedDiagnosticClock(DiagnosticTimestamp instant);

// Wall-clock time in the process's time zone (TZ), and back. A local time that does not exist
// or cannot be represented gives nullopt.
LocalTimestamp toLocalTime(DiagnosticTimestamp instant);
std::optional<DiagnosticTimestamp> fromLocalTime(LocalTimestamp local);

// "2025-03-01T13:05:09.123Z", or "...09.123456Z" when the microseconds are not zero.
std::string formatUtcTimestamp(DiagnosticTimestamp instant);

}  // namespace corvane
