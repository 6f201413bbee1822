// Session files at scale: a board of 2 000 strokes of 200 samples each saved through the session
// store (encode, staged write with flush, index update) and loaded back (read, parse, decode).
// The codec alone is measured too, to tell the JSON work from the file work. Reports the file
// size.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardSession.h"
#include "json/JsonDocument.h"
#include "support/ScratchFolder.h"
#include "workflow/BoardSessionCodec.h"
#include "workflow/FileBoardSessionStore.h"

namespace {

using namespace corvane;

constexpr int kStrokes = 2000;
constexpr int kSamplesPerStroke = 200;

// 2025-03-01T13:05:09Z
const Instant kStart = instantFromEpochMicros(1'740'834'309'000'000);

BoardSessionPtr largeSession() {
    const auto style = ToolStyle::create({.argbColor = 0xFF2255AA,
                                          .thickness = 3.5,
                                          .opacity = 0.85,
                                          .brushPresetId = "pressure-pen"});
    ItemList items;
    items.reserve(kStrokes);
    for (int stroke = 0; stroke < kStrokes; ++stroke) {
        StrokeItem::SampleList samples;
        samples.reserve(kSamplesPerStroke);
        const Instant begin = kStart + std::chrono::seconds(stroke);
        for (int i = 0; i < kSamplesPerStroke; ++i) {
            samples.emplace_back(1, 100.0 + i * 1.37, 200.0 + stroke * 0.25 + i * 0.61,
                                 begin + std::chrono::microseconds(i * 8333), 0.2 + i * 0.003, true,
                                 InputDeviceKind::pen, 12.5, -4.25, 1.0471975511965976);
        }
        items.push_back(std::make_shared<const StrokeItem>("stroke-" + std::to_string(stroke),
                                                           begin, ToolKind::pen, style, 1.0,
                                                           std::move(samples)));
    }
    BoardSessionChanges changes;
    changes.items = makeItemList(std::move(items));
    return BoardSession::newBoard()->copyWith(changes);
}

const BoardSessionPtr& session() {
    static const BoardSessionPtr value = largeSession();
    return value;
}

FileBoardSessionStore storeIn(const std::filesystem::path& folder) {
    return FileBoardSessionStore(folder, folder / "recent-sessions.json", [] { return kStart; });
}

void BM_SaveSession(benchmark::State& state) {
    const testing::ScratchFolder folder;
    const FileBoardSessionStore store = storeIn(folder.path());
    std::string file;
    for (auto _ : state) {
        const BoardSessionSaveResult result = store.save(*session(), "large board");
        if (result.status() != BoardSessionSaveStatus::saved) {
            state.SkipWithError(result.failure()->message().c_str());
            return;
        }
        file = result.file();
    }
    state.counters["fileMiB"] =
        static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
    state.counters["samples"] = kStrokes * kSamplesPerStroke;
}

void BM_LoadSession(benchmark::State& state) {
    const testing::ScratchFolder folder;
    const FileBoardSessionStore store = storeIn(folder.path());
    const BoardSessionSaveResult saved = store.save(*session(), "large board");
    for (auto _ : state) {
        const BoardSessionLoadResult result = store.load(saved.file());
        if (result.status() != BoardSessionLoadStatus::loaded ||
            result.session()->items().size() != kStrokes) {
            state.SkipWithError("the saved session did not load back");
            return;
        }
        benchmark::DoNotOptimize(result.session().get());
    }
}

void BM_EncodeOnly(benchmark::State& state) {
    for (auto _ : state) {
        const std::string text = *BoardSessionCodec::encode(*session());
        benchmark::DoNotOptimize(text.data());
    }
}

void BM_DecodeOnly(benchmark::State& state) {
    const std::string text = *BoardSessionCodec::encode(*session());
    for (auto _ : state) {
        const auto parsed = JsonDocument::parse(text);
        const BoardSessionDecodeResult result = BoardSessionCodec::fromJsonMap(*parsed.document);
        benchmark::DoNotOptimize(result.session().get());
    }
}

BENCHMARK(BM_SaveSession)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSession)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

}  // namespace
