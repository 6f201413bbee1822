// The texture tile rasteriser against what a frame of tiles costs at the least: allocating and
// zeroing its tiles. Native ink submits up to 60 frames a second on the UI thread, so this is
// what keeps drawing smooth. Each benchmark times the engine and its yardstick one after the
// other inside every iteration and reports both and their ratio:
//   BM_HandwritingStroke/kind  300 samples; ratio to allocating and zeroing the frame's tiles
//   BM_FullGridStroke/kind     1536 samples over 16 x 16 tiles; ratio to 256 tiles
//   BM_DoubleLengthStroke/kind twice the handwriting of 1536 samples; ratio to 1536 samples
//   BM_OverBudgetStroke/kind   a stroke over the 64 MiB budget; ratio to its dab pass alone,
//                              and the growth of peak resident memory over the calls (KiB)
// Kinds: 0 pencil, 1 ink brush, 2 dry brush. The dabs come from the application's pipeline
// (the pen-dynamics library when it loads).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "ink/ApplicationInkEngine.h"
#include "ink/InkTestStrokes.h"
#include "ink/LoomTextureTileFrameEngine.h"

namespace corvane {
namespace {

using testing::handwritingStroke;

const std::shared_ptr<const InkEnginePipeline> kPipeline =
    std::make_shared<InkEnginePipeline>(buildApplicationInkEnginePipeline({}, {}));

TextureTileFrameRequest requestFor(int kind, std::vector<InkInputSample> samples) {
    static constexpr BrushKind kBrushes[] = {BrushKind::pencil, BrushKind::inkBrush,
                                             BrushKind::dryBrush};
    TextureTileFrameRequest request;
    request.strokeId = "bench";
    request.batch = InkInputBatch(std::move(samples));
    request.settings = testing::tunedSettings(kBrushes[kind]);
    request.argbColor = 0xFF1E3A8A;
    request.tileKind = static_cast<TextureBrushTileKind>(kind);
    request.grainSeed = 17;
    return request;
}

// 1536 samples sweeping a 4000 x 4000 px square (inside 16 x 16 tiles) in a Lissajous figure.
std::vector<InkInputSample> fullGridStroke() {
    std::vector<InkInputSample> samples;
    for (int i = 0; i < 1536; ++i) {
        const double t = i * 0.0041;
        samples.emplace_back(1, 2048 + 1950 * std::sin(3 * t), 2048 + 1950 * std::sin(2 * t + 0.5),
                             instantFromEpochMicros(i * 4167LL), 0.5 + 0.45 * std::sin(i * 0.03),
                             true, InputDeviceKind::pen);
    }
    return samples;
}

// The same figure ten times larger: far over the budget.
std::vector<InkInputSample> overBudgetStroke() {
    std::vector<InkInputSample> samples = fullGridStroke();
    for (InkInputSample& sample : samples) {
        sample = sample.withPosition(sample.x() * 10, sample.y() * 10);
    }
    return samples;
}

template <class Body>
double secondsOf(const Body& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times both bodies, in turns first, so that neither always finds the caches warmed by the other.
template <class First, class Second>
void timeInTurns(benchmark::State& state, double& firstSeconds, const First& first,
                 double& secondSeconds, const Second& second) {
    bool firstFirst = true;
    for (auto _ : state) {
        if (firstFirst) {
            firstSeconds += secondsOf(first);
            secondSeconds += secondsOf(second);
        } else {
            secondSeconds += secondsOf(second);
            firstSeconds += secondsOf(first);
        }
        firstFirst = !firstFirst;
    }
}

void allocateAndZeroTiles(std::size_t count) {
    std::vector<std::vector<std::uint8_t>> tiles;
    tiles.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        tiles.emplace_back(256 * 256 * 4, std::uint8_t{0});
    }
    benchmark::DoNotOptimize(tiles.data());
    benchmark::ClobberMemory();
}

void reportAgainst(benchmark::State& state, const char* name, double engine, double yardstick) {
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engine * 1000.0 / iterations;
    state.counters[std::string(name) + "_ms"] = yardstick * 1000.0 / iterations;
    state.counters["ratio"] = engine / yardstick;
}

// Versus allocating and zeroing as many tiles as the frame holds.
void againstItsTiles(benchmark::State& state, const TextureTileFrameRequest& request) {
    const LoomTextureTileFrameEngine engine(kPipeline);
    const std::size_t tiles = engine.processTextureTileFrame(request).tiles().size();
    double engineSeconds = 0.0;
    double floorSeconds = 0.0;
    timeInTurns(
        state, engineSeconds,
        [&] { benchmark::DoNotOptimize(engine.processTextureTileFrame(request)); }, floorSeconds,
        [&] { allocateAndZeroTiles(tiles); });
    state.counters["tiles"] = static_cast<double>(tiles);
    reportAgainst(state, "floor", engineSeconds, floorSeconds);
}

void BM_HandwritingStroke(benchmark::State& state) {
    againstItsTiles(state, requestFor(static_cast<int>(state.range(0)), handwritingStroke(300)));
}

void BM_FullGridStroke(benchmark::State& state) {
    againstItsTiles(state, requestFor(static_cast<int>(state.range(0)), fullGridStroke()));
}

void BM_DoubleLengthStroke(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const LoomTextureTileFrameEngine engine(kPipeline);
    const TextureTileFrameRequest single = requestFor(kind, handwritingStroke(1536));
    const TextureTileFrameRequest twice = requestFor(kind, handwritingStroke(3072));
    double singleSeconds = 0.0;
    double twiceSeconds = 0.0;
    timeInTurns(
        state, twiceSeconds,
        [&] { benchmark::DoNotOptimize(engine.processTextureTileFrame(twice)); }, singleSeconds,
        [&] { benchmark::DoNotOptimize(engine.processTextureTileFrame(single)); });
    reportAgainst(state, "single", twiceSeconds, singleSeconds);
}

// A memory figure of this process in KiB ("VmRSS", or "VmHWM" for the peak); -1 when unknown.
long memoryKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

// Starts measuring the peak afresh (Linux 4.0 and later).
bool resetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

void BM_OverBudgetStroke(benchmark::State& state) {
    const LoomTextureTileFrameEngine engine(kPipeline);
    const TextureTileFrameRequest request =
        requestFor(static_cast<int>(state.range(0)), overBudgetStroke());
    if (!engine.processTextureTileFrame(request).exceedsMemoryBudget()) {
        state.SkipWithError("the stroke is not over the budget");
        return;
    }
    const long before = memoryKiB("VmRSS");
    const bool measured = resetPeakResident();
    double engineSeconds = 0.0;
    double dabSeconds = 0.0;
    timeInTurns(
        state, engineSeconds,
        [&] { benchmark::DoNotOptimize(engine.processTextureTileFrame(request)); }, dabSeconds,
        [&] {
            benchmark::DoNotOptimize(
                kPipeline->processPressurePen(request.batch.samples(), request.settings));
        });
    state.counters["peak_growth_kib"] =
        measured ? static_cast<double>(memoryKiB("VmHWM") - before) : -1.0;
    reportAgainst(state, "dabs", engineSeconds, dabSeconds);
}

BENCHMARK(BM_HandwritingStroke)->ArgName("kind")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// Long enough for several iterations of the 64 MiB frames, whose cost is mostly page faults.
BENCHMARK(BM_FullGridStroke)
    ->ArgName("kind")
    ->DenseRange(0, 2)
    ->MinTime(8.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoubleLengthStroke)
    ->ArgName("kind")
    ->DenseRange(0, 2)
    ->MinTime(4.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverBudgetStroke)->ArgName("kind")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvane
