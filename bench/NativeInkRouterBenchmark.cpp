// One native ink submission as the runtime makes it while the presenter draws: routing a board
// of 200 committed strokes plus the textured stroke being drawn (300 samples; each submission
// adds or takes back its last 4), against rasterising that stroke alone, afresh. Each iteration
// times both, in turns, and reports both and their ratio:
//   BM_RouteSubmission/committed:0/cached:0  committed solid strokes, each processed again
//   BM_RouteSubmission/committed:0/cached:1  committed solid strokes, their processed frames kept
//   BM_RouteSubmission/committed:1/cached:0  committed pencil strokes, each rasterised again, and
//                                            the drawn stroke painted afresh
//   BM_RouteSubmission/committed:1/cached:1  committed pencil strokes, their tiles kept in the
//                                            runtime's tile cache, and the drawn stroke painted
//                                            again from its previous submission's tiles
// BM_DrawnStroke/form:* times the drawn stroke alone for each textured brush: painted afresh
// against painted from its previous submission (fresh_ms, reused_ms, ratio).
// The dabs come from the application's pipeline (the pen-dynamics library when it loads). The
// budget for the whole submission is 4 ms; the machine's load shows in both figures alike.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ink/ApplicationInkEngine.h"
#include "ink/InkTestStrokes.h"
#include "ink/LoomTextureTileFrameEngine.h"
#include "platform/ink/MacOSTextureInkFrameRouter.h"

namespace corvane {
namespace {

const std::shared_ptr<const InkEnginePipeline> kPipeline =
    std::make_shared<InkEnginePipeline>(buildApplicationInkEnginePipeline({}, {}));

// A short handwritten word at one of 200 places on a 1920 x 1080 board.
std::vector<InkInputSample> committedSamples(int index) {
    std::vector<InkInputSample> samples = testing::handwritingStroke(60);
    const double dx = 80.0 * (index % 20);
    const double dy = 90.0 * (index / 20) - 250.0;
    for (InkInputSample& sample : samples) {
        sample = sample.withPosition(sample.x() + dx, sample.y() + dy);
    }
    return samples;
}

BoardRenderCommandPtr strokeCommand(std::string id, std::vector<InkInputSample> samples,
                                    RenderBrushForm form, bool isCurrentInput) {
    RenderStrokeStyle style;
    style.argbColor = 0xFF1E3A8A;
    style.brushForm = form;
    style.thickness = 6.0;
    style.grain = 0.6;
    return std::make_shared<const DrawStrokeCommand>(
        isCurrentInput ? RenderCommandLayer::currentInput : RenderCommandLayer::storedItem,
        std::move(id), std::make_shared<const DrawStrokeCommand::SampleList>(std::move(samples)),
        style, isCurrentInput);
}

template <class Body>
double secondsOf(const Body& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RouteSubmission(benchmark::State& state) {
    const RenderBrushForm committedForm =
        state.range(0) == 0 ? RenderBrushForm::solid : RenderBrushForm::textured;
    const LoomTextureTileFrameEngine tileEngine(kPipeline);
    TextureTileFrameCache cache;
    TextureTileFrameCache* const boardCache = state.range(1) == 1 ? &cache : nullptr;
    BoardRenderCommandList frame = {std::make_shared<const BeginFrameCommand>(),
                                    std::make_shared<const ClearCommand>()};
    for (int i = 0; i < 200; ++i) {
        frame.push_back(
            strokeCommand("c" + std::to_string(i), committedSamples(i), committedForm, false));
    }
    // The drawn stroke changes between submissions, as it does under the pen, so the cache never
    // answers for it.
    const BoardRenderCommandPtr drawn =
        strokeCommand("drawn", testing::handwritingStroke(300), RenderBrushForm::textured, true);
    const BoardRenderCommandPtr drawnMoved =
        strokeCommand("drawn", testing::handwritingStroke(296), RenderBrushForm::textured, true);
    frame.push_back(drawn);
    frame.push_back(CommitFrameCommand::instance());
    BoardRenderCommandList movedFrame = frame;
    movedFrame[movedFrame.size() - 2] = drawnMoved;
    const BoardRenderCommandList drawnOnly = {drawn};

    std::int64_t sequence = 1;
    const auto routeFrame = [&](const BoardRenderCommandList& commands,
                                TextureTileFrameCache* tileCache) {
        const MacOSTextureInkRoutingResult result = MacOSTextureInkFrameRouter::route(
            commands, *kPipeline, sequence++, tileEngine, true, tileCache);
        if (!result.ok) {
            state.SkipWithError(result.message.value_or("refused").c_str());
        }
        benchmark::DoNotOptimize(result.commands.data());
    };
    // While the presenter draws, the committed strokes were painted by earlier submissions.
    if (boardCache != nullptr) {
        routeFrame(frame, boardCache);
    }
    double boardSeconds = 0.0;
    double drawnSeconds = 0.0;
    bool boardFirst = true;
    bool moved = false;
    for (auto _ : state) {
        moved = !moved;
        const BoardRenderCommandList& board = moved ? movedFrame : frame;
        if (boardFirst) {
            boardSeconds += secondsOf([&] { routeFrame(board, boardCache); });
            drawnSeconds += secondsOf([&] { routeFrame(drawnOnly, nullptr); });
        } else {
            drawnSeconds += secondsOf([&] { routeFrame(drawnOnly, nullptr); });
            boardSeconds += secondsOf([&] { routeFrame(board, boardCache); });
        }
        boardFirst = !boardFirst;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["submission_ms"] = boardSeconds * 1000.0 / iterations;
    state.counters["drawn_only_ms"] = drawnSeconds * 1000.0 / iterations;
    state.counters["ratio"] = boardSeconds / drawnSeconds;
    state.counters["budget_ms"] = 4.0;
}

// The stroke being drawn alone, in one brush, as the engine paints it for each submission.
void BM_DrawnStroke(benchmark::State& state) {
    const auto form = static_cast<RenderBrushForm>(state.range(0));
    const LoomTextureTileFrameEngine tileEngine(kPipeline);
    RenderStrokeStyle style;
    style.argbColor = 0xFF1E3A8A;
    style.brushForm = form;
    style.thickness = 6.0;
    style.grain = 0.6;
    const auto requestOf = [&](int count) {
        TextureTileFrameRequest request;
        request.strokeId = "drawn";
        request.batch = InkInputBatch(testing::handwritingStroke(count));
        request.settings = MacOSTextureInkFrameRouter::settingsFor(style);
        request.argbColor = style.argbColor;
        request.tileKind = form == RenderBrushForm::inkBrush   ? TextureBrushTileKind::inkBrush
                           : form == RenderBrushForm::dryBrush ? TextureBrushTileKind::dryBrush
                                                               : TextureBrushTileKind::pencil;
        return request;
    };
    const std::vector<TextureTileFrameRequest> requests = {requestOf(296), requestOf(300)};
    PaintedTextureTileFrame previous{requests[0], tileEngine.processTextureTileFrame(requests[0])};
    double freshSeconds = 0.0;
    double reusedSeconds = 0.0;
    std::size_t next = 1;
    for (auto _ : state) {
        const TextureTileFrameRequest& request = requests[next];
        freshSeconds += secondsOf([&] {
            benchmark::DoNotOptimize(tileEngine.processTextureTileFrame(request).tiles().data());
        });
        std::optional<InkTileFrame> frame;
        reusedSeconds +=
            secondsOf([&] { frame = tileEngine.processTextureTileFrame(request, &previous); });
        previous = {request, std::move(*frame)};
        next = 1 - next;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["fresh_ms"] = freshSeconds * 1000.0 / iterations;
    state.counters["reused_ms"] = reusedSeconds * 1000.0 / iterations;
    state.counters["ratio"] = reusedSeconds / freshSeconds;
}

BENCHMARK(BM_DrawnStroke)
    ->ArgName("form")
    ->Arg(static_cast<int>(RenderBrushForm::textured))
    ->Arg(static_cast<int>(RenderBrushForm::inkBrush))
    ->Arg(static_cast<int>(RenderBrushForm::dryBrush))
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RouteSubmission)
    ->ArgNames({"committed", "cached"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvane
