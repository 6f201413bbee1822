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

// One paint of some bands of an image, as a list of steps: the bands within the buffer, what
// each needs, the paint steps that reach them, and then pass after pass of steps: every step's
// shapes are worked out once, in device pixels of the whole image, and then covered band by
// band. Each thread records steps while there are steps left, then takes bands; a band replays
// the steps in order, cut to its rows, and waits for a step that another thread is still
// recording. Bands are fixed by the image's height alone, so the pixels do not depend on how
// many threads helped. The steps go in passes of a bounded number, so that a board of thousands
// of strokes does not hold all their shapes at once.
class BandPaint {
  public:
    using Kept = BoardImagePainter::Kept;
    using KeptBand = BoardImagePainter::KeptBand;
    using CoverageKeeper = BoardImagePainter::CoverageKeeper;
    static constexpr int kBandRows = BoardImagePainter::kBandRows;

    struct Target {
        QImage& rows;
        int firstRow;
        int height;
        double scale;
    };
    struct Options {
        BoardImagePainter::Underlay underlay;
        const CustomPainterBoardRenderer& renderer;
        CoverageKeeper* keeper;
        FreeThreads* helpers;
        const BoardImagePainter::PrepareRows& prepareRows;
    };

    BandPaint(const Target& target, const Options& options)
        : bits_(target.rows.bits()),
          width_(target.rows.width()),
          firstRow_(target.firstRow),
          endRow_(std::min(target.height, target.firstRow + target.rows.height())),
          height_(target.height),
          bytesPerLine_(target.rows.bytesPerLine()),
          format_(target.rows.format()),
          scale_(target.scale),
          options_(options) {}

    void paint(const BoardRenderFrame& frame, std::span<const int> wantedBands,
               std::span<const QRect> needed) {
        takeBandsWithinTheBuffer(wantedBands);
        if (bands_.empty()) {
            return;
        }
        cutNeededToBands(needed);
        const std::vector<PaintStep> allSteps = CustomPainterBoardRenderer::paintSteps(frame);
        keepStepsThatReachTheBands(allSteps);
        RasterizerPool rasterizers(bits_, width_, firstRow_, endRow_ - firstRow_, bytesPerLine_);
        std::size_t first = 0;
        do {  // one pass at least, which clears the bands when there is no step at all
            const std::size_t end = passEnd(first);
            paintPass(first, end, rasterizers);
            first = end;
        } while (first < steps_.size());
    }

  private:
    // What each band needs: the needed rectangles cut to its rows, and the columns they span.
    struct Needed {
        int left = 0;
        int right = 0;
        std::vector<CoverageRasterizer::Rect> rects;
    };
    struct Step {
        const PaintStep* step;
        const BoardItemRenderCommand* command;  // when it is an item's and a keeper is given
        Kept held;                              // what the keeper holds of it
    };
    // The steps of one pass, and how far each is recorded.
    struct Pass {
        std::size_t first;
        const Step* steps;
        std::size_t count;
        std::vector<PreparedStep> prepared;
        std::vector<std::atomic<bool>> recorded;
        std::atomic<std::size_t> nextStep{0};
        int slices = 1;
        std::vector<std::atomic<int>> slicesTaken;
        std::atomic<int> threadsIn{0};
        int spread = 1;  // threads a pass may have, at most
    };
    // The rows [top, bottom) of one band that one thread paints at a time, and what is needed
    // in them.
    struct Slice {
        std::size_t index;  // in `bands_`
        int band;
        int top;
        int bottom;
        const Needed* needed;
        int neededLeft;
        int neededRight;
    };

    // The start of an image row in the buffer.
    uchar* rowBits(int row) const {
        return bits_ + static_cast<qsizetype>(row - firstRow_) * bytesPerLine_;
    }
    int bandBottom(int band) const { return std::min((band + 1) * kBandRows, height_); }
    // The logical rectangle of a band's rows.
    CanvasRect visibleIn(int band) const {
        return CanvasRect{0.0, band * kBandRows / scale_, width_ / scale_,
                          bandBottom(band) / scale_};
    }

    void takeBandsWithinTheBuffer(std::span<const int> wantedBands) {
        bands_.reserve(wantedBands.size());
        for (const int band : wantedBands) {
            if (band >= 0 && band < BoardImagePainter::bandCount(height_) &&
                band * kBandRows >= firstRow_ && bandBottom(band) <= endRow_ &&
                (bands_.empty() || band > bands_.back())) {
                bands_.push_back(band);
            }
        }
    }

