// Recording stays a buffer append: 100 000 events through the filtered logger (the caller's
// path), and the same followed by writing them out to a real log file.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "diagnostics/DiagnosticLogStack.h"
#include "diagnostics/InlineLogFileWorker.h"
#include "storage/PosixFileSystem.h"
#include "support/ScratchFolder.h"
#include "toolkit/async/ManualExecutor.h"

namespace {

using namespace corvane;

constexpr int kEvents = 100'000;

// The application's stack under the development profile (every event passes the policy), with
// the file work run on the executor so that the benchmark can drain it deterministically.
struct Bench {
    explicit Bench(const std::string& folder)
        : stack(DiagnosticLogStack::create(
              {LogProfile::development, LogProfileSource::commandLine, std::nullopt}, folder,
              {&executor, std::make_shared<PosixFileSystem>(),
               std::make_shared<InlineLogFileWorker>(executor), systemClock(),
               LogTextRedaction("/home/presenter", "")})) {}

    void recordAll() {
        for (int i = 0; i < kEvents; ++i) {
            stack.logger->record(DiagnosticEvent(
                DiagnosticCategory::overlayCompositor, "overlay_compositor.ink_frame_submit",
                DiagnosticSeverity::info, systemNow(),
                {{"commandCount", i},
                 {"nativePainting", true},
                 {"elapsedMs", 1.25},
                 {"path", "/home/presenter/Documents/Corvane Board/Sessions/a.json"}}));
        }
    }
    void writeOut() {
        stack.composite->flush();
        executor.runUntilIdle();
    }

    toolkit::ManualExecutor executor;
    DiagnosticLogStack stack;
};

void BM_Record100kThroughFilteredLogger(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const testing::ScratchFolder folder;
        auto bench = std::make_unique<Bench>(folder.path());
        state.ResumeTiming();

        bench->recordAll();

        state.PauseTiming();
        bench->writeOut();
        bench.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_Record100kThroughFilteredLogger)->Unit(benchmark::kMillisecond);

void BM_Record100kAndWriteThemOut(benchmark::State& state) {
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const testing::ScratchFolder folder;
        auto bench = std::make_unique<Bench>(folder.path());
        state.ResumeTiming();

        bench->recordAll();
        bench->writeOut();

        state.PauseTiming();
        bytes = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            bytes += entry.file_size();
        }
        bench.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.counters["logBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Record100kAndWriteThemOut)->Unit(benchmark::kMillisecond);

}  // namespace
