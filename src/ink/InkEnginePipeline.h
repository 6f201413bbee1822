#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ink/InkEngine.h"
#include "ink/InkEngineFallbackEvent.h"
#include "ink/InkEngineFeatureFlag.h"

namespace corvane {

// The one ink engine the application holds. Every operation runs on the pen-dynamics library
// engine and falls back to the in-app engine when the feature flag switches the library off or
// the library engine throws; each fallback is reported to a callback before the fallback runs.
// Whether the library is used is decided once, at construction: a failed operation does not
// switch it off, the next one tries it again. Immutable; runs on the UI thread.
class InkEnginePipeline final : public InkEngine {
  public:
    using FallbackCallback = InkEngineFallbackCallback;
    // Builds the library engine, or throws.
    using EngineFactory = std::function<std::unique_ptr<InkEngine>()>;
    // Microseconds on a monotonic clock; only differences are used.
    using MonotonicClock = std::function<std::int64_t()>;

    static MonotonicClock steadyClock();

    // `fallback` is the in-app engine (a VellumInkEngineFallback in the application) and must not
    // be null. With the flag on, calls the factory once: an engine it returns serves first; a
    // throw (or no engine) is reported as `kilnInitializationFailed` and the fallback serves.
    // With the flag off the factory is not called and nothing is reported here. Never throws.
    static InkEnginePipeline create(std::shared_ptr<const InkEngine> fallback,
                                    const InkEngineFeatureFlag& featureFlag,
                                    FallbackCallback onFallback, const EngineFactory& engineFactory,
                                    MonotonicClock clock = steadyClock());

    // The engine's availability while the library is enabled; otherwise degraded with
    // InkEngineAvailability::kDisabledMessage.
    InkEngineAvailability availability() const override;
    std::vector<ProcessedInkDab> processPressurePen(
        std::span<const InkInputSample> samples,
        const PressurePenSettings& settings) const override;
    std::vector<ProcessedInkDab> processPressurePenBatch(const InkInputBatch& batch,
                                                         const PressurePenSettings& settings) const;
    ProcessedStrokeFrame processPressurePenFrame(const InkInputBatch& batch, std::int64_t argbColor,
                                                 std::int64_t sequence,
                                                 const PressurePenSettings& settings,
                                                 const std::string& strokeId) const override;

    // The engine tried first: the fallback itself when the library is switched off or could not
    // be built.
    const InkEngine& engine() const { return *engine_; }
    const InkEngine& fallback() const { return *fallback_; }
    // False only when the feature flag switched the library engine off.
    bool kilnEnabled() const { return kilnEnabled_; }
    // The message of every `kilnDisabled` event.
    const std::string& disabledMessage() const { return disabledMessage_; }

  private:
    InkEnginePipeline(std::shared_ptr<const InkEngine> engine,
                      std::shared_ptr<const InkEngine> fallback, bool kilnEnabled,
                      FallbackCallback onFallback, std::string disabledMessage,
                      MonotonicClock clock);

    template <class Operation>
    auto processWithFallback(std::size_t sampleCount, const Operation& operation) const;
    void recordFallback(InkEngineFallbackReason reason, std::size_t sampleCount,
                        std::int64_t elapsedMicros, std::string message) const;

    std::shared_ptr<const InkEngine> engine_;
    std::shared_ptr<const InkEngine> fallback_;
    bool kilnEnabled_;
    FallbackCallback onFallback_;
    std::string disabledMessage_;
    MonotonicClock clock_;
};

}  // namespace corvane
