#pragma once

#include <optional>
#include <string>
#include <utility>

#include "recording/RecordingWords.h"

namespace corvane {

// Why a recording transition was refused or failed. The messages of some refusals are left to
// the caller, which knows the words of its reason.
struct RecordingFailure {
    RecordingFailureReason reason = RecordingFailureReason::unknown;
    std::optional<std::string> message;

    bool operator==(const RecordingFailure&) const = default;
};

// The answer of a transition of the recording state machine: a value or a failure.
template <class T>
class RecordingTransitionResult {
  public:
    static RecordingTransitionResult success(T value) {
        return RecordingTransitionResult(std::nullopt, std::move(value));
    }
    static RecordingTransitionResult failed(RecordingFailure failure) {
        return RecordingTransitionResult(std::move(failure), std::nullopt);
    }

    bool succeeded() const { return !failure_.has_value(); }
    const std::optional<RecordingFailure>& failure() const { return failure_; }
    const std::optional<T>& value() const { return value_; }

    bool operator==(const RecordingTransitionResult&) const = default;

  private:
    RecordingTransitionResult(std::optional<RecordingFailure> failure, std::optional<T> value)
        : failure_(std::move(failure)), value_(std::move(value)) {}

    std::optional<RecordingFailure> failure_;
    std::optional<T> value_;
};

}  // namespace corvane
