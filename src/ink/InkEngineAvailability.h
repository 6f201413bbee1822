#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Whether the pen-dynamics library engine serves; written by name.
enum class InkEngineAvailabilityState { available, degraded };

std::string_view inkEngineAvailabilityStateName(InkEngineAvailabilityState state);

// An engine's availability with an optional explanation. Immutable value.
class InkEngineAvailability {
  public:
    // The library engine's availability: no message.
    static InkEngineAvailability available() {
        return InkEngineAvailability(InkEngineAvailabilityState::available, std::nullopt);
    }
    static InkEngineAvailability degraded(std::string message) {
        return InkEngineAvailability(InkEngineAvailabilityState::degraded, std::move(message));
    }

    // The pipeline's availability while the feature flag keeps the library engine off.
    static constexpr std::string_view kDisabledMessage =
        "Kiln ink engine is disabled; using Vellum fallback.";
    // The fallback engine that the application builds at start-up.
    static constexpr std::string_view kUnavailableMessage =
        "Kiln ink engine is unavailable; using Vellum fallback.";

    InkEngineAvailabilityState state() const { return state_; }
    const std::optional<std::string>& message() const { return message_; }

    friend bool operator==(const InkEngineAvailability&, const InkEngineAvailability&) = default;

  private:
    InkEngineAvailability(InkEngineAvailabilityState state, std::optional<std::string> message)
        : state_(state), message_(std::move(message)) {}

    InkEngineAvailabilityState state_;
    std::optional<std::string> message_;
};

}  // namespace corvane
