/*
 * Holds one bit per pixel of a bounding rectangle, packed 64 to a word, with each row starting on
 * a new word. `start` sizes and clears the bits, `add` sets those under each record's spans, and
 * `rects` scans them a word at a time for runs. Bits are counted from the corner of the bounds,
 * which is subtracted going in and added back coming out. Reading changes nothing, so the same
 * pixels can be asked for at several strip heights.
 */
#include "rendering/surface/BoardSurfaceFootprint.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "rendering/raster/CoverageRecord.h"

namespace corvane {

namespace {

constexpr std::uint64_t kAll = ~std::uint64_t{0};

// Sets bits [from, to) of a row.
void setBits(std::uint64_t* words, int from, int to) {
    // Needs from < to. For [60, 70), `head` sets bits 60 to 63 of word 0 and `tail` bits 0 to 5 of
    // word 1. Using to - 1 keeps an end at 64 inside word 0.
    const int first = from >> 6;
    const int last = (to - 1) >> 6;
    const std::uint64_t head = kAll << (from & 63);
    const std::uint64_t tail = kAll >> (63 - ((to - 1) & 63));
    if (first == last) {
        words[first] |= head & tail;
        return;
    }
    words[first] |= head;
    std::fill(words + first + 1, words + last, kAll);
    words[last] |= tail;
}

}  // namespace

void BoardSurfaceFootprint::start(const QRect& bounds) {
    // Invalid bounds become an empty rectangle: no words, no rows, so `add` skips every row and
    // `rects` returns nothing.
    bounds_ = bounds.isValid() ? bounds : QRect();
    words_ = (bounds_.width() + 63) / 64;
    bits_.assign(static_cast<std::size_t>(words_) * static_cast<std::size_t>(bounds_.height()), 0);
}

void BoardSurfaceFootprint::add(const CoverageRecord& record) {
    const std::vector<CoverageRecord::Row>& rows = record.rows();
    const std::vector<CoverageRecord::Span>& spans = record.spans();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = rows[r].row - bounds_.top();
        if (row < 0 || row >= bounds_.height()) {
            continue;
        }
        std::uint64_t* words = bits_.data() + static_cast<std::size_t>(row) * words_;
        for (std::size_t s = rows[r].firstSpan; s < record.spansEnd(r); ++s) {
            // Cut to the bounds, so no bit past the width is ever set; a span wholly outside gives
            // from >= to.
            const int from = std::max(spans[s].x - bounds_.left(), 0);
            const int to = std::min(spans[s].x + spans[s].length - bounds_.left(), bounds_.width());
            if (from < to) {
                setBits(words, from, to);
            }
        }
    }
}

std::vector<QRect> BoardSurfaceFootprint::rects(int strip) const {
    // Strip by strip, the runs of set bits of its rows joined; a strip with the same runs as the
    // one above it makes the band above it taller instead of starting one of its own.
    strip = std::max(strip, 1);
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> runs;
    std::vector<std::pair<int, int>> above;
    std::vector<std::uint64_t> joined;  // the rows of a strip
    std::size_t bandFirst = 0;
    for (int row = 0; row < bounds_.height(); row += strip) {
        const int rows = std::min(strip, bounds_.height() - row);
        const std::uint64_t* words = bits_.data() + static_cast<std::size_t>(row) * words_;
        if (rows > 1) {
            // Joined in a copy, as the stored rows must stay as they are.
            joined.assign(words, words + words_);
            for (int below = 1; below < rows; ++below) {
                const std::uint64_t* next = words + static_cast<std::size_t>(below) * words_;
                for (int w = 0; w < words_; ++w) {
                    joined[static_cast<std::size_t>(w)] |= next[w];
                }
            }
            words = joined.data();
        }
        runs.clear();
        int runStart = -1;
        for (int w = 0; w < words_; ++w) {
            // Alternately the next set bit (a run starts) and the next clear one (it ends).
            for (int bit = 0; bit < 64;) {
                const std::uint64_t looked = runStart < 0 ? words[w] : ~words[w];
                // Bits before `bit` are masked off. For a word with bits 1 and 2 set, the first
                // look finds 1, the inverted one 3: run [1, 3).
                const std::uint64_t ahead = looked & (kAll << bit);
                if (ahead == 0) {
                    break;
                }
                bit = std::countr_zero(ahead);
                if (runStart < 0) {
                    runStart = w * 64 + bit;
                } else {
                    runs.emplace_back(runStart, w * 64 + bit);
                    runStart = -1;
                }
            }
        }
        // Reached only when the width is a multiple of 64; otherwise the clear bits past the width
        // have ended the run.
        if (runStart >= 0) {
            runs.emplace_back(runStart, bounds_.width());
        }
        const int y = bounds_.top() + row;
        const int bottom = y + rows - 1;
        if (!runs.empty() && runs == above && rects.size() > bandFirst &&
            rects.back().bottom() == y - 1) {
            for (std::size_t i = bandFirst; i < rects.size(); ++i) {
                rects[i].setBottom(bottom);
            }
            continue;
        }
        bandFirst = rects.size();
        for (const auto& [from, to] : runs) {
            rects.emplace_back(QPoint(bounds_.left() + from, y),
                               QPoint(bounds_.left() + to - 1, bottom));
        }
        // An empty strip leaves `above` empty, so equal runs on both sides of a gap stay separate
        // bands.
        std::swap(above, runs);
    }
    return rects;
}

}  // namespace corvane
