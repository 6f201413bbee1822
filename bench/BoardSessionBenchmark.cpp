// Board model at scale.
//
// BM_AddStrokesThenEraseWholeBoard: 5 000 strokes of 200 samples committed one by one through the
// add command the runtime applies for each finished stroke (each add takes an undo snapshot, and
// the whole history is kept), then the eraser dragged over the whole board. Reports the time of
// each phase, the peak heap in use once every stroke is drawn and over the whole run, the process's
// peak resident size, and as the reference the size of the samples themselves with the ratio of
// each peak to it.
//
// BM_WalkItemsAgainstPlainVector: the renderer and the live surface walk the session's items every
// frame. A 2 000-item list as sessions hold it, walked by iterator and by index, against a plain
// array of the same item references, timed one after the other in every iteration. Counters: the
// nanoseconds of each walk and the ratios list/array.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "board/BoardCommand.h"
#include "board/BoardSession.h"
#include "tools/ToolStyle.h"

namespace {

// Heap accounting through the global allocation functions, so the peak is the model's own memory
// rather than whatever the allocator keeps mapped.
std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> peakBytes{0};

void noteAllocation(void* pointer) {
    const auto size = static_cast<std::int64_t>(malloc_usable_size(pointer));
    const std::int64_t live = liveBytes.fetch_add(size, std::memory_order_relaxed) + size;
    std::int64_t peak = peakBytes.load(std::memory_order_relaxed);
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
}

void* allocate(std::size_t size) {
    void* pointer = std::malloc(size == 0 ? 1 : size);
    if (pointer == nullptr) {
        throw std::bad_alloc();
    }
    noteAllocation(pointer);
    return pointer;
}

void release(void* pointer) noexcept {
    if (pointer != nullptr) {
        liveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(pointer)),
                            std::memory_order_relaxed);
        std::free(pointer);
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* pointer) noexcept {
    release(pointer);
}
void operator delete[](void* pointer) noexcept {
    release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    release(pointer);
}

namespace corvane {
namespace {

constexpr int kStrokeCount = 5000;
constexpr int kSamplesPerStroke = 200;
constexpr double kBoardWidth = 1920.0;
constexpr double kBoardHeight = 1080.0;
constexpr double kEraserRadius = 16.0;
// With this spacing every point of the board lies within the eraser's reach of a grid position,
// so the sweep clears the whole board.
constexpr double kEraserStep = 24.0;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kWalkedItems = 2000;

// A fixed pseudo-random walk, so that every run draws the same board.
class Walk {
  public:
    double next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11U) / 9007199254740992.0;
    }

  private:
    std::uint64_t state_ = 0x2545F4914F6CDD1DULL;
};

std::vector<StrokeItem::SampleList> makeStrokeSamples() {
    Walk walk;
    std::vector<StrokeItem::SampleList> strokes(kStrokeCount);
    const Instant start = instantFromEpochMicros(1'700'000'000'000'000);
    for (int s = 0; s < kStrokeCount; ++s) {
        double x = walk.next() * kBoardWidth;
        double y = walk.next() * kBoardHeight;
        StrokeItem::SampleList& samples = strokes[static_cast<std::size_t>(s)];
        samples.reserve(kSamplesPerStroke);
        for (int i = 0; i < kSamplesPerStroke; ++i) {
            x = std::min(std::max(x + (walk.next() - 0.5) * 6.0, 0.0), kBoardWidth);
            y = std::min(std::max(y + (walk.next() - 0.5) * 6.0, 0.0), kBoardHeight);
            samples.emplace_back(1, x, y, start + std::chrono::milliseconds(s * 1000 + i * 8),
                                 0.5 + walk.next(), true, InputDeviceKind::pen);
        }
    }
    return strokes;
}

std::int64_t peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_AddStrokesThenEraseWholeBoard(benchmark::State& state) {
    const std::vector<StrokeItem::SampleList> strokeSamples = makeStrokeSamples();
    const auto style = ToolStyle::create({.thickness = 4.0});
    double addSeconds = 0.0;
    double eraseSeconds = 0.0;
    std::int64_t peakModelBytes = 0;
    std::int64_t peakDrawnBytes = 0;
    std::size_t undoSteps = 0;
    std::size_t itemsLeft = 0;

    for (auto _ : state) {
        const std::int64_t baseline = liveBytes.load();
        peakBytes.store(baseline);
        const auto addStart = std::chrono::steady_clock::now();

        BoardSessionPtr session = BoardSession::newBoard();
        for (int s = 0; s < kStrokeCount; ++s) {
            // The committed stroke is a copy of the draft's samples, as the drawing draft makes.
            auto stroke = std::make_shared<const StrokeItem>(
                "stroke-" + std::to_string(s), instantFromEpochMicros(s), ToolKind::pen, style, 1.0,
                strokeSamples[static_cast<std::size_t>(s)]);
            session = AddStrokeCommand(std::move(stroke)).apply(session);
        }
        const auto eraseStart = std::chrono::steady_clock::now();
        peakDrawnBytes = std::max(peakDrawnBytes, peakBytes.load() - baseline);

        for (double y = 0.0; y <= kBoardHeight + kEraserStep / 2; y += kEraserStep) {
            for (double x = 0.0; x <= kBoardWidth + kEraserStep / 2; x += kEraserStep) {
                session = EraseAtCommand({x, y}, kEraserRadius).apply(session);
            }
        }
        const auto end = std::chrono::steady_clock::now();

        benchmark::DoNotOptimize(session);
        addSeconds += std::chrono::duration<double>(eraseStart - addStart).count();
        eraseSeconds += std::chrono::duration<double>(end - eraseStart).count();
        peakModelBytes = std::max(peakModelBytes, peakBytes.load() - baseline);
        undoSteps = session->undoSnapshots().size();
        itemsLeft = session->items().size();

        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }

    const auto iterations = static_cast<double>(state.iterations());
    state.counters["add_ms"] = addSeconds * 1000.0 / iterations;
    state.counters["erase_ms"] = eraseSeconds * 1000.0 / iterations;
    const double samplesBytes =
        static_cast<double>(kStrokeCount) * kSamplesPerStroke * sizeof(InkInputSample);
    state.counters["samples_MiB"] = samplesBytes / kMiB;
    state.counters["peak_drawn_MiB"] = static_cast<double>(peakDrawnBytes) / kMiB;
    state.counters["peak_drawn_ratio"] = static_cast<double>(peakDrawnBytes) / samplesBytes;
    state.counters["peak_heap_MiB"] = static_cast<double>(peakModelBytes) / kMiB;
    state.counters["peak_heap_ratio"] = static_cast<double>(peakModelBytes) / samplesBytes;
    state.counters["peak_rss_MiB"] = static_cast<double>(peakResidentKiB()) * 1024.0 / kMiB;
    state.counters["undo_steps"] = static_cast<double>(undoSteps);
    state.counters["items_left"] = static_cast<double>(itemsLeft);
}

BENCHMARK(BM_AddStrokesThenEraseWholeBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

template <class Walk>
double nanosecondsOf(const Walk& walk) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(walk());
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_WalkItemsAgainstPlainVector(benchmark::State& state) {
    // Committed one by one, so the list has the chunks a drawn board has.
    BoardSessionPtr session = BoardSession::newBoard();
    const auto style = ToolStyle::create({.thickness = 4.0});
    for (int i = 0; i < kWalkedItems; ++i) {
        session = AddShapeCommand(std::make_shared<const ShapeItem>(
                                      "shape-" + std::to_string(i), instantFromEpochMicros(i),
                                      ToolKind::rectangle, style, 1.0, ShapeKind::rectangle,
                                      BoardPoint{0, 0}, BoardPoint{10, 10}))
                      .apply(session);
    }
    const ItemList& list = session->items();
    const std::vector<BoardItemPtr> plain(list.begin(), list.end());

    // Each walk reads a field of every item, as painting does.
    const auto walkPlain = [&] {
        double sum = 0.0;
        for (const BoardItemPtr& item : plain) {
            sum += item->opacity();
        }
        return sum;
    };
    const auto walkList = [&] {
        double sum = 0.0;
        for (const BoardItemPtr& item : list) {
            sum += item->opacity();
        }
        return sum;
    };
    const auto indexList = [&] {
        double sum = 0.0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            sum += list[i]->opacity();
        }
        return sum;
    };

    double plainNs = 0.0;
    double listNs = 0.0;
    double indexNs = 0.0;
    for (auto _ : state) {
        plainNs += nanosecondsOf(walkPlain);
        listNs += nanosecondsOf(walkList);
        indexNs += nanosecondsOf(indexList);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["array_ns"] = plainNs / iterations;
    state.counters["list_ns"] = listNs / iterations;
    state.counters["index_ns"] = indexNs / iterations;
    state.counters["list_ratio"] = listNs / plainNs;
    state.counters["index_ratio"] = indexNs / plainNs;
}

BENCHMARK(BM_WalkItemsAgainstPlainVector);

}  // namespace
}  // namespace corvane