    void cutNeededToBands(std::span<const QRect> needed) {
        neededIn_.resize(bands_.size());
        for (std::size_t i = 0; i < bands_.size(); ++i) {
            const int top = bands_[i] * kBandRows;
            const int bottom = bandBottom(bands_[i]);
            Needed& band = neededIn_[i];
            if (needed.empty()) {
                band = {0, width_, {}};
                continue;
            }
            band = {width_, 0, {}};
            // The rectangles come in bands of rows from the top: those across the band's rows
            // lie together.
            const auto across =
                std::partition_point(needed.begin(), needed.end(),
                                     [top](const QRect& rect) { return rect.bottom() < top; });
            for (auto at = across; at != needed.end() && at->top() < bottom; ++at) {
                const QRect& rect = *at;
                const CoverageRasterizer::Rect cut{
                    std::max(rect.left(), 0), std::max(rect.top(), top),
                    std::min(rect.right() + 1, width_), std::min(rect.bottom() + 1, bottom)};
                if (cut.left < cut.right && cut.top < cut.bottom) {
                    band.left = std::min(band.left, cut.left);
                    band.right = std::max(band.right, cut.right);
                    band.rects.push_back(cut);
                }
            }
        }
    }

    // The steps to paint, in order: over part of the image, only those that can reach it. Kept
    // coverage tells by itself where it lies.
    void keepStepsThatReachTheBands(const std::vector<PaintStep>& allSteps) {
        steps_.reserve(allSteps.size());
        const bool everyBand =
            static_cast<int>(bands_.size()) == BoardImagePainter::bandCount(height_);
        CoverageKeeper* const keeper = options_.keeper;
        for (const PaintStep& step : allSteps) {
            const auto* item = std::get_if<const BoardItemRenderCommand*>(&step);
            const BoardItemRenderCommand* command =
                keeper != nullptr && item != nullptr ? *item : nullptr;
            const Kept held = command != nullptr ? keeper->held(*command) : Kept();
            const std::optional<CanvasRect> bounds =
                everyBand || !held.empty() ? std::nullopt
                                           : CustomPainterBoardRenderer::boundsOf(step);
            if (!bounds || std::any_of(bands_.begin(), bands_.end(), [&](int band) {
                    return BoardPaintBounds::intersects(*bounds, visibleIn(band));
                })) {
                steps_.push_back({&step, command, held});
            }
        }
    }

    // A pass ends after `kStepsPerPass` steps to record: kept coverage costs no memory to replay.
    std::size_t passEnd(std::size_t from) const {
        std::size_t toRecord = 0;
        std::size_t end = from;
        for (; end < steps_.size() &&
               (toRecord < BoardImagePainter::kStepsPerPass || !steps_[end].held.empty());
             ++end) {
            toRecord += steps_[end].held.empty() ? 1 : 0;
        }
        return end;
    }

    void paintPass(std::size_t first, std::size_t end, RasterizerPool& rasterizers) {
        Pass pass{.first = first,
                  .steps = steps_.data() + first,
                  .count = end - first,
                  .prepared = std::vector<PreparedStep>(end - first),
                  .recorded = std::vector<std::atomic<bool>>(end - first),
                  .slicesTaken = std::vector<std::atomic<int>>(bands_.size())};
        // The steps whose kept coverage stands in for them need no recording.
        bool allHeld = true;
        for (std::size_t i = 0; i < pass.count; ++i) {
            pass.recorded[i].store(!pass.steps[i].held.empty(), std::memory_order_relaxed);
            allHeld = allHeld && !pass.steps[i].held.empty();
        }
        // Kept coverage is only blended, row by row: bands of it split into slices, so that the
        // few bands of a small area still keep every thread busy.
        pass.slices = allHeld ? kBandRows / BoardImagePainter::kHeldSliceRows : 1;
        pass.spread = std::max(QThreadPool::globalInstance()->maxThreadCount(), 1);
        const int units = static_cast<int>(bands_.size()) * pass.slices;
        const int wanted = static_cast<int>(std::max(pass.count, static_cast<std::size_t>(units)));
        const auto work = [&] {
            recordSteps(pass);
            paintSlices(pass, rasterizers);
        };
        if (first == 0 && options_.helpers != nullptr) {
            options_.helpers->run(work);
        } else {
            runOnFreeThreads(std::min(wanted - 1, BoardImagePainter::kMostHelpers), work);
        }
    }

