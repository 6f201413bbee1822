#pragma once

#include "ink/InkEngineFallbackEvent.h"
#include "ink/InkEnginePipeline.h"

namespace corvane {

// The ink engine pipeline as the application builds it once at start-up: the in-app fallback
// (degraded, "Kiln ink engine is unavailable; using Vellum fallback."), the CORVANE_KILN_INK flag
// read from the environment snapshot, and the pen-dynamics library engine found beside the
// running executable, with `onFallback` given to both the pipeline and the library engine's
// factory. Never throws.
InkEnginePipeline buildApplicationInkEnginePipeline(
    const InkEngineFeatureFlag::Environment& environment,
    const InkEngineFallbackCallback& onFallback);

}  // namespace corvane
