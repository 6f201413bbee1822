// Painting boards of mixed free-hand strokes: 50, 200 and 1 000 strokes of 150 samples each, the
// seven brushes in turn with the built-in presets' parameters, on a 1920 x 1080 image, the way
// the board surface repaints from the items; and the PNG export of the 200-stroke board at pixel
// ratio 2 (3840 x 2160, encoded and written through the staged write).
//
// The PNG encoding of that export on its own, against libdeflate at level 1 on the same pixels
// (already unpremultiplied and laid out as unfiltered rows, so only the deflate is timed) and
// against Qt's PNG writer at quality 70 (what the export used before), each timed in turn within
// every iteration, with the file sizes.
//
// Targets: the 200-stroke board paints within 8 ms; the encode takes at most 1.5 times the
// libdeflate reference, and its files are never larger than Qt's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <libdeflate.h>
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include "board/BoardSession.h"
#include "rendering/BoardImagePainter.h"
#include "rendering/BoardPngExportService.h"
#include "rendering/CustomPainterBoardRenderer.h"
#include "rendering/PngEncoder.h"
#include "rendering/QtBoardCanvas.h"
#include "tools/BrushPresetCatalog.h"
#include "tools/ToolStyle.h"

namespace {

using namespace corvane;

constexpr int kSamplesPerStroke = 150;
constexpr double kWidth = 1920.0;
constexpr double kHeight = 1080.0;

// A wandering stroke: 150 samples about 4 px apart, 8 ms apart, turning smoothly; where it
// starts and how it turns depend only on its index.
std::vector<InkInputSample> strokeSamples(int index) {
    std::vector<InkInputSample> samples;
    samples.reserve(kSamplesPerStroke);
    double x = 80.0 + std::fmod(index * 397.0, kWidth - 160.0);
    double y = 80.0 + std::fmod(index * 211.0, kHeight - 160.0);
    double heading = index * 0.7;
    for (int i = 0; i < kSamplesPerStroke; ++i) {
        samples.emplace_back(1, x, y, instantFromEpochMicros(i * 8000LL),
                             0.35 + 0.6 * std::abs(std::sin(i * 0.05 + index)), true,
                             InputDeviceKind::pen);
        heading += 0.09 * std::sin(i * 0.11 + index * 1.3);
        x = std::clamp(x + 4.0 * std::cos(heading), 10.0, kWidth - 10.0);
        y = std::clamp(y + 4.0 * std::sin(heading), 10.0, kHeight - 10.0);
    }
    return samples;
}

// `strokes` strokes, the seven built-in brushes in turn, or only the brush `onlyPreset`.
BoardSessionPtr mixedBoard(int strokes, int onlyPreset = -1,
                           BoardBackgroundMode background = BoardBackgroundMode::transparent) {
    const BrushPresetCatalog& catalog = BrushPresetCatalog::builtIn();
    const auto& presets = catalog.presets();
    ItemList items;
    items.reserve(static_cast<std::size_t>(strokes));
    for (int i = 0; i < strokes; ++i) {
        const std::size_t presetIndex = onlyPreset >= 0
                                            ? static_cast<std::size_t>(onlyPreset)
                                            : static_cast<std::size_t>(i) % presets.size();
        const BrushPreset& preset = presets[presetIndex];
        items.push_back(std::make_shared<const StrokeItem>(
            "stroke-" + std::to_string(i), instantFromEpochMicros(0), ToolKind::pen,
            ToolStyle::fromBrushPreset(0xFF1E3A8A, preset), 1.0, strokeSamples(i)));
    }
    return BoardSession::newBoard()->copyWith(
        {.backgroundMode = background, .items = makeItemList(std::move(items))});
}

void ensureApplication() {
    static int argc = 1;
    static char name[] = "RenderingBenchmark";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication application(argc, argv);
    }
}