    // Records the pass's steps that are left, one after another, until none is.
    void recordSteps(Pass& pass) const {
        // Only the rows of the bands are painted, so only what covers them is worked out.
        const int recordedTop = bands_.front() * kBandRows;
        const int recordedBottom = bandBottom(bands_.back());
        std::optional<RecordingRasterCanvas> recorder;  // made for the first step recorded
        for (std::size_t i = pass.nextStep++; i < pass.count; i = pass.nextStep++) {
            if (!pass.steps[i].held.empty()) {
                continue;
            }
            PreparedStep& prepare = pass.prepared[i];
            const PaintStep& step = *pass.steps[i].step;
            if (!recorder) {
                recorder.emplace(width_, height_, recordedTop, recordedBottom);
            }
            recorder->restart();
            recorder->scale(scale_, scale_);
            options_.renderer.paintStep(*recorder, step);
            if (recorder->complete()) {
                prepare.shapes = recorder->takeRecording();
            } else {
                prepare.bounds = CustomPainterBoardRenderer::boundsOf(step);
                if (pass.steps[i].command != nullptr) {
                    options_.keeper->cannotKeep(*pass.steps[i].command);
                }
            }
            pass.recorded[i].store(true, std::memory_order_release);
            pass.recorded[i].notify_all();
        }
    }

    // Takes the slices of one band after another, from a band of its own on, so that what a
    // band's slices share (its kept coverage of each step) is reached from one core's cache; a
    // thread whose band has no slice left takes those of the next band.
    void paintSlices(Pass& pass, RasterizerPool& rasterizers) const {
        const int bands = static_cast<int>(bands_.size());
        PolygonEdges scratch;
        std::unique_ptr<CoverageRasterizer> rasterizer;  // taken for the first band
        int next = static_cast<int>(static_cast<long long>(pass.threadsIn++) * bands / pass.spread %
                                    bands);
        for (int bandsLeft = bands; bandsLeft > 0;) {
            const int slice = pass.slicesTaken[static_cast<std::size_t>(next)]++;
            if (slice >= pass.slices) {
                next = (next + 1) % bands;
                --bandsLeft;
                continue;
            }
            const int band = bands_[static_cast<std::size_t>(next)];
            const int top = band * kBandRows + slice * (kBandRows / pass.slices);
            const int bottom = std::min(top + kBandRows / pass.slices, bandBottom(band));
            if (top >= bottom) {
                continue;
            }
            if (!rasterizer) {
                rasterizer = rasterizers.take();
            }
            paintSlice(pass, sliceOf(static_cast<std::size_t>(next), top, bottom), *rasterizer,
                       scratch);
        }
        if (rasterizer) {
            rasterizers.give(std::move(rasterizer));
        }
    }

    Slice sliceOf(std::size_t index, int top, int bottom) const {
        const Needed& needed = neededIn_[index];
        Slice slice{index, bands_[index], top, bottom, &needed, needed.left, needed.right};
        // The columns needed in these rows: a thin line across the band needs fewer of them in
        // a slice of it, and kept coverage beside them is passed over without a trip to its
        // record.
        if (!needed.rects.empty()) {
            slice.neededLeft = width_;
            slice.neededRight = 0;
            for (const CoverageRasterizer::Rect& rect : needed.rects) {
                if (rect.top < bottom && rect.bottom > top) {
                    slice.neededLeft = std::min(slice.neededLeft, rect.left);
                    slice.neededRight = std::max(slice.neededRight, rect.right);
                }
            }
        }
        return slice;
    }

    // Lays the rows of a slice for the pass's steps: cleared when the frame goes over transparent
    // pixels, and prepared by the caller, in the first pass.
    void layRows(const Pass& pass, const Slice& slice) const {
        if (pass.first != 0) {
            return;
        }
        if (options_.underlay == BoardImagePainter::Underlay::transparent) {
            for (int row = slice.top; row < slice.bottom; ++row) {
                std::memset(rowBits(row), 0,
                            static_cast<std::size_t>(width_) * sizeof(std::uint32_t));
            }
        }
        if (options_.prepareRows) {
            options_.prepareRows(slice.top, slice.bottom);
        }
    }

    // What is kept of step `i` for a slice's band, when its coverage can reach the slice's rows
    // (told from the step alone, without reading the band).
    static const KeptBand* keptBand(const Pass& pass, const Slice& slice, std::size_t i) {
        const Kept& held = pass.steps[i].held;
        const auto b = static_cast<std::size_t>(slice.band);
        return held.top < slice.bottom && held.bottom > slice.top && b < held.bands.size()
                   ? &held.bands[b]
                   : nullptr;
    }
    // Step `i`'s kept coverage of a slice's rows, when there is any where it is needed.
    static const CoverageRecord* keptHere(const Pass& pass, const Slice& slice, std::size_t i) {
        const KeptBand* kept = keptBand(pass, slice, i);
        return kept != nullptr && kept->record != nullptr &&
                       kept->meets(slice.neededLeft, slice.top, slice.neededRight, slice.bottom)
                   ? kept->record
                   : nullptr;
    }

    // Kept coverage lies wherever each item was kept, and a blend is short: asks for the memory
    // of the steps ahead of `i`, a level of indirection further for the nearer ones, so that a
    // blend seldom starts with a wait for memory.
    static void prefetchAhead(const Pass& pass, const Slice& slice, std::size_t i) {
        if (i + kPrefetchSteps < pass.count) {
            if (const KeptBand* ahead = keptBand(pass, slice, i + kPrefetchSteps)) {
                __builtin_prefetch(ahead);
            }
        }
        if (i + kPrefetchSteps / 2 < pass.count) {
            if (const CoverageRecord* ahead = keptHere(pass, slice, i + kPrefetchSteps / 2)) {
                ahead->prefetch();
            }
        }
        if (i + kPrefetchSteps / 4 < pass.count) {
            if (const CoverageRecord* ahead = keptHere(pass, slice, i + kPrefetchSteps / 4)) {
                ahead->prefetchContents();
            }
        }
    }

    // Paints the pass's steps, in order, over the rows of one slice.
    void paintSlice(const Pass& pass, const Slice& slice, CoverageRasterizer& rasterizer,
                    PolygonEdges& scratch) const {
        rasterizer.setRows(slice.top, slice.bottom);
        rasterizer.setNeededColumns(slice.needed->left, slice.needed->right);
        layRows(pass, slice);
        // Coverage is kept only where it is whole: with every column painted.
        const bool keeping = options_.keeper != nullptr && slice.needed->rects.empty();
        const CanvasRect visible = visibleIn(slice.band);
        std::optional<BandCanvas> canvas;  // made for the first step that needs it
        for (std::size_t i = 0; i < pass.count; ++i) {
            prefetchAhead(pass, slice, i);
            // `wait` registers with a waiter table shared by every thread even when the step is
            // recorded already: over hundreds of kept steps in every slice that took a tenth of
            // the painting threads' time.
            if (!pass.recorded[i].load(std::memory_order_acquire)) {
                pass.recorded[i].wait(false, std::memory_order_acquire);
            }
            const PreparedStep& step = pass.prepared[i];
            const Step& toPaint = pass.steps[i];
            if (!toPaint.held.empty()) {
                if (const CoverageRecord* kept = keptHere(pass, slice, i)) {
                    rasterizer.blendRecord(*kept, slice.needed->rects);
                }
            } else if (step.shapes) {
                replayShapes(toPaint, *step.shapes, slice, keeping, rasterizer, scratch);
            } else if (!step.bounds || BoardPaintBounds::intersects(*step.bounds, visible)) {
                if (!canvas) {
                    canvas.emplace(bits_, width_, endRow_ - firstRow_, firstRow_, slice.top,
                                   slice.bottom - slice.top, bytesPerLine_, format_, scale_);
                }
                options_.renderer.paintStep(canvas->canvas(), *toPaint.step);
            }
        }
    }

    // Covers a slice with a step's recorded shapes, keeping the coverage they give its band when
    // the keeper wants it.
    void replayShapes(const Step& step, const DeviceDrawList& shapes, const Slice& slice,
                      bool keeping, CoverageRasterizer& rasterizer, PolygonEdges& scratch) const {
        CoverageKeeper* const keeper = options_.keeper;
        CoverageRecord* record =
            keeping && step.command != nullptr && shapes.reaches(slice.top, slice.bottom)
                ? keeper->keepInto(*step.command, slice.band)
                : nullptr;
        rasterizer.setRecord(record);
        shapes.replay(rasterizer, slice.top, slice.bottom, scratch);
        rasterizer.setRecord(nullptr);
        if (record != nullptr) {
            keeper->keptInto(*step.command, slice.band);
        }
    }

    uchar* bits_;
    int width_;
    int firstRow_;
    int endRow_;
    int height_;
    qsizetype bytesPerLine_;
    QImage::Format format_;
    double scale_;
    const Options& options_;
    std::vector<int> bands_;
    std::vector<Needed> neededIn_;  // per band of `bands_`
    std::vector<Step> steps_;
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
    const BandPaint::Options options{underlay, renderer, keeper, helpers, prepareRows};
    BandPaint({rows, firstRow, height, scale}, options).paint(frame, wantedBands, needed);
}

}  // namespace corvane
