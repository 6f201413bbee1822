// Pen dynamics throughput: one 2 000-sample pressure-pen stroke through
// corvane_ink_process_pressure_pen for each brush kind, with the options the native ink path
// uses (light smoothing, 1 px spacing, tapers, speed fading, grain). Reports dabs per second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "corvane_ink.h"

namespace {

// Builds one synthetic stroke and one option set per brush kind, then sends that same stroke
// through the C ink interface on each pass of the timed loop. The engine handle is created before
// the loop and destroyed after it, so neither step is timed. Each successful call yields a batch
// that is counted and then released before the next call. The dab total summed over the passes
// becomes two counters at the end.
constexpr std::size_t kStrokeSamples = 2000;

// A looping handwriting-like stroke sampled at 240 Hz, 1.5 to 4 px apart, with pressure and tilt.
std::vector<NativeInkInputSample> makeStroke() {
    std::vector<NativeInkInputSample> samples(kStrokeSamples);
    for (std::size_t i = 0; i < kStrokeSamples; ++i) {
        const double t = static_cast<double>(i);
        NativeInkInputSample& sample = samples[i];
        sample = NativeInkInputSample{};
        sample.x = 40.0 + 2.2 * t + 14.0 * std::cos(t * 0.21);
        sample.y = 300.0 + 60.0 * std::sin(t * 0.013) + 9.0 * std::sin(t * 0.21);
        sample.pointerId = 1;
        // The step of 4167 µs is 1/240 s rounded, so the last sample (i = 1999) lies 8 329 833 µs,
        // about 8.3 s, after the first.
        sample.timestampMicros = 1'700'000'000'000'000ull + i * 4167ull;
        sample.pressure = static_cast<float>(0.55 + 0.4 * std::sin(t * 0.05));
        sample.pressureAvailable = 1;
        // Samples 0, 3, 6 and so on are flagged as having tilt, while the tilt values below are
        // written to all of them.
        sample.tiltAvailable = (i % 3 == 0) ? 1 : 0;
        sample.deviceKind = 1;
        sample.tiltX = 0.3f;
        sample.tiltY = -0.15f;
    }
    return samples;
}

NativePressurePenOptions optionsFor(std::int32_t brushKind) {
    // Value-initialised, so a field not assigned below is zero rather than indeterminate.
    NativePressurePenOptions options{};
    options.minRadius = 1.5f;
    options.maxRadius = 6.0f;
    options.opacity = 0.9f;
    options.smoothing = 0.25f;
    options.resampleSpacing = 1.0f;
    options.pressureMin = 0.0f;
    options.pressureMax = 1.0f;
    options.pressureGamma = 1.0f;
    options.brushKind = brushKind;
    options.startTaper = 0.12f;
    options.endTaper = 0.18f;
    options.velocityOpacity = 0.6f;
    options.footprintAspectRatio = 1.3f;
    options.rotationDegrees = 20.0f;
    options.hardness = 0.8f;
    options.grain = 0.3f;
    return options;
}

const char* kindName(std::int64_t kind) {
    // Indexed directly by brush kind, so the order must follow the library's brush constants and
    // the kind must stay within 0 to 6.
    static const char* const names[] = {"pressurePen", "brushPen", "calligraphyPen", "marker",
                                        "pencil",      "inkBrush", "dryBrush"};
    return names[kind];
}

void BM_ProcessPressurePen(benchmark::State& state) {
    const std::vector<NativeInkInputSample> samples = makeStroke();
    const NativePressurePenOptions options = optionsFor(static_cast<std::int32_t>(state.range(0)));
    void* engine = corvane_ink_engine_create();
    if (engine == nullptr) {
        state.SkipWithError("engine create failed");
        return;
    }
    std::int64_t dabs = 0;
    for (auto _ : state) {
        NativeDabBatch batch{};
        const std::int32_t status = corvane_ink_process_pressure_pen(
            engine, samples.data(), samples.size(), options, &batch);
        if (status != CORVANE_INK_STATUS_OK) {
            // Leaves by break rather than return so that the engine is still destroyed below.
            state.SkipWithError("processing failed");
            break;
        }
        benchmark::DoNotOptimize(batch.dabs);
        benchmark::ClobberMemory();
        // The count is read before the batch is released; the release itself falls inside the
        // timed region.
        dabs += static_cast<std::int64_t>(batch.count);
        corvane_ink_dab_batch_destroy(batch);
    }
    corvane_ink_engine_destroy(engine);
    state.SetLabel(kindName(state.range(0)));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kStrokeSamples));
    // The same total is divided by the measured time here and by the iterations below: 50 000 dabs
    // over 10 passes give 5 000 per stroke. Items per second count input samples instead.
    state.counters["dabs_per_second"] =
        benchmark::Counter(static_cast<double>(dabs), benchmark::Counter::kIsRate);
    state.counters["dabs_per_stroke"] =
        benchmark::Counter(static_cast<double>(dabs), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_ProcessPressurePen)
    ->ArgName("brushKind")
    ->DenseRange(CORVANE_INK_BRUSH_PRESSURE_PEN, CORVANE_INK_BRUSH_DRY_BRUSH)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