// Paints the board through one canvas on this thread, once per iteration.
void paintOnOneCanvas(benchmark::State& state, const BoardSession& board) {
    const CustomPainterBoardRenderer renderer;
    QImage image(static_cast<int>(kWidth), static_cast<int>(kHeight),
                 QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QtBoardCanvas canvas(painter);
        renderer.paint(canvas, {kWidth, kHeight}, board, instantFromEpochMicros(0));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_PaintMixedStrokes(benchmark::State& state) {
    ensureApplication();
    paintOnOneCanvas(state, *mixedBoard(static_cast<int>(state.range(0))));
    state.counters["strokes/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PaintMixedStrokes)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// The processor time of all threads of this process so far, in milliseconds.
double processCpuMillis() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The same boards painted in bands at the same time (BoardImagePainter), as the PNG export does.
// "cpu ms" is the processor time of all threads per frame: the wall time on an idle machine is
// about that over the number of cores, whatever else the machine is doing while measured.
void BM_PaintMixedStrokesInBands(benchmark::State& state) {
    ensureApplication();
    const BoardSessionPtr board = mixedBoard(static_cast<int>(state.range(0)));
    const CustomPainterBoardRenderer renderer;
    QImage image(static_cast<int>(kWidth), static_cast<int>(kHeight),
                 QImage::Format_ARGB32_Premultiplied);
    const double cpuAtStart = processCpuMillis();
    for (auto _ : state) {
        BoardImagePainter::paint(
            image, 1.0,
            renderer.buildFrame(
                *board, {kWidth, kHeight}, nullptr, FadingInkLifetime(std::chrono::seconds(3)),
                nullptr, LaserTrailLifetime(std::chrono::seconds(3)), instantFromEpochMicros(0)),
            BoardImagePainter::Underlay::transparent);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cpu ms"] =
        benchmark::Counter(processCpuMillis() - cpuAtStart, benchmark::Counter::kAvgIterations);
    state.counters["strokes/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PaintMixedStrokesInBands)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 100 strokes of one brush (the built-in presets in catalog order: pen, brush pen, calligraphy,
// marker, pencil, ink brush, dry brush), to see what each brush costs.
void BM_PaintOneBrush(benchmark::State& state) {
    ensureApplication();
    paintOnOneCanvas(state, *mixedBoard(100, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_PaintOneBrush)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_ExportMixedStrokesAtRatio2(benchmark::State& state) {
    ensureApplication();
    const BoardSessionPtr board = mixedBoard(200);
    const auto folder = std::filesystem::temp_directory_path() / "corvane-rendering-benchmark";
    const BoardPngExportService service([] { return instantFromEpochMicros(0); });
    const BoardExportConfig config((folder / "board.png").string(), BoardExportFormat::png, kWidth,
                                   kHeight, 2.0,
                                   BoardExportOverlayPolicy::annotationWithBoardBackground);
    for (auto _ : state) {
        const BoardExportResult result = service.exportCurrentBoard(*board, config);
        if (!result.succeeded()) {
            state.SkipWithError(result.failure()->message().c_str());
            break;
        }
    }
    std::filesystem::remove_all(folder);
}
// Several exports, so that the first one's one-time costs do not decide the figure.
BENCHMARK(BM_ExportMixedStrokesAtRatio2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// The board as the export renders it at pixel ratio 2.
QImage exportedImage(const BoardSession& board) {
    const CustomPainterBoardRenderer renderer;
    QImage image(static_cast<int>(kWidth * 2), static_cast<int>(kHeight * 2),
                 QImage::Format_ARGB32_Premultiplied);
    BoardImagePainter::paint(
        image, 2.0,
        renderer.buildFrame(board, {kWidth, kHeight}, nullptr,
                            FadingInkLifetime(std::chrono::seconds(3)), nullptr,
                            LaserTrailLifetime(std::chrono::seconds(3)), instantFromEpochMicros(0)),
        BoardImagePainter::Underlay::transparent);
    image.setDotsPerMeterX(7559);
    image.setDotsPerMeterY(7559);
    return image;
}

// The pixels as a PNG holds them: each row a filter byte (none) and the unpremultiplied RGBA.
std::vector<std::uint8_t> unfilteredRows(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const auto rowBytes = static_cast<std::size_t>(rgba.width()) * 4;
    std::vector<std::uint8_t> rows;
    rows.reserve((rowBytes + 1) * static_cast<std::size_t>(rgba.height()));
    for (int y = 0; y < rgba.height(); ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), rgba.constScanLine(y), rgba.constScanLine(y) + rowBytes);
    }
    return rows;
}

template <class Body>
double millisecondsOf(const Body& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Boards: 0 the 200 strokes on a transparent board, 1 the same on the whiteboard, 2 a transparent
// board without items, 3 the whiteboard without items.
void BM_EncodePngVersusReferences(benchmark::State& state) {
    ensureApplication();
    const int kind = static_cast<int>(state.range(0));
    const BoardSessionPtr board = mixedBoard(
        kind < 2 ? 200 : 0, -1,
        kind % 2 == 0 ? BoardBackgroundMode::transparent : BoardBackgroundMode::whiteboard);
    const QImage image = exportedImage(*board);
    const std::vector<std::uint8_t> rows = unfilteredRows(image);
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
    std::vector<std::uint8_t> deflated(libdeflate_zlib_compress_bound(compressor, rows.size()));

    double encodeMs = 0.0;
    double encodeCpuMs = 0.0;
    double referenceMs = 0.0;
    double qtMs = 0.0;
    std::size_t pngBytes = 0;
    std::size_t referenceBytes = 0;
    std::size_t qtBytes = 0;
    // The export hands its image over; so does each run here, with a copy made before timing.
    QImage handedOver;
    const auto encode = [&] {
        const double cpuBefore = processCpuMillis();
        auto png = PngEncoder::encode(std::move(handedOver));
        encodeCpuMs += processCpuMillis() - cpuBefore;
        const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&png);
        pngBytes = bytes != nullptr ? bytes->size() : 0;
    };
    const auto reference = [&] {
        referenceBytes = libdeflate_zlib_compress(compressor, rows.data(), rows.size(),
                                                  deflated.data(), deflated.size());
        benchmark::DoNotOptimize(deflated.data());
    };
    const auto qtWriter = [&] {
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setQuality(70);
        writer.write(image);
        qtBytes = static_cast<std::size_t>(encoded.size());
    };
    // Each goes first in turn, so that none always finds the caches warmed by another.
    int turn = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            switch ((turn + k) % 3) {
                case 0:
                    handedOver = image.copy();
                    encodeMs += millisecondsOf(encode);
                    break;
                case 1:
                    referenceMs += millisecondsOf(reference);
                    break;
                default:
                    qtMs += millisecondsOf(qtWriter);
                    break;
            }
        }
        turn = (turn + 1) % 3;
    }
    libdeflate_free_compressor(compressor);
    if (pngBytes == 0) {
        state.SkipWithError("the encoder failed");
        return;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["encode_ms"] = encodeMs / iterations;
    state.counters["encode_cpu_ms"] = encodeCpuMs / iterations;
    state.counters["libdeflate1_ms"] = referenceMs / iterations;
    state.counters["qt_ms"] = qtMs / iterations;
    state.counters["ratio"] = encodeMs / referenceMs;
    state.counters["png_kB"] = static_cast<double>(pngBytes) / 1000.0;
    state.counters["libdeflate1_kB"] = static_cast<double>(referenceBytes) / 1000.0;
    state.counters["qt_kB"] = static_cast<double>(qtBytes) / 1000.0;
    state.counters["size_ratio"] = static_cast<double>(pngBytes) / static_cast<double>(qtBytes);
}
BENCHMARK(BM_EncodePngVersusReferences)
    ->ArgName("board")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace
