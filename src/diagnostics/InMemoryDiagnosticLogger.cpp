/*
 * Keeps a bounded queue in which a new event goes in at the back and the oldest leave from the
 * front. The sensitive-data check runs before the queue is touched, so a rejected event displaces
 * nothing.
 */
#include "diagnostics/InMemoryDiagnosticLogger.h"

#include <algorithm>
#include <iterator>

#include "diagnostics/DiagnosticErrors.h"

namespace corvane {

InMemoryDiagnosticLogger::InMemoryDiagnosticLogger(std::size_t capacity,
                                                   const std::vector<DiagnosticEvent>& initial)
    : capacity_(capacity) {
    // With capacity 3 and five initial events, skip is 2 and the last three stay.
    const std::size_t skip = initial.size() > capacity_ ? initial.size() - capacity_ : 0;
    events_.assign(initial.begin() + static_cast<std::ptrdiff_t>(skip), initial.end());
}

void InMemoryDiagnosticLogger::record(const DiagnosticEvent& event) {
    if (event.violatesSensitiveDataPolicy()) {
        throw DiagnosticArgumentError("event.properties", kSensitiveMessage, event.propertyKeys());
    }
    events_.push_back(event);
    trim();
}

void InMemoryDiagnosticLogger::trim() {
    while (events_.size() > capacity_) {
        events_.pop_front();
    }
}

std::vector<DiagnosticEvent> InMemoryDiagnosticLogger::recentEvents(std::size_t limit) const {
    // Clamped so the iterator arithmetic stays inside the queue.
    const std::size_t count = std::min(limit, events_.size());
    return {events_.end() - static_cast<std::ptrdiff_t>(count), events_.end()};
}

}  // namespace corvane
