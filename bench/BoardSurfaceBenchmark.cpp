// Frame cost of the live board surface while a stroke is being drawn over a board that already
// holds 0, 200 or 2 000 strokes, at 1920 × 1080. One frame is what a pointer move costs: a sample
// appended to the draft, the surface given the page's new inputs, and the changed area painted
// into a backing store. The full-repaint benchmark paints the whole board from its items per
// frame, as the surface would without its cached layer. The resize benchmark measures what a
// change of the surface's size costs: its layer painted anew from every item.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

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
BoardSessionPtr boardWithStrokes(int count) {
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
        samples.reserve(kStrokeSamples);
        double x = x0;
        double y = y0;
        double angle = heading;
        for (int i = 0; i < kStrokeSamples; ++i) {
            samples.emplace_back(1, x, y, atMillis(8 * i), 1.0, false, InputDeviceKind::mouse);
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

    void show(BoardSurfaceCompositor& compositor, const BoardSurfacePainter& painter) {
        const QRegion damage = compositor.advance(painter, QSize(kWidth, kHeight), 1.0);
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

  private:
    QImage image_;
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

}  // namespace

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
