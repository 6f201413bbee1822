// The ink engine against the bare pen-dynamics call it wraps: one 1536-sample handwriting stroke
// (the most a brush-pen frame holds) per iteration, through
//   bare      corvane_ink_process_pressure_pen on samples already in the library's records,
//   pipeline  the application's pipeline over the library engine (records written, dabs copied),
//   fallback  the in-app fallback engine,
// timed one after the other inside every iteration (each first in turn) so that all three see the
// same machine.
// Counters: microseconds of each and the ratios pipeline/bare and fallback/bare.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "corvane_ink.h"
#include "ink/ApplicationInkEngine.h"
#include "ink/InkTestStrokes.h"
#include "ink/KilnInkDynamicLibraryResolver.h"
#include "ink/VellumInkEngineFallback.h"

namespace corvane {
namespace {

constexpr int kSamples = 1536;

template <class Function>
Function symbol(void* library, const char* name) {
    void* address = ::dlsym(library, name);
    Function function = nullptr;
    std::memcpy(&function, &address, sizeof function);
    return function;
}

template <class Body>
double microsecondsOf(const Body& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_EngineVersusBareCall(benchmark::State& state) {
    const auto kind = static_cast<BrushKind>(state.range(0));
    const std::vector<InkInputSample> samples = testing::handwritingStroke(kSamples);
    const PressurePenSettings settings = testing::tunedSettings(kind);
    const std::vector<NativeInkInputSample> native = testing::nativeRecords(samples);
    const NativePressurePenOptions options = testing::nativeOptions(settings);

    // The same loaded copy of the library that the pipeline binds.
    void* library = ::dlopen(KilnInkDynamicLibraryResolver::resolveCurrent().path.c_str(),
                             RTLD_NOW | RTLD_LOCAL);
    bool fellBack = false;
    const InkEnginePipeline pipeline = buildApplicationInkEnginePipeline(
        {}, [&](const InkEngineFallbackEvent&) { fellBack = true; });
    if (library == nullptr || fellBack) {
        state.SkipWithError("the pen-dynamics library did not load");
        return;
    }
    const auto process =
        symbol<corvane_ink_process_pressure_pen_fn>(library, "corvane_ink_process_pressure_pen");
    const auto destroy =
        symbol<corvane_ink_dab_batch_destroy_fn>(library, "corvane_ink_dab_batch_destroy");
    const VellumInkEngineFallback fallback(InkEngineAvailability::degraded("benchmark"));
    std::uint32_t handle = 1;

    const auto bareCall = [&] {
        NativeDabBatch batch{nullptr, 0};
        benchmark::DoNotOptimize(process(&handle, native.data(), native.size(), options, &batch));
        benchmark::DoNotOptimize(batch.dabs);
        benchmark::ClobberMemory();
        destroy(batch);
    };
    const auto pipelineCall = [&] {
        benchmark::DoNotOptimize(pipeline.processPressurePen(samples, settings));
    };
    const auto fallbackCall = [&] {
        benchmark::DoNotOptimize(fallback.processPressurePen(samples, settings));
    };
    double bare = 0.0;
    double wrapped = 0.0;
    double inApp = 0.0;
    // Each goes first in turn, so that none always finds the caches warmed by another.
    int turn = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            switch ((turn + k) % 3) {
                case 0:
                    bare += microsecondsOf(bareCall);
                    break;
                case 1:
                    wrapped += microsecondsOf(pipelineCall);
                    break;
                default:
                    inApp += microsecondsOf(fallbackCall);
                    break;
            }
        }
        turn = (turn + 1) % 3;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.SetLabel(std::string(brushKindName(kind)));
    state.counters["bare_us"] = bare / iterations;
    state.counters["pipeline_us"] = wrapped / iterations;
    state.counters["fallback_us"] = inApp / iterations;
    state.counters["pipeline_ratio"] = wrapped / bare;
    state.counters["fallback_ratio"] = inApp / bare;
}

BENCHMARK(BM_EngineVersusBareCall)
    ->ArgName("brushKind")
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvane
