// Frame cost of the live board surface while a stroke is being drawn over a board that already
// holds 0, 200 or 2 000 strokes, at 1920 × 1080. One frame is what a pointer move costs: a sample
// appended to the draft, the surface given the page's new inputs, and the changed area painted
// into a backing store. The full-repaint benchmark paints the whole board from its items per
// frame, as the surface would without its cached layer. The resize benchmark measures what a
// change of the surface's size costs: its layer painted anew from every item.
//
// The change benchmarks time what the presenter waits for after one action on a full board
// (2 000 strokes of 200 samples): undo of the last stroke, an eraser touch on one stroke and one
// where 16 lie over each other (and their undo), undo of "clear", and a session opened onto an
// empty board. Every iteration times, in turns on the same surface, the
// action and its reference: committing one stroke for undo and erase, and the layer painted anew
// from every item (a change of size) for undo of clear and load. Counters: milliseconds of each,
// their ratio (of the means, and the median of the iterations' own ratios), the action's share
// of one 60 Hz frame, the part of it the surface's advance took (the rest is painting), and the
// area it repainted on the screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "board/BoardCommand.h"
#include "board/BoardItem.h"
#include "board/BoardSession.h"
#include "board/ItemList.h"
#include "rendering/QtBoardCanvas.h"
#include "rendering/surface/BoardSurfaceCompositor.h"
#include "tools/ToolStyle.h"

namespace {

using namespace corvane;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// A drawn stroke is this long before the pen lifts and a new one starts.
constexpr int kDraftSamples = 240;
constexpr int kStrokeSamples = 120;

void ensureGuiApplication() {
    static int argc = 1;
    static char name[] = "BoardSurfaceBenchmark";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);  // lives as long as the process
    }
}

Instant atMillis(std::int64_t millis) {
    return instantFromEpochMicros(1'700'000'000'000'000 + millis * 1000);
}

// A deterministic spread of hand-drawn-looking strokes over the whole screen.
BoardSessionPtr boardWithStrokes(int count, int samplesPerStroke = kStrokeSamples) {
    const std::vector<std::shared_ptr<const ToolStyle>> styles = {
        ToolStyle::create({.argbColor = 0xFFD02040, .thickness = 4.0}),
        ToolStyle::create({.argbColor = 0xFF2040D0, .thickness = 6.0}),
        ToolStyle::create({.argbColor = 0xFF10A040, .thickness = 3.0}),
        ToolStyle::create({.argbColor = 0xFF202020,
                           .thickness = 8.0,
                           .brushKind = BrushKind::brushPen,
                           .startTaper = 0.2,
                           .endTaper = 0.3}),
    };
    ItemList items;
    items.reserve(static_cast<std::size_t>(count));
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int s = 0; s < count; ++s) {
        const double x0 = 40.0 + next() * (kWidth - 80);
        const double y0 = 40.0 + next() * (kHeight - 80);
        const double heading = next() * 2.0 * std::numbers::pi;
        const double curl = (next() - 0.5) * 0.12;
        std::vector<InkInputSample> samples;
        samples.reserve(static_cast<std::size_t>(samplesPerStroke));
        double x = x0;
        double y = y0;
        double angle = heading;
        for (int i = 0; i < samplesPerStroke; ++i) {
            samples.emplace_back(1, x, y, atMillis(std::int64_t{8} * i), 1.0, false,
                                 InputDeviceKind::mouse);
            angle += curl;
            x += 2.5 * std::cos(angle);
            y += 2.5 * std::sin(angle);
        }
        items.push_back(std::make_shared<const StrokeItem>(
            "s" + std::to_string(s), atMillis(0), ToolKind::pen,
            styles[static_cast<std::size_t>(s) % styles.size()], 1.0, std::move(samples)));
    }
    return BoardSession::newBoard()->copyWith({.items = makeItemList(std::move(items))});
}

// Where the pen is after `i` samples of the stroke being drawn: a loop over the middle of the
// screen, about 600 × 400 pixels.
InkInputSample draftSample(int i, Instant time) {
    const double t = 2.0 * std::numbers::pi * i / kDraftSamples;
    return InkInputSample(1, 960.0 + 300.0 * std::sin(t), 540.0 + 200.0 * std::sin(2.0 * t), time,
                          1.0, false, InputDeviceKind::mouse);
}

// A backing store that keeps its pixels; each frame repaints only the area the surface names.
class Screen {
  public:
    Screen() : image_(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied) {
        image_.fill(Qt::transparent);
    }

    void show(BoardSurfaceCompositor& compositor, const BoardSurfacePainter& painter,
              QSize size = QSize(kWidth, kHeight)) {
        const auto start = std::chrono::steady_clock::now();
        const QRegion damage = compositor.advance(painter, size, 1.0);
        const auto advanced = std::chrono::steady_clock::now();
        last_ = {};
        last_.advanceSeconds = std::chrono::duration<double>(advanced - start).count();
        for (const QRect& rect : damage) {
            last_.damagePixels += static_cast<double>(rect.width()) * rect.height();
        }
        if (damage.isEmpty()) {
            return;
        }
        QPainter qp(&image_);
        qp.setClipRegion(damage);
        qp.setCompositionMode(QPainter::CompositionMode_Source);
        qp.fillRect(QRect(0, 0, kWidth, kHeight), Qt::transparent);
        qp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        compositor.paint(qp);
    }

    // What the last frame cost: the surface's advance, and the area of its damage in pixels.
    struct FrameCost {
        double advanceSeconds = 0.0;
        double damagePixels = 0.0;
    };
    const FrameCost& last() const { return last_; }

  private:
    QImage image_;
    FrameCost last_;
};

void drawStrokes(benchmark::State& state, bool cached) {
    ensureGuiApplication();
    const BoardSessionPtr session = boardWithStrokes(static_cast<int>(state.range(0)));
    const auto style = ToolStyle::create({.argbColor = 0xFFFF2D2D, .thickness = 5.0});
    BoardSurfaceCompositor compositor(cached);
    Screen screen;
    Instant now = atMillis(100'000);
    screen.show(compositor, BoardSurfacePainter({.session = session, .now = now}));

    auto samples = std::make_shared<StrokeItem::SampleList>();
    std::shared_ptr<const StrokeItem> draft;
    int drawn = 0;
    for (auto _ : state) {
        if (drawn % kDraftSamples == 0) {
            samples = std::make_shared<StrokeItem::SampleList>();
            samples->reserve(kDraftSamples);
            draft = StrokeItem::sharingSamples("draft", now, ToolKind::pen, style, 1.0, samples);
        }
        now += std::chrono::milliseconds(8);
        samples->push_back(draftSample(drawn % kDraftSamples, now));
        ++drawn;
        screen.show(compositor,
                    BoardSurfacePainter({.session = session, .currentItem = draft, .now = now}));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["strokes"] = static_cast<double>(state.range(0));
}

void BM_SurfaceFrameWhileDrawing(benchmark::State& state) {
    drawStrokes(state, true);
}

void BM_FullRepaintFrameWhileDrawing(benchmark::State& state) {
    drawStrokes(state, false);
}

void BM_SurfaceRebuildAfterResize(benchmark::State& state) {
    ensureGuiApplication();
    const BoardSessionPtr session = boardWithStrokes(static_cast<int>(state.range(0)));
    BoardSurfaceCompositor compositor(true);
    const BoardSurfacePainter painter({.session = session, .now = atMillis(100'000)});
    QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        // One row more or less each time: the layer no longer fits and is painted anew.
        const QSize size(kWidth, kHeight - (frame++ % 2));
        compositor.advance(painter, size, 1.0);
        QPainter qp(&screen);
        compositor.paint(qp);
    }
    state.counters["strokes"] = static_cast<double>(state.range(0));
}

constexpr int kFullBoardStrokes = 2000;
constexpr int kFullBoardSamples = 200;
constexpr double kFrameMillis = 1000.0 / 60.0;

// What the presenter does: the board shown before and after it.
struct Change {
    BoardSessionPtr before;
    BoardSessionPtr after;
};

// The reference an action is measured against on the same surface.
enum class Reference { commitStroke, rebuildLayer };

const BoardSessionPtr& fullBoard() {
    static const BoardSessionPtr board = boardWithStrokes(kFullBoardStrokes, kFullBoardSamples);
    return board;
}

// A stroke across the middle of the screen, about 200 × 180 pixels, drawn last.
BoardItemPtr strokeOnTop() {
    std::vector<InkInputSample> samples;
    for (int i = 0; i < kFullBoardSamples; ++i) {
        const double t = 2.0 * std::numbers::pi * i / kFullBoardSamples;
        samples.emplace_back(1, 960.0 + 95.0 * std::sin(t), 540.0 + 85.0 * std::sin(2.0 * t),
                             atMillis(std::int64_t{8} * i), 1.0, false, InputDeviceKind::mouse);
    }
    return std::make_shared<const StrokeItem>(
        "top", atMillis(0), ToolKind::pen,
        ToolStyle::create({.argbColor = 0xFFFF2D2D, .thickness = 5.0}), 1.0, std::move(samples));
}

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void timeChange(benchmark::State& state, const Change& change, Reference reference) {
    ensureGuiApplication();
    const BoardSessionPtr& board = fullBoard();
    const BoardSessionPtr committed = appendBoardItem(board, strokeOnTop());
    const Instant now = atMillis(100'000);
    const auto painterOf = [now](const BoardSessionPtr& session) {
        return BoardSurfacePainter({.session = session, .now = now});
    };
    BoardSurfaceCompositor compositor(true);
    Screen screen;
    double referenceSeconds = 0.0;
    double changeSeconds = 0.0;
    double advanceSeconds = 0.0;
    double damagePixels = 0.0;
    std::vector<double> ratios;
    for (auto _ : state) {
        double referenceNow = 0.0;
        if (reference == Reference::commitStroke) {
            screen.show(compositor, painterOf(board));
            referenceNow = secondsOf([&] { screen.show(compositor, painterOf(committed)); });
        } else {
            screen.show(compositor, painterOf(board), QSize(kWidth, kHeight - 1));
            referenceNow = secondsOf([&] { screen.show(compositor, painterOf(board)); });
        }
        referenceSeconds += referenceNow;
        // The board as it was, then the state before the action as the presenter reached it.
        screen.show(compositor, painterOf(board));
        screen.show(compositor, painterOf(change.before));
        const double seconds = secondsOf([&] { screen.show(compositor, painterOf(change.after)); });
        changeSeconds += seconds;
        ratios.push_back(seconds / referenceNow);
        advanceSeconds += screen.last().advanceSeconds;
        damagePixels = screen.last().damagePixels;
        state.SetIterationTime(seconds);
    }
    const auto iterations = static_cast<double>(state.iterations());
    const double referenceMillis = referenceSeconds * 1000.0 / iterations;
    const double changeMillis = changeSeconds * 1000.0 / iterations;
    state.counters[reference == Reference::commitStroke ? "commit_ms" : "rebuild_ms"] =
        referenceMillis;
    state.counters["change_ms"] = changeMillis;
    state.counters["kept_mib"] =
        static_cast<double>(compositor.layer().coverage().bytes()) / (1024.0 * 1024.0);
    state.counters["ratio"] = changeMillis / referenceMillis;
    // A hiccup of the machine in one iteration moves the means; the ratio within an iteration
    // compares the action with its reference a moment apart.
    if (!ratios.empty()) {
        const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
        std::nth_element(ratios.begin(), middle, ratios.end());
        state.counters["ratio_median"] = *middle;
    }
    state.counters["frames"] = changeMillis / kFrameMillis;
    state.counters["advance_ms"] = advanceSeconds * 1000.0 / iterations;
    state.counters["damage_px"] = damagePixels;
}

void BM_SurfaceUndoLastStroke(benchmark::State& state) {
    const BoardSessionPtr drawn = appendBoardItem(fullBoard(), strokeOnTop());
    timeChange(state, {drawn, drawn->undo()}, Reference::commitStroke);
}

void BM_SurfaceRedoLastStroke(benchmark::State& state) {
    const BoardSessionPtr undone = appendBoardItem(fullBoard(), strokeOnTop())->undo();
    timeChange(state, {undone, undone->redo()}, Reference::commitStroke);
}

// One touch of the eraser in the middle of the board, where strokes lie over each other.
void BM_SurfaceEraserTouch(benchmark::State& state) {
    const BoardSessionPtr& board = fullBoard();
    const BoardSessionPtr erased = EraseAtCommand({960.0, 540.0}, 12.0).apply(board);
    state.counters["erased"] = static_cast<double>(board->items().size() - erased->items().size());
    timeChange(state, {board, erased}, Reference::commitStroke);
}

// A touch of the eraser on one stroke in the middle of the pile: what most touches take away.
BoardSessionPtr erasedOneStroke() {
    const BoardSessionPtr& board = fullBoard();
    const InkInputSample& on = board->items()[kFullBoardStrokes / 2]->asStroke()->samples()[100];
    return EraseAtCommand({on.x(), on.y()}, 1.0).apply(board);
}

void BM_SurfaceEraserTouchOneStroke(benchmark::State& state) {
    const BoardSessionPtr& board = fullBoard();
    const BoardSessionPtr erased = erasedOneStroke();
    state.counters["erased"] = static_cast<double>(board->items().size() - erased->items().size());
    timeChange(state, {board, erased}, Reference::commitStroke);
}

void BM_SurfaceUndoEraserTouchOneStroke(benchmark::State& state) {
    const BoardSessionPtr erased = erasedOneStroke();
    timeChange(state, {erased, erased->undo()}, Reference::commitStroke);
}

// Undo of an erase brings the strokes back under those drawn after them.
void BM_SurfaceUndoEraserTouch(benchmark::State& state) {
    const BoardSessionPtr erased = EraseAtCommand({960.0, 540.0}, 12.0).apply(fullBoard());
    timeChange(state, {erased, erased->undo()}, Reference::commitStroke);
}

void BM_SurfaceUndoClear(benchmark::State& state) {
    const BoardSessionPtr cleared = ClearBoardCommand().apply(fullBoard());
    timeChange(state, {cleared, cleared->undo()}, Reference::rebuildLayer);
}

void BM_SurfaceLoadOntoEmptyBoard(benchmark::State& state) {
    timeChange(state, {BoardSession::newBoard(), fullBoard()}, Reference::rebuildLayer);
}

}  // namespace

BENCHMARK(BM_SurfaceUndoLastStroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_SurfaceRedoLastStroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_SurfaceEraserTouch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_SurfaceEraserTouchOneStroke)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_SurfaceUndoEraserTouchOneStroke)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_SurfaceUndoEraserTouch)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_SurfaceUndoClear)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_SurfaceLoadOntoEmptyBoard)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_SurfaceRebuildAfterResize)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SurfaceFrameWhileDrawing)
    ->Arg(0)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_FullRepaintFrameWhileDrawing)
    ->Arg(0)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
