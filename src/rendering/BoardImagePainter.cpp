#include "rendering/BoardImagePainter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QThreadPool>

#include "rendering/BoardPaintBounds.h"
#include "rendering/FreeThreads.h"
#include "rendering/QtBoardCanvas.h"
#include "rendering/raster/CoverageRasterizer.h"
#include "rendering/raster/CoverageRecord.h"
#include "rendering/raster/DeviceDrawList.h"
#include "rendering/raster/RecordingRasterCanvas.h"

namespace corvane {

namespace {

using PaintStep = CustomPainterBoardRenderer::PaintStep;

// How many steps ahead a band asks for the memory of kept coverage.
constexpr std::size_t kPrefetchSteps = 32;

// A step as it is painted into the bands: its recorded shapes or, when it cannot be recorded,
// the logical rectangle it paints within (none: anywhere). Steps whose kept coverage stands in
// for them have neither.
struct PreparedStep {
    std::optional<DeviceDrawList> shapes;
    std::optional<CanvasRect> bounds;
};

// Rasterizers over one image, made as threads first need one and handed on from thread to thread
// and pass to pass: each clears cells across the image's width when made, which, for every
// thread of every pass, would cost more than painting a few bands.
class RasterizerPool {
  public:
    // `bits` holds `height` rows from `firstRow` on.
    RasterizerPool(uchar* bits, int width, int firstRow, int height, qsizetype bytesPerLine)
        : bits_(reinterpret_cast<std::uint32_t*>(bits)),
          width_(width),
          firstRow_(firstRow),
          height_(height),
          bytesPerLine_(bytesPerLine) {}

    std::unique_ptr<CoverageRasterizer> take() {
        {
            const std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                std::unique_ptr<CoverageRasterizer> rasterizer = std::move(free_.back());
                free_.pop_back();
                return rasterizer;
            }
        }
        return std::make_unique<CoverageRasterizer>(bits_, width_, height_, bytesPerLine_, 0,
                                                    firstRow_, width_, firstRow_ + height_,
                                                    firstRow_);
    }

    // A rasterizer is handed back between fills, with its cells cleared.
    void give(std::unique_ptr<CoverageRasterizer> rasterizer) {
        const std::lock_guard lock(mutex_);
        free_.push_back(std::move(rasterizer));
    }

  private:
    std::uint32_t* bits_;
    int width_;
    int firstRow_;
    int height_;
    qsizetype bytesPerLine_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<CoverageRasterizer>> free_;
};

// A canvas over the rows of one band, for the steps that go through QPainter, so that bands can
// be painted side by side. Its device is the buffer from its first row on, not the band alone:
// QPainter rounds outlines and glyph positions above a device's row 0 otherwise than below it,
// so a band as a device of its own gets other pixels from text that crosses its top edge.
class BandCanvas {
  public:
    // `bits` is the start of the buffer, which holds `height` rows of the image from `firstRow`
    // on; the band is rows [top, top + rows).
    BandCanvas(uchar* bits, int width, int height, int firstRow, int top, int rows,
               qsizetype bytesPerLine, QImage::Format format, double scale)
        : band_(bits, width, height, bytesPerLine, format),
          painter_(&band_),
          canvas_(painter_, QRect(0, top - firstRow, width, rows)) {
        painter_.translate(0.0, -firstRow);
        if (scale != 1.0) {
            canvas_.scale(scale, scale);
        }
    }

    BoardCanvas& canvas() { return canvas_; }

  private:
    QImage band_;
    QPainter painter_;
    QtBoardCanvas canvas_;
};

}  // namespace

int BoardImagePainter::bandCount(int height) {
    return height > 0 ? (height + kBandRows - 1) / kBandRows : 0;
}

void BoardImagePainter::paint(QImage& image, double scale, const BoardRenderFrame& frame,
                              Underlay underlay, const CustomPainterBoardRenderer& renderer,
                              CoverageKeeper* keeper) {
    std::vector<int> all(static_cast<std::size_t>(bandCount(image.height())));
    for (std::size_t band = 0; band < all.size(); ++band) {
        all[band] = static_cast<int>(band);
    }
    paintBands(image, scale, frame, all, underlay, renderer, keeper);
}

void BoardImagePainter::paintBands(QImage& image, double scale, const BoardRenderFrame& frame,
                                   std::span<const int> bands, Underlay underlay,
                                   const CustomPainterBoardRenderer& renderer,
                                   CoverageKeeper* keeper, FreeThreads* helpers) {
    paintBandsInto(image, 0, image.height(), scale, frame, bands, {}, underlay, renderer, keeper,
                   helpers);
}

void BoardImagePainter::paintBandsInto(QImage& rows, int firstRow, int height, double scale,
                                       const BoardRenderFrame& frame,
                                       std::span<const int> wantedBands,
                                       std::span<const QRect> needed, Underlay underlay,
                                       const CustomPainterBoardRenderer& renderer,
                                       CoverageKeeper* keeper, FreeThreads* helpers,
                                       const PrepareRows& prepareRows) {
    if (rows.isNull() || !(scale > 0.0) || firstRow < 0) {
        return;
    }
    uchar* bits = rows.bits();
    const int width = rows.width();
    const int endRow = std::min(height, firstRow + rows.height());
    const qsizetype bytesPerLine = rows.bytesPerLine();
    const QImage::Format format = rows.format();
    // The start of an image row in `rows`.
    const auto rowBits = [&](int row) {
        return bits + static_cast<qsizetype>(row - firstRow) * bytesPerLine;
    };
    std::vector<int> bandList;
    bandList.reserve(wantedBands.size());
    for (const int band : wantedBands) {
        if (band >= 0 && band < bandCount(height) && band * kBandRows >= firstRow &&
            std::min((band + 1) * kBandRows, height) <= endRow &&
            (bandList.empty() || band > bandList.back())) {
            bandList.push_back(band);
        }
    }
    // What each band needs: the needed rectangles cut to its rows, and the columns they span.
    struct Needed {
        int left = 0;
        int right = 0;
        std::vector<CoverageRasterizer::Rect> rects;
    };
    std::vector<Needed> neededIn(bandList.size());
    for (std::size_t i = 0; i < bandList.size(); ++i) {
        const int top = bandList[i] * kBandRows;
        const int bottom = std::min(top + kBandRows, height);
        Needed& band = neededIn[i];
        if (needed.empty()) {
            band = {0, width, {}};
            continue;
        }
        band = {width, 0, {}};
        // The rectangles come in bands of rows from the top: those across the band's rows lie
        // together.
        const auto across = std::partition_point(
            needed.begin(), needed.end(), [top](const QRect& rect) { return rect.bottom() < top; });
        for (auto at = across; at != needed.end() && at->top() < bottom; ++at) {
            const QRect& rect = *at;
            const CoverageRasterizer::Rect cut{std::max(rect.left(), 0), std::max(rect.top(), top),
                                               std::min(rect.right() + 1, width),
                                               std::min(rect.bottom() + 1, bottom)};
            if (cut.left < cut.right && cut.top < cut.bottom) {
                band.left = std::min(band.left, cut.left);
                band.right = std::max(band.right, cut.right);
                band.rects.push_back(cut);
            }
        }
    }
    const int bands = static_cast<int>(bandList.size());
    if (bands == 0) {
        return;
    }
    // The logical rectangle of a band's rows.
    const auto visibleIn = [&](int band) {
        const int top = band * kBandRows;
        const int bottom = std::min(top + kBandRows, height);
        return CanvasRect{0.0, top / scale, width / scale, bottom / scale};
    };

    // The steps to paint, in order: over part of the image, only those that can reach it. Kept
    // coverage tells by itself where it lies.
    const std::vector<PaintStep> allSteps = CustomPainterBoardRenderer::paintSteps(frame);
    struct Step {
        const PaintStep* step;
        const BoardItemRenderCommand* command;  // when it is an item's and a keeper is given
        Kept held;                              // what the keeper holds of it
    };
    std::vector<Step> steps;
    steps.reserve(allSteps.size());
    const bool everyBand = bands == bandCount(height);
    for (const PaintStep& step : allSteps) {
        const auto* item = std::get_if<const BoardItemRenderCommand*>(&step);
        const BoardItemRenderCommand* command =
            keeper != nullptr && item != nullptr ? *item : nullptr;
        const Kept held = command != nullptr ? keeper->held(*command) : Kept();
        const std::optional<CanvasRect> bounds =
            everyBand || !held.empty() ? std::nullopt : CustomPainterBoardRenderer::boundsOf(step);
        if (!bounds || std::any_of(bandList.begin(), bandList.end(), [&](int band) {
                return BoardPaintBounds::intersects(*bounds, visibleIn(band));
            })) {
            steps.push_back({&step, command, held});
        }
    }

    // Every step's shapes are worked out once, in device pixels of the whole image, and then
    // covered band by band. Each thread records steps while there are steps left, then takes
    // bands; a band replays the steps in order, cut to its rows, and waits for a step that another
    // thread is still recording. Bands are fixed by the image's height alone, so the pixels do
    // not depend on how many threads helped. The steps go in passes of a bounded number, so that
    // a board of thousands of strokes does not hold all their shapes at once.
    RasterizerPool rasterizers(bits, width, firstRow, endRow - firstRow, bytesPerLine);
    // Only the rows of the bands are painted, so only what covers them is worked out.
    const int recordedTop = bandList.front() * kBandRows;
    const int recordedBottom = std::min((bandList.back() + 1) * kBandRows, height);
    // A pass ends after `kStepsPerPass` steps to record: kept coverage costs no memory to replay.
    const auto passEnd = [&steps](std::size_t from) {
        std::size_t toRecord = 0;
        std::size_t end = from;
        for (; end < steps.size() && (toRecord < kStepsPerPass || !steps[end].held.empty());
             ++end) {
            toRecord += steps[end].held.empty() ? 1 : 0;
        }
        return end;
    };
    std::size_t first = 0;
    do {  // one pass at least, which clears the bands when there is no step at all
        const std::size_t end = passEnd(first);
        const std::size_t count = end - first;
        const bool clear = first == 0 && underlay == Underlay::transparent;
        const Step* const pass = steps.data() + first;
        std::vector<PreparedStep> prepared(count);
        std::vector<std::atomic<bool>> recorded(count);
        // The steps whose kept coverage stands in for them need no recording.
        bool allHeld = true;
        for (std::size_t i = 0; i < count; ++i) {
            recorded[i].store(!pass[i].held.empty(), std::memory_order_relaxed);
            allHeld = allHeld && !pass[i].held.empty();
        }
        // Kept coverage is only blended, row by row: bands of it split into slices, so that the
        // few bands of a small area still keep every thread busy.
        const int slices = allHeld ? kBandRows / kHeldSliceRows : 1;
        const int units = bands * slices;
        std::atomic<std::size_t> nextStep{0};
        // Each thread takes the slices of one band after another, from a band of its own on, so
        // that what a band's slices share (its kept coverage of each step) is reached from one
        // core's cache; a thread whose band has no slice left takes those of the next band.
        std::vector<std::atomic<int>> slicesTaken(static_cast<std::size_t>(bands));
        std::atomic<int> threadsIn{0};
        const int spread = std::max(QThreadPool::globalInstance()->maxThreadCount(), 1);
        const int wanted = static_cast<int>(std::max(count, static_cast<std::size_t>(units)));
        const auto work = [&] {
            std::optional<RecordingRasterCanvas> recorder;  // made for the first step recorded
            for (std::size_t i = nextStep++; i < count; i = nextStep++) {
                if (!pass[i].held.empty()) {
                    continue;
                }
                PreparedStep& prepare = prepared[i];
                const PaintStep& step = *pass[i].step;
                if (!recorder) {
                    recorder.emplace(width, height, recordedTop, recordedBottom);
                }
                recorder->restart();
                recorder->scale(scale, scale);
                renderer.paintStep(*recorder, step);
                if (recorder->complete()) {
                    prepare.shapes = recorder->takeRecording();
                } else {
                    prepare.bounds = CustomPainterBoardRenderer::boundsOf(step);
                    if (pass[i].command != nullptr) {
                        keeper->cannotKeep(*pass[i].command);
                    }
                }
                recorded[i].store(true, std::memory_order_release);
                recorded[i].notify_all();
            }
            recorder.reset();
            PolygonEdges scratch;
            std::unique_ptr<CoverageRasterizer> rasterizer;  // taken for the first band
            int next =
                static_cast<int>(static_cast<long long>(threadsIn++) * bands / spread % bands);
            for (int bandsLeft = bands; bandsLeft > 0;) {
                const int slice = slicesTaken[static_cast<std::size_t>(next)]++;
                if (slice >= slices) {
                    next = (next + 1) % bands;
                    --bandsLeft;
                    continue;
                }
                const int band = bandList[static_cast<std::size_t>(next)];
                const int bandBottom = std::min((band + 1) * kBandRows, height);
                const int top = band * kBandRows + slice * (kBandRows / slices);
                const int bottom = std::min(top + kBandRows / slices, bandBottom);
                if (top >= bottom) {
                    continue;
                }
                if (!rasterizer) {
                    rasterizer = rasterizers.take();
                }
                rasterizer->setRows(top, bottom);
                const Needed& neededHere = neededIn[static_cast<std::size_t>(next)];
                rasterizer->setNeededColumns(neededHere.left, neededHere.right);
                // Coverage is kept only where it is whole: with every column painted.
                const bool keeping = keeper != nullptr && neededHere.rects.empty();
                if (clear) {
                    for (int row = top; row < bottom; ++row) {
                        std::memset(rowBits(row), 0,
                                    static_cast<std::size_t>(width) * sizeof(std::uint32_t));
                    }
                }
                if (first == 0 && prepareRows) {
                    prepareRows(top, bottom);
                }
                const CanvasRect visible = visibleIn(band);
                // The columns needed in these rows: a thin line across the band needs fewer of
                // them in a slice of it, and kept coverage beside them is passed over without a
                // trip to its record.
                int neededLeft = neededHere.left;
                int neededRight = neededHere.right;
                if (!neededHere.rects.empty()) {
                    neededLeft = width;
                    neededRight = 0;
                    for (const CoverageRasterizer::Rect& rect : neededHere.rects) {
                        if (rect.top < bottom && rect.bottom > top) {
                            neededLeft = std::min(neededLeft, rect.left);
                            neededRight = std::max(neededRight, rect.right);
                        }
                    }
                }
                // What is kept of step `i` for this band, when its coverage can reach these rows
                // (told from the step alone, without reading the band).
                const auto keptBand = [&](std::size_t i) -> const KeptBand* {
                    const Kept& held = pass[i].held;
                    const auto b = static_cast<std::size_t>(band);
                    return held.top < bottom && held.bottom > top && b < held.bands.size()
                               ? &held.bands[b]
                               : nullptr;
                };
                // Step `i`'s kept coverage of these rows, when there is any where it is needed.
                const auto keptHere = [&](std::size_t i) -> const CoverageRecord* {
                    const KeptBand* kept = keptBand(i);
                    return kept != nullptr && kept->record != nullptr &&
                                   kept->meets(neededLeft, top, neededRight, bottom)
                               ? kept->record
                               : nullptr;
                };
                std::optional<BandCanvas> canvas;  // made for the first step that needs it
                for (std::size_t i = 0; i < count; ++i) {
                    // Kept coverage lies wherever each item was kept, and a blend is short: ask
                    // for the memory of the steps ahead, a level of indirection further for the
                    // nearer ones, so that a blend seldom starts with a wait for memory.
                    if (i + kPrefetchSteps < count) {
                        if (const KeptBand* ahead = keptBand(i + kPrefetchSteps)) {
                            __builtin_prefetch(ahead);
                        }
                    }
                    if (i + kPrefetchSteps / 2 < count) {
                        if (const CoverageRecord* ahead = keptHere(i + kPrefetchSteps / 2)) {
                            ahead->prefetch();
                        }
                    }
                    if (i + kPrefetchSteps / 4 < count) {
                        if (const CoverageRecord* ahead = keptHere(i + kPrefetchSteps / 4)) {
                            ahead->prefetchContents();
                        }
                    }
                    // `wait` registers with a waiter table shared by every thread even when the
                    // step is recorded already: over hundreds of kept steps in every slice that
                    // took a tenth of the painting threads' time.
                    if (!recorded[i].load(std::memory_order_acquire)) {
                        recorded[i].wait(false, std::memory_order_acquire);
                    }
                    const PreparedStep& step = prepared[i];
                    if (!pass[i].held.empty()) {
                        if (const CoverageRecord* kept = keptHere(i)) {
                            rasterizer->blendRecord(*kept, neededHere.rects);
                        }
                    } else if (step.shapes) {
                        CoverageRecord* record = keeping && pass[i].command != nullptr &&
                                                         step.shapes->reaches(top, bottom)
                                                     ? keeper->keepInto(*pass[i].command, band)
                                                     : nullptr;
                        rasterizer->setRecord(record);
                        step.shapes->replay(*rasterizer, top, bottom, scratch);
                        rasterizer->setRecord(nullptr);
                        if (record != nullptr) {
                            keeper->keptInto(*pass[i].command, band);
                        }
                    } else if (!step.bounds ||
                               BoardPaintBounds::intersects(*step.bounds, visible)) {
                        if (!canvas) {
                            canvas.emplace(bits, width, endRow - firstRow, firstRow, top,
                                           bottom - top, bytesPerLine, format, scale);
                        }
                        renderer.paintStep(canvas->canvas(), *pass[i].step);
                    }
                }
            }
            if (rasterizer) {
                rasterizers.give(std::move(rasterizer));
            }
        };
        if (first == 0 && helpers != nullptr) {
            helpers->run(work);
        } else {
            runOnFreeThreads(std::min(wanted - 1, kMostHelpers), work);
        }
        first = end;
    } while (first < steps.size());
}

}  // namespace corvane
