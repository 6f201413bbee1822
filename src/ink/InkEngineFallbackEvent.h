#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ink/InkInputBatch.h"

namespace corvane {

// Why the in-app fallback engine served instead of the pen-dynamics library; written by name.
enum class InkEngineFallbackReason {
    kilnDisabled,                  // every operation while the feature flag is off
    kilnInitializationFailed,      // building the library engine threw
    kilnDynamicLibraryMissing,     // the library file was not found
    kilnDynamicLibraryLoadFailed,  // the file was found and failed to load
    kilnProcessingFailed,          // an operation of the library engine threw
};

std::string_view inkEngineFallbackReasonName(InkEngineFallbackReason reason);

// One fallback, as reported to the runtime's callback, which records it as the warning
// "ink_engine.fallback". Immutable value.
class InkEngineFallbackEvent {
  public:
    InkEngineFallbackEvent(InkEngineFallbackReason reason, std::int64_t sampleCount,
                           std::optional<InkSampleCoordinateSpace> coordinateSpace,
                           std::optional<std::int64_t> elapsedMicros, std::string message)
        : reason_(reason),
          sampleCount_(sampleCount),
          coordinateSpace_(coordinateSpace),
          elapsedMicros_(elapsedMicros),
          message_(std::move(message)) {}

    InkEngineFallbackReason reason() const { return reason_; }
    // Samples in the batch; 0 for events at construction.
    std::int64_t sampleCount() const { return sampleCount_; }
    // Set by the pipeline's per-operation events only.
    const std::optional<InkSampleCoordinateSpace>& coordinateSpace() const {
        return coordinateSpace_;
    }
    // Absent in the events of the library engine's factory.
    const std::optional<std::int64_t>& elapsedMicros() const { return elapsedMicros_; }
    // The error's text form; may be empty.
    const std::string& message() const { return message_; }

    // The event's diagnostic properties, in this order: "reason", "sampleCount",
    // "coordinateSpace" (when set), "elapsedMicros" (when set), "message" (when not empty).
    // The map type is the diagnostics' property map.
    nlohmann::ordered_json::object_t toDiagnosticProperties() const;

  private:
    InkEngineFallbackReason reason_;
    std::int64_t sampleCount_;
    std::optional<InkSampleCoordinateSpace> coordinateSpace_;
    std::optional<std::int64_t> elapsedMicros_;
    std::string message_;
};

// Where fallbacks are reported: takes every event without throwing, on the UI thread, inside the
// operation that reports it. The runtime records each as the warning "ink_engine.fallback".
using InkEngineFallbackCallback = std::function<void(const InkEngineFallbackEvent&)>;

}  // namespace corvane
