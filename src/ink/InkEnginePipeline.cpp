/*
 * Runs each ink operation on a preferred engine and, when that throws, once more on the fallback.
 * create() settles the flag and the engine; after that the operations wrap their engine call in a
 * lambda and hand it to processWithFallback, which times it, catches errors and reports through
 * recordFallback. A failure changes no member, so the next call starts with the same engine again.
 * An exception from the fallback itself reaches the caller.
 */
#include "ink/InkEnginePipeline.h"

#include <chrono>
#include <exception>

namespace corvane {

namespace {

constexpr const char* kUnknownError = "unknown error";

// Caps the count at the int64 maximum, because a larger std::size_t would come out negative after
// the cast.
std::int64_t toInt64(std::size_t count) {
    return static_cast<std::int64_t>(
        std::min<std::size_t>(count, std::numeric_limits<std::int64_t>::max()));
}

}  // namespace

InkEnginePipeline::MonotonicClock InkEnginePipeline::steadyClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

InkEnginePipeline::InkEnginePipeline(std::shared_ptr<const InkEngine> engine,
                                     std::shared_ptr<const InkEngine> fallback, bool kilnEnabled,
                                     FallbackCallback onFallback, std::string disabledMessage,
                                     MonotonicClock clock)
    : engine_(std::move(engine)),
      fallback_(std::move(fallback)),
      kilnEnabled_(kilnEnabled),
      onFallback_(std::move(onFallback)),
      disabledMessage_(std::move(disabledMessage)),
      clock_(std::move(clock)) {}

InkEnginePipeline InkEnginePipeline::create(std::shared_ptr<const InkEngine> fallback,
                                            const InkEngineFeatureFlag& featureFlag,
                                            FallbackCallback onFallback,
                                            const EngineFactory& engineFactory,
                                            MonotonicClock clock) {
    // Both slots get the fallback, so engine() has an object to refer to even though no library
    // engine is built.
    if (!featureFlag.enabled()) {
        return InkEnginePipeline(fallback, fallback, false, std::move(onFallback),
                                 "Kiln ink engine is disabled by " + featureFlag.source() + ".",
                                 std::move(clock));
    }
    // The fallback fills the engine slot until the factory succeeds, so a failure below needs no
    // repair. The clock and callback now belong to the pipeline; the moved-from parameters must
    // not be used after this.
    InkEnginePipeline pipeline(fallback, fallback, true, std::move(onFallback),
                               "Kiln ink engine is disabled.", std::move(clock));
    const std::int64_t start = pipeline.clock_();
    std::string failure;
    try {
        // An empty factory counts as one that returned no engine; calling it would throw
        // std::bad_function_call and report a less helpful message.
        if (std::unique_ptr<InkEngine> engine = engineFactory ? engineFactory() : nullptr) {
            pipeline.engine_ = std::move(engine);
            return pipeline;
        }
        failure = "The ink engine factory returned no engine.";
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = kUnknownError;
    }
    pipeline.recordFallback(InkEngineFallbackReason::kilnInitializationFailed, 0,
                            pipeline.clock_() - start, std::move(failure));
    // Still enabled: the fallback serves as the engine and answers with its own availability.
    return pipeline;
}

InkEngineAvailability InkEnginePipeline::availability() const {
    if (!kilnEnabled_) {
        return InkEngineAvailability::degraded(
            std::string(InkEngineAvailability::kDisabledMessage));
    }
    return engine_->availability();
}

// The operation may run twice, first on the engine and then on the fallback, so it must not
// consume what it captures. This definition stays ahead of its callers because the auto return
// type has to be deduced before they use it.
template <class Operation>
auto InkEnginePipeline::processWithFallback(std::size_t sampleCount,
                                            const Operation& operation) const {
    const std::int64_t start = clock_();
    if (!kilnEnabled_) {
        // The fallback is timed here as the real work, so the event follows it. If it throws, no
        // event is reported.
        auto result = operation(*fallback_);
        recordFallback(InkEngineFallbackReason::kilnDisabled, sampleCount, clock_() - start,
                       disabledMessage_);
        return result;
    }
    std::string failure;
    try {
        return operation(*engine_);
    } catch (const std::exception& error) {
        // The text is copied because error.what() may point into the exception object, which can
        // be gone once the handler ends.
        failure = error.what();
    } catch (...) {
        failure = kUnknownError;
    }
    // The time covers the failed attempt only: started at 1000 and failed at 1400, the event says
    // 400, however long the fallback then takes.
    recordFallback(InkEngineFallbackReason::kilnProcessingFailed, sampleCount, clock_() - start,
                   std::move(failure));
    return operation(*fallback_);
}

void InkEnginePipeline::recordFallback(InkEngineFallbackReason reason, std::size_t sampleCount,
                                       std::int64_t elapsedMicros, std::string message) const {
    // Without a callback, fallbacks still serve but go unreported.
    if (!onFallback_) {
        return;
    }
    // Events at construction carry neither a sample count nor a coordinate space.
    const bool perOperation = reason != InkEngineFallbackReason::kilnInitializationFailed;
    onFallback_(InkEngineFallbackEvent(
        reason, toInt64(sampleCount),
        perOperation ? std::optional(InkSampleCoordinateSpace::boardLogical) : std::nullopt,
        elapsedMicros, std::move(message)));
}

std::vector<ProcessedInkDab> InkEnginePipeline::processPressurePen(
    std::span<const InkInputSample> samples, const PressurePenSettings& settings) const {
    return processWithFallback(samples.size(), [&](const InkEngine& engine) {
        return engine.processPressurePen(samples, settings);
    });
}

std::vector<ProcessedInkDab> InkEnginePipeline::processPressurePenBatch(
    const InkInputBatch& batch, const PressurePenSettings& settings) const {
    // Passes a view of the batch's shared list, so no samples are copied and a failure is reported
    // once, by the call it forwards to.
    return processPressurePen(batch.samples(), settings);
}

ProcessedStrokeFrame InkEnginePipeline::processPressurePenFrame(const InkInputBatch& batch,
                                                                std::int64_t argbColor,
                                                                std::int64_t sequence,
                                                                const PressurePenSettings& settings,
                                                                const std::string& strokeId) const {
    return processWithFallback(batch.size(), [&](const InkEngine& engine) {
        return engine.processPressurePenFrame(batch, argbColor, sequence, settings, strokeId);
    });
}

}  // namespace corvane
