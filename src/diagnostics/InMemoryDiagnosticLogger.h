#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "diagnostics/DiagnosticLogger.h"

namespace corvane {

// The bounded history of recent events, oldest first; the launch snapshot reads it.
class InMemoryDiagnosticLogger final : public DiagnosticLogger {
  public:
    static constexpr const char* kSensitiveMessage =
        "Diagnostic logs must not include screen, audio, credential, or raw stroke payloads.";

    // Keeps the newest `capacity` events of `initial`.
    explicit InMemoryDiagnosticLogger(std::size_t capacity,
                                      const std::vector<DiagnosticEvent>& initial = {});

    // Throws DiagnosticArgumentError for a sensitive event and stores nothing.
    void record(const DiagnosticEvent& event) override;
    // The last `limit` events, oldest first, as a snapshot that later records leave alone.
    std::vector<DiagnosticEvent> recentEvents(std::size_t limit) const;

    std::size_t capacity() const { return capacity_; }
    std::size_t size() const { return events_.size(); }

  private:
    void trim();

    std::size_t capacity_;
    std::deque<DiagnosticEvent> events_;
};

}  // namespace corvane
