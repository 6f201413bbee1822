/*
 * Assembles the pipeline from a ready fallback engine, the flag and a factory for the library
 * engine; the factory captures its own copy of the callback, so it can outlive this call's
 * reference parameter.
 */
#include "ink/ApplicationInkEngine.h"

#include "ink/KilnInkEngine.h"
#include "ink/VellumInkEngineFallback.h"

namespace corvane {

InkEnginePipeline buildApplicationInkEnginePipeline(
    const InkEngineFeatureFlag::Environment& environment,
    const InkEngineFallbackCallback& onFallback) {
    return InkEnginePipeline::create(
        std::make_shared<VellumInkEngineFallback>(InkEngineAvailability::degraded(
            std::string(InkEngineAvailability::kUnavailableMessage))),
        InkEngineFeatureFlag::fromEnvironment(environment), onFallback,
        [onFallback] { return KilnInkEngine::tryCreate(onFallback); });
}

}  // namespace corvane
