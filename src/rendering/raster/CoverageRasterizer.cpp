#include "rendering/raster/CoverageRasterizer.h"

// SSE2 where the processor has it (every x86-64); elsewhere the library's portable forms of the
// same operations.
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/sse2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <numbers>

namespace corvane {

namespace {

// x × a / 255 on the four channels at once, rounded.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = (x & 0x00FF00FFu) * a;
    t = (t + ((t >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8;
    t &= 0x00FF00FFu;
    x = ((x >> 8) & 0x00FF00FFu) * a;
    x = x + ((x >> 8) & 0x00FF00FFu) + 0x00800080u;
    x &= 0xFF00FF00u;
    return x | t;
}

// The ceiling of a value known to be at least zero and within the int range, without the
// library call the baseline instruction set needs for std::ceil.
inline int ceilOfNonNegative(double value) {
    const int truncated = static_cast<int>(value);
    return truncated + (static_cast<double>(truncated) < value ? 1 : 0);
}

// The share of a line's ink that is left when a line of `halfWidth` is drawn `radius` wide.
double thinShare(double halfWidth, double radius, double length) {
    return (2.0 * halfWidth * length + std::numbers::pi * halfWidth * halfWidth) /
           (2.0 * radius * length + std::numbers::pi * radius * radius);
}

// The pixel kernels below work on several pixels at once with SSE2, which every x86-64 has. They
// do the same integer arithmetic as byteMul, one channel per 16-bit lane: a product of two bytes
// plus its rounding stays below 65536, so no lane ever carries into the next one.

// byteMul on 16-bit lanes that hold a channel each, by the factor in the matching lane.
inline __m128i byteMulLanes(__m128i channels, __m128i factors) {
    const __m128i product = _mm_mullo_epi16(channels, factors);
    const __m128i rounded =
        _mm_add_epi16(_mm_add_epi16(product, _mm_srli_epi16(product, 8)), _mm_set1_epi16(0x80));
    return _mm_srli_epi16(rounded, 8);
}

// The four channels of a colour in 16-bit lanes, twice: the lanes of two pixels.
inline __m128i colourLanes(std::uint32_t premultiplied) {
    return _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(premultiplied)), _mm_setzero_si128());
}

// Source `src` (two pixels in 16-bit lanes) over `dst` (the same): src + dst × (255 - src alpha).
// The sum is taken on whole pixels, as the scalar form does, so that even a pixel whose channels
// exceed its alpha carries into the next channel the same way.
inline __m128i overPairs(__m128i srcLow, __m128i srcHigh, __m128i dst) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const auto keepOf = [full](__m128i src) {
        return _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF));
    };
    const __m128i keptLow = byteMulLanes(_mm_unpacklo_epi8(dst, zero), keepOf(srcLow));
    const __m128i keptHigh = byteMulLanes(_mm_unpackhi_epi8(dst, zero), keepOf(srcHigh));
    return _mm_add_epi32(_mm_packus_epi16(srcLow, srcHigh), _mm_packus_epi16(keptLow, keptHigh));
}

// Four pixels at the coverages (0..255) in the four 32-bit lanes of `coverage`: the same as
// src = byteMul(premultiplied, c); src + byteMul(dst, 255 - alpha of src) for each. At coverage 0
// that leaves the pixel as it is, at 255 an opaque colour replaces it.
inline __m128i overFour(__m128i dst, __m128i colour, __m128i coverage) {
    const __m128i words = _mm_packs_epi32(coverage, coverage);  // c0 c1 c2 c3 c0 c1 c2 c3
    const __m128i pairs = _mm_unpacklo_epi16(words, words);     // c0 c0 c1 c1 c2 c2 c3 c3
    return overPairs(byteMulLanes(colour, _mm_unpacklo_epi32(pairs, pairs)),
                     byteMulLanes(colour, _mm_unpackhi_epi32(pairs, pairs)), dst);
}

// Two pixels at the coverages in the two low 32-bit lanes of `coverage`; the result in the low
// 64 bits.
inline __m128i overTwo(__m128i dst, __m128i colour, __m128i coverage) {
    const __m128i words = _mm_packs_epi32(coverage, coverage);
    const __m128i pairs = _mm_unpacklo_epi16(words, words);  // c0 c0 c1 c1 ...
    const __m128i src = byteMulLanes(colour, _mm_unpacklo_epi32(pairs, pairs));
    return overPairs(src, src, dst);
}

// Pixels first..first + count at the coverages in `coverage`, four at a time. Four at coverage 0
// are blended too (which leaves them as they are): kept coverage seldom has them, and the test
// for them was mispredicted often enough to cost more than it saved.
void blendCoverages(std::uint32_t* first, const std::uint8_t* coverage, int count,
                    std::uint32_t premultiplied) {
    const __m128i colour = colourLanes(premultiplied);
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; count - i >= 4; i += 4) {
        std::int32_t four = 0;
        std::memcpy(&four, coverage + i, sizeof(four));
        const __m128i bytes = _mm_cvtsi32_si128(four);
        const __m128i lanes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
        auto* pixels = reinterpret_cast<__m128i*>(first + i);
        _mm_storeu_si128(pixels, overFour(_mm_loadu_si128(pixels), colour, lanes));
    }
    for (; i < count; ++i) {
        const std::uint32_t src = byteMul(premultiplied, coverage[i]);
        first[i] = src + byteMul(first[i], 255u - (src >> 24));
    }
}

// Pixels first..end all at coverage `c` of the colour.
void blendRun(std::uint32_t* first, std::uint32_t* end, std::uint32_t c,
              std::uint32_t premultiplied) {
    if (c == 0 || first >= end) {
        return;
    }
    if (c == 255 && (premultiplied >> 24) == 0xFFu) {
        std::fill(first, end, premultiplied);
        return;
    }
    const std::uint32_t src = byteMul(premultiplied, c);
    const std::uint32_t keep = 255u - (src >> 24);
    std::uint32_t* pixel = first;
    const __m128i srcLanes = colourLanes(src);
    for (; end - pixel >= 4; pixel += 4) {
        auto* four = reinterpret_cast<__m128i*>(pixel);
        _mm_storeu_si128(four, overPairs(srcLanes, srcLanes, _mm_loadu_si128(four)));
    }
    for (; pixel != end; ++pixel) {
        *pixel = src + byteMul(*pixel, keep);
    }
}

std::uint32_t premultiply(std::uint32_t argb) {
    const std::uint32_t alpha = argb >> 24;
    return (byteMul(argb | 0xFF000000u, alpha) & 0x00FFFFFFu) | (alpha << 24);
}

// The coverage (0..255) of running sums of signed area, four at once: the same float arithmetic
// as min(|sum|, 1) × 255 + 0.5, truncated. _mm_min_ps takes its second operand unless the first
// is the smaller, so 1 goes first to pick as std::min does.
inline __m128i coverageOfSums(__m128 sums) {
    const __m128 magnitude = _mm_and_ps(sums, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    const __m128 clamped = _mm_min_ps(_mm_set1_ps(1.0f), magnitude);
    return _mm_cvttps_epi32(
        _mm_add_ps(_mm_mul_ps(clamped, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
}

// The running sums after each of four cells, added up one by one in order (another order of the
// float additions could give other sums). Built in a register: four scalar stores read back as
// one vector would wait for the stores to drain.
inline __m128 runningSumsOfFour(const float* cells, float& sum) {
    const float s0 = sum += cells[0];
    const float s1 = sum += cells[1];
    const float s2 = sum += cells[2];
    const float s3 = sum += cells[3];
    return _mm_setr_ps(s0, s1, s2, s3);
}

// One chunk of `kCells` cells of a row: its pixels blended four at a time, the cells cleared;
// their coverages go to `kept` too when it is not null.
template <int kCells>
inline void blendChunk(float* cells, std::uint32_t* pixels, float& sum, __m128i colour,
                       std::uint8_t* kept) {
    static_assert(kCells % 8 == 0);
    __m128i coverage[kCells / 4];
    for (int i = 0; i < kCells; i += 4) {
        coverage[i / 4] = coverageOfSums(runningSumsOfFour(cells + i, sum));
        _mm_storeu_ps(cells + i, _mm_setzero_ps());
    }
    if (kept != nullptr) {
        for (int i = 0; i < kCells; i += 8) {
            const __m128i words = _mm_packs_epi32(coverage[i / 4], coverage[i / 4 + 1]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(kept + i),
                             _mm_packus_epi16(words, _mm_setzero_si128()));
        }
    }
    for (int i = 0; i < kCells; i += 4) {
        auto* four = reinterpret_cast<__m128i*>(pixels + i);
        _mm_storeu_si128(four, overFour(_mm_loadu_si128(four), colour, coverage[i / 4]));
    }
}

// One row of an edge that lies within two columns of cells, from xa to xb (xaFloor and xbCeil
// their floor and ceiling): adds its signed area `d` to cells[0..2] as the scalar cases do, but
// without a branch on whether it crosses into the second column, which for a steep edge is a coin
// toss row after row. Within one column the third cell gets +0, which leaves it as it was (a
// cell is never -0: sums that start at +0 never become -0).
inline void addNarrowSpan(float* cells, double xa, double xb, double xaFloor, double xbCeil,
                          bool twoColumns, double d) {
    // In one column the share right of the edge's mean x goes to the next cell.
    const double mid = 0.5 * (xa + xb) - xaFloor;
    const __m128d inOne = _mm_setr_pd(d - d * mid, d * mid);
    // In two, the corners at both ends and the rest between (when not used, s may be infinite).
    const double s = 1.0 / (xb - xa);
    const double xaFrac = xa - xaFloor;
    const double a0 = 0.5 * s * (1.0 - xaFrac) * (1.0 - xaFrac);
    const double xbFrac = xb - xbCeil + 1.0;
    const double am = 0.5 * s * xbFrac * xbFrac;
    const __m128d inTwo = _mm_setr_pd(d * a0, d * (1.0 - a0 - am));
    const __m128d pick = _mm_castsi128_pd(_mm_set1_epi64x(-static_cast<long long>(twoColumns)));
    const __m128d shares = _mm_or_pd(_mm_and_pd(pick, inTwo), _mm_andnot_pd(pick, inOne));
    auto* firstTwo = reinterpret_cast<__m128i*>(cells);
    const __m128 sums =
        _mm_add_ps(_mm_castsi128_ps(_mm_loadl_epi64(firstTwo)), _mm_cvtpd_ps(shares));
    _mm_storel_epi64(firstTwo, _mm_castps_si128(sums));
    cells[2] += static_cast<float>(_mm_cvtsd_f64(_mm_and_pd(pick, _mm_set_sd(d * am))));
}

// What is fixed for all pixels of one capsule, in both lanes of two-pixel registers.
struct CapsuleLanes {
    __m128d x0, dx, dy, lengthSquared, outer, thinness;
};

// The coverage (0..255) of pixels x and x + 1 of the row whose centres lie `py` below the start
// of the segment (`pyDy` is py × dy), in the two low 32-bit lanes: the arithmetic of the scalar
// form, operation for operation, so each lane is bit for bit what it would give.
inline __m128i capsuleCoverageOfTwo(const CapsuleLanes& k, int x, __m128d py, __m128d pyDy) {
    const __m128d zero = _mm_setzero_pd();
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d columns = _mm_cvtepi32_pd(_mm_set_epi32(0, 0, x + 1, x));
    const __m128d px = _mm_sub_pd(_mm_add_pd(columns, _mm_set1_pd(0.5)), k.x0);
    const __m128d along = _mm_add_pd(_mm_mul_pd(px, k.dx), pyDy);
    // The nearest point's share of the way along: 0 before the start, 1 past the end (where the
    // quotient, which may be 0/0 for a segment of no length, is not used).
    const __m128d pastEnd = _mm_cmpge_pd(along, k.lengthSquared);
    const __m128d share = _mm_or_pd(_mm_and_pd(pastEnd, one),
                                    _mm_andnot_pd(pastEnd, _mm_div_pd(along, k.lengthSquared)));
    const __m128d t = _mm_andnot_pd(_mm_cmple_pd(along, zero), share);
    const __m128d ex = _mm_sub_pd(px, _mm_mul_pd(t, k.dx));
    const __m128d ey = _mm_sub_pd(py, _mm_mul_pd(t, k.dy));
    const __m128d distanceSquared = _mm_add_pd(_mm_mul_pd(ex, ex), _mm_mul_pd(ey, ey));
    const __m128d inside = _mm_sub_pd(k.outer, _mm_sqrt_pd(distanceSquared));
    // clamp to [0, 1] as std::clamp does (only a zero's sign could differ, which rounds to 0).
    const __m128d coverage = _mm_mul_pd(_mm_min_pd(one, _mm_max_pd(inside, zero)), k.thinness);
    return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(coverage, _mm_set1_pd(255.0)), _mm_set1_pd(0.5)));
}

}  // namespace

CoverageRasterizer::CoverageRasterizer(std::uint32_t* bits, int width, int height,
                                       std::ptrdiff_t stride, int clipLeft, int clipTop,
                                       int clipRight, int clipBottom, int firstRow)
    : bits_(bits),
      firstRow_(firstRow),
      endRow_(firstRow + height),
      stride_(stride),
      clipLeft_(std::clamp(clipLeft, 0, width)),
      clipTop_(std::clamp(clipTop, firstRow_, endRow_)),
      clipRight_(std::clamp(clipRight, 0, width)),
      clipBottom_(std::clamp(clipBottom, firstRow_, endRow_)),
      neededLeft_(std::numeric_limits<int>::min()),
      neededRight_(std::numeric_limits<int>::max()) {
    cellsPerRow_ = std::max(clipRight_ - clipLeft_, 0) + 2;
    // The cells are made for the first fill: blending kept coverage and capsules need none.
    cellOrigin_ = 0;
    cellStride_ = cellsPerRow_;
    const int chunks = ((cellsPerRow_ - 1) >> kChunkShift) + 1;
    chunkWordsPerRow_ = (chunks + 63) / 64;
    touched_.assign(static_cast<std::size_t>(chunkWordsPerRow_) * kStripRows, 0);
}

void CoverageRasterizer::setRows(int top, int bottom) {
    clipTop_ = std::clamp(top, firstRow_, endRow_);
    clipBottom_ = std::clamp(bottom, firstRow_, endRow_);
}

void CoverageRasterizer::setNeededColumns(int left, int right) {
    // At the clip's edges nothing is left out: a shape may go on past them.
    neededLeft_ = left > clipLeft_ ? left : std::numeric_limits<int>::min();
    neededRight_ =
        right < clipRight_ ? std::max(right, clipLeft_) : std::numeric_limits<int>::max();
}

inline void CoverageRasterizer::markTouched(int stripRow, int fromCell, int toCell) {
    std::uint64_t* words =
        touched_.data() + static_cast<std::ptrdiff_t>(stripRow) * chunkWordsPerRow_;
    const int first = fromCell >> kChunkShift;
    const int last = toCell >> kChunkShift;
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    if ((first >> 6) == (last >> 6)) {  // nearly always: one word's bits first..last at once
        words[first >> 6] |= (kAll << (first & 63)) & (kAll >> (63 - (last & 63)));
        return;
    }
    for (int chunk = first; chunk <= last; ++chunk) {
        words[chunk >> 6] |= std::uint64_t{1} << (chunk & 63);
    }
}

// Adds the signed area of one edge, cut to the strip's rows, to the cells: for every row it
// crosses, the covered share of each pixel it passes through and, in the cell after, the rest of
// its height (a running sum along the row then gives each pixel's winding coverage).
void CoverageRasterizer::accumulateEdge(const PolygonEdges::Edge& edge, int stripTop,
                                        int stripBottom) {
    double x0 = edge.x0 - clipLeft_;
    double y0 = edge.y0;
    double x1 = edge.x1 - clipLeft_;
    double y1 = edge.y1;
    double direction = 1.0;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        direction = -1.0;
    }
    const double top = std::max(y0, static_cast<double>(stripTop));
    const double bottom = std::min(y1, static_cast<double>(stripBottom));
    if (!(top < bottom)) {
        return;
    }
    const double dxdy = (x1 - x0) / (y1 - y0);
    // Coverage left of the clip still counts for the pixels to its right: clamp x into the
    // clip (plus one cell beyond its right edge, which no pixel reads).
    const double maxX = cellsPerRow_ - 1.000001;
    const auto clampX = [maxX](double x) { return std::clamp(x, 0.0, maxX); };

    double x = x0 + (top - y0) * dxdy;
    // Both are within the clip, so non-negative: truncation is the floor.
    const int firstRow = static_cast<int>(top);
    const int lastRow = ceilOfNonNegative(bottom);
    for (int row = firstRow; row < lastRow; ++row) {
        const double rowTop = std::max(static_cast<double>(row), top);
        const double rowBottom = std::min(static_cast<double>(row + 1), bottom);
        const double dy = rowBottom - rowTop;
        if (dy <= 0.0) {
            continue;
        }
        const double xNext = x + dxdy * dy;
        const double d = dy * direction;
        if (row + kPrefetchRows < lastRow) {
            // Rows of cells lie far apart too (see blendStrip): ask for the one a few rows on.
            __builtin_prefetch(cellRow(row + kPrefetchRows - stripTop) +
                               std::clamp(static_cast<int>(clampX(x + kPrefetchRows * dxdy)),
                                          cellOrigin_, cellOrigin_ + cellStride_ - 1));
        }
        const double xa = clampX(std::min(x, xNext));
        const double xb = clampX(std::max(x, xNext));
        const int stripRow = row - stripTop;
        float* line = cellRow(stripRow);
        const int xai = static_cast<int>(xa);
        const double xaFloor = xai;
        const int xbi = ceilOfNonNegative(xb);
        const double xbCeil = xbi;
        int touchedMax = xbi;
        if (xbi <= xai + 2) {
            const bool twoColumns = xbi == xai + 2;
            addNarrowSpan(line + xai, xa, xb, xaFloor, xbCeil, twoColumns, d);
            touchedMax = xai + 1 + static_cast<int>(twoColumns);
        } else {
            const double s = 1.0 / (xb - xa);
            const double xaFrac = xa - xaFloor;
            const double a0 = 0.5 * s * (1.0 - xaFrac) * (1.0 - xaFrac);
            const double xbFrac = xb - xbCeil + 1.0;
            const double am = 0.5 * s * xbFrac * xbFrac;
            line[xai] += static_cast<float>(d * a0);
            const double a1 = s * (1.5 - xaFrac);
            line[xai + 1] += static_cast<float>(d * (a1 - a0));
            for (int xi = xai + 2; xi < xbi - 1; ++xi) {
                line[xi] += static_cast<float>(d * s);
            }
            const double a2 = a1 + (xbi - xai - 3) * s;
            line[xbi - 1] += static_cast<float>(d * (1.0 - a2 - am));
            line[xbi] += static_cast<float>(d * am);
        }
        markTouched(stripRow, xai, touchedMax);
        x = xNext;
    }
}

void CoverageRasterizer::prefetchTouchedPixels(int stripRow, int row) const {
    const std::uint64_t* words =
        touched_.data() + static_cast<std::ptrdiff_t>(stripRow) * chunkWordsPerRow_;
    const std::uint32_t* pixels = rowPixels(row) + clipLeft_;
    const int width = clipRight_ - clipLeft_;
    for (int word = 0; word < chunkWordsPerRow_; ++word) {
        for (std::uint64_t bits = words[word]; bits != 0; bits &= bits - 1) {
            const int from = (word * 64 + __builtin_ctzll(bits)) << kChunkShift;
            if (from < width) {
                __builtin_prefetch(pixels + from, 1);
            }
        }
    }
}

void CoverageRasterizer::blendStrip(int stripTop, int stripBottom, std::uint32_t premultiplied) {
    const int width = clipRight_ - clipLeft_;
    const auto coverageOf = [](float sum) {
        const float coverage = std::min(std::abs(sum), 1.0f);
        // Coverage is never negative, so adding a half rounds; lround would cost a call per pixel.
        // NOLINTNEXTLINE(bugprone-incorrect-roundings)
        return static_cast<std::uint32_t>(coverage * 255.0f + 0.5f);
    };
    // The colour at coverage `c` over `dst`. At 0 the pixel stays as it was, at 255 the colour
    // covers it as far as it is opaque: no branches where the coverage changes pixel by pixel,
    // they would be a coin toss along every edge.
    const auto over = [premultiplied](std::uint32_t dst, std::uint32_t c) {
        const std::uint32_t src = byteMul(premultiplied, c);
        return src + byteMul(dst, 255u - (src >> 24));
    };
    const __m128i colour = colourLanes(premultiplied);
    constexpr int kChunkCells = 1 << kChunkShift;
    // Below this a running sum paints nothing (it rounds to coverage 0).
    constexpr float kNothing = 0.5f / 255.0f;
    // Image rows lie further apart than the hardware prefetcher follows, so every row a shape
    // crosses would start with a wait for memory: ask for the touched pixels a few rows ahead.
    for (int row = stripTop; row < std::min(stripTop + kPrefetchRows, stripBottom); ++row) {
        prefetchTouchedPixels(row - stripTop, row);
    }
    for (int row = stripTop; row < stripBottom; ++row) {
        const auto stripRow = row - stripTop;
        if (row + kPrefetchRows < stripBottom) {
            prefetchTouchedPixels(stripRow + kPrefetchRows, row + kPrefetchRows);
        }
        std::uint64_t* words =
            touched_.data() + static_cast<std::ptrdiff_t>(stripRow) * chunkWordsPerRow_;
        float* line = cellRow(stripRow);
        std::uint32_t* pixels = rowPixels(row) + clipLeft_;
        float sum = 0.0f;
        int swept = 0;  // cells before this are done
        for (int word = 0; word < chunkWordsPerRow_; ++word) {
            std::uint64_t bits = words[word];
            words[word] = 0;
            while (bits != 0) {
                const int chunk = word * 64 + __builtin_ctzll(bits);
                bits &= bits - 1;
                const int from = chunk << kChunkShift;
                const int to = std::min(from + (1 << kChunkShift), cellsPerRow_);
                // Between touched chunks the coverage stays what it was: inside a shape, a run.
                if (std::abs(sum) >= kNothing) {
                    const int runEnd = std::min(from, width);
                    const std::uint32_t coverage = coverageOf(sum);
                    blendRun(pixels + swept, pixels + runEnd, coverage, premultiplied);
                    if (record_ != nullptr) {
                        record_->addRun(row, clipLeft_ + swept, runEnd - swept,
                                        static_cast<std::uint8_t>(coverage));
                    }
                }
                if (to - from == kChunkCells && to <= width) {
                    blendChunk<kChunkCells>(
                        line + from, pixels + from, sum, colour,
                        record_ != nullptr ? record_->addLiteral(row, clipLeft_ + from, kChunkCells)
                                           : nullptr);
                    swept = to;
                    continue;
                }
                const int blendTo = std::min(to, width);
                std::uint8_t* kept =
                    record_ != nullptr && blendTo > from
                        ? record_->addLiteral(row, clipLeft_ + from, blendTo - from)
                        : nullptr;
                int x = from;
                for (; x < blendTo; ++x) {
                    sum += line[x];
                    line[x] = 0.0f;
                    const std::uint32_t coverage = coverageOf(sum);
                    pixels[x] = over(pixels[x], coverage);
                    if (kept != nullptr) {
                        kept[x - from] = static_cast<std::uint8_t>(coverage);
                    }
                }
                for (; x < to; ++x) {  // the cells past the clip's last pixel
                    sum += line[x];
                    line[x] = 0.0f;
                }
                swept = to;
            }
        }
        // Edges left out beyond the needed columns would have closed the shape there.
        if (neededRight_ < clipRight_ && swept < neededRight_ - clipLeft_ &&
            std::abs(sum) >= kNothing) {
            const int needed = neededRight_ - clipLeft_;
            blendRun(pixels + swept, pixels + needed, coverageOf(sum), premultiplied);
        }
    }
}

CoverageRasterizer::Box CoverageRasterizer::capsuleBox(double x0, double y0, double x1, double y1,
                                                       double halfWidth) {
    const double reach = std::max(halfWidth, 0.5) + 0.5;
    return {std::min(x0, x1) - reach, std::min(y0, y1) - reach, std::max(x0, x1) + reach,
            std::max(y0, y1) + reach};
}

bool CoverageRasterizer::fitsCapsule(double x0, double y0, double x1, double y1, double halfWidth) {
    const Box box = capsuleBox(x0, y0, x1, y1, halfWidth);
    return (box.right - box.left) * (box.bottom - box.top) <= kMaxCapsulePixels && halfWidth > 0.0;
}

bool CoverageRasterizer::strokeCapsule(double x0, double y0, double x1, double y1, double halfWidth,
                                       std::uint32_t argb) {
    if (!fitsCapsule(x0, y0, x1, y1, halfWidth)) {
        return false;
    }
    // Lines thinner than a pixel are drawn a pixel wide at the share of the colour that keeps
    // their ink: their area over the area of the wider capsule.
    const double radius = std::max(halfWidth, 0.5);
    const double thinness =
        halfWidth >= 0.5 ? 1.0 : thinShare(halfWidth, radius, std::hypot(x1 - x0, y1 - y0));
    const auto [left, top, right, bottom] = capsuleBox(x0, y0, x1, y1, halfWidth);
    if ((argb >> 24) == 0 || right <= clipLeft_ || left >= clipRight_ || bottom <= clipTop_ ||
        top >= clipBottom_) {
        return true;
    }
    const std::uint32_t premultiplied = premultiply(argb);
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double lengthSquared = dx * dx + dy * dy;
    // Only pixels whose centres lie strictly inside the box: a centre on or past its edge is
    // half a pixel beyond the radius or further from the segment, so its coverage rounds to 0
    // (a tiny mark's box often has a whole row and column of such pixels).
    const int fromX = std::max(static_cast<int>(std::floor(left - 0.5)) + 1, clipLeft_);
    const int toX = std::min(static_cast<int>(std::ceil(right - 0.5)), clipRight_);
    const int fromY = std::max(static_cast<int>(std::floor(top - 0.5)) + 1, clipTop_);
    const int toY = std::min(static_cast<int>(std::ceil(bottom - 0.5)), clipBottom_);
    // A pixel whose centre lies `outer` or further from the segment gets no ink. On each row
    // only the pixels within `outer` of the segment's line can get any: a slanted mark's box
    // is mostly empty, and the rest of a row is not worth its divisions and square roots.
    const double outer = radius + 0.5;
    const double lineSpread =
        dy != 0.0 ? outer * std::sqrt(lengthSquared) / std::abs(dy) + 0.01 : 0.0;
    const double rowStep = dy != 0.0 ? dx / dy : 0.0;
    const CapsuleLanes lanes{_mm_set1_pd(x0),    _mm_set1_pd(dx),
                             _mm_set1_pd(dy),    _mm_set1_pd(lengthSquared),
                             _mm_set1_pd(outer), _mm_set1_pd(thinness)};
    const __m128i colour = colourLanes(premultiplied);
    if (record_ != nullptr) {
        record_->beginCoat(premultiplied);
    }
    for (int y = fromY; y < toY; ++y) {
        std::uint32_t* pixels = rowPixels(y);
        const double py = y + 0.5 - y0;
        int rowFrom = fromX;
        int rowTo = toX;
        if (dy != 0.0) {
            // The pixel index whose centre is on the line, and the reach either side of it.
            const double onLine = x0 - 0.5 + py * rowStep;
            // A pixel at or left of `low` is past the reach (and the margin in it), so the
            // first that can get ink is the one after.
            const double low = std::min(onLine - lineSpread, static_cast<double>(toX));
            const double high = std::clamp(onLine + lineSpread, static_cast<double>(fromX),
                                           static_cast<double>(toX));
            rowFrom = low < fromX ? fromX : std::min(static_cast<int>(low) + 1, toX);
            rowTo = std::min(static_cast<int>(high) + 1, toX);
        }
        const __m128d pyLanes = _mm_set1_pd(py);
        const __m128d pyDy = _mm_set1_pd(py * dy);
        std::uint8_t* kept = record_ != nullptr && rowTo > rowFrom
                                 ? record_->addLiteral(y, rowFrom, rowTo - rowFrom)
                                 : nullptr;
        // Two pixels at a time, without branches: a pixel at coverage 0 keeps its value.
        int x = rowFrom;
        for (; x + 1 < rowTo; x += 2) {
            auto* two = reinterpret_cast<__m128i*>(pixels + x);
            const __m128i coverage = capsuleCoverageOfTwo(lanes, x, pyLanes, pyDy);
            _mm_storel_epi64(two, overTwo(_mm_loadl_epi64(two), colour, coverage));
            if (kept != nullptr) {
                kept[x - rowFrom] = static_cast<std::uint8_t>(_mm_cvtsi128_si32(coverage));
                kept[x + 1 - rowFrom] = static_cast<std::uint8_t>(_mm_extract_epi16(coverage, 2));
            }
        }
        if (x < rowTo) {
            const __m128i one = _mm_cvtsi32_si128(static_cast<int>(pixels[x]));
            const __m128i coverage = capsuleCoverageOfTwo(lanes, x, pyLanes, pyDy);
            pixels[x] =
                static_cast<std::uint32_t>(_mm_cvtsi128_si32(overTwo(one, colour, coverage)));
            if (kept != nullptr) {
                kept[x - rowFrom] = static_cast<std::uint8_t>(_mm_cvtsi128_si32(coverage));
            }
        }
    }
    return true;
}

void CoverageRasterizer::fill(const PolygonEdges& edges, std::uint32_t argb) {
    if (edges.empty() || !edges.finite() || (argb >> 24) == 0 || clipLeft_ >= clipRight_ ||
        clipTop_ >= clipBottom_) {
        return;
    }
    const double top = std::max(edges.top(), static_cast<double>(clipTop_));
    const double bottom = std::min(edges.bottom(), static_cast<double>(clipBottom_));
    if (!(top < bottom) || edges.left() >= clipRight_) {
        return;
    }
    const std::uint32_t premultiplied = premultiply(argb);
    if (record_ != nullptr) {
        record_->beginCoat(premultiplied);
    }
    if (cells_ == nullptr) {
        // One row more than the strip needs: the slack in front lets cellRow() index by clip
        // column while the rows are packed at the width of the shape being filled. And one
        // cell more after the last row: an edge's row within one column adds +0 to the cell two
        // after its own (see addNarrowSpan).
        const std::size_t count = static_cast<std::size_t>(cellsPerRow_) * (kStripRows + 1) + 1;
        cells_.reset(static_cast<float*>(std::calloc(count, sizeof(float))));
        if (cells_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    // Cells only for the columns the edges reach, whole chunks of them, so that the rows of a
    // narrow shape lie close together in memory. Every cell an edge adds to lies between the
    // column of its left end and one past the column of its right end (within the clip's cells);
    // edges left of the clip add to its first cells (a band's part of a shape far wider than the
    // image may have only those).
    const double maxCell = cellsPerRow_;
    const int firstCell = static_cast<int>(std::clamp(edges.left() - clipLeft_, 0.0, maxCell));
    const int endCell = static_cast<int>(
        std::clamp(std::ceil(std::max(edges.right() - clipLeft_, 0.0)) + 2.0, 0.0, maxCell));
    constexpr int kChunkMask = (1 << kChunkShift) - 1;
    cellOrigin_ = firstCell & ~kChunkMask;
    cellStride_ = std::min((endCell + kChunkMask) & ~kChunkMask, cellsPerRow_) - cellOrigin_;
    for (int stripTop = static_cast<int>(std::floor(top)); stripTop < bottom;
         stripTop += kStripRows) {
        const int stripBottom =
            std::min({stripTop + kStripRows, clipBottom_, static_cast<int>(std::ceil(bottom))});
        for (const PolygonEdges::Edge& edge : edges.edges()) {
            if (std::max(edge.y0, edge.y1) <= stripTop ||
                std::min(edge.y0, edge.y1) >= stripBottom) {
                continue;
            }
            accumulateEdge(edge, stripTop, stripBottom);
        }
        blendStrip(stripTop, stripBottom, premultiplied);
    }
}

namespace {

using Rect = CoverageRasterizer::Rect;

// The first of `rects` whose band does not end above `row`. The rectangles come in bands from the
// top: it is found by halves, as there may be one band to a row.
std::size_t firstRectNotAbove(std::span<const Rect> rects, int row) {
    return static_cast<std::size_t>(
        std::partition_point(rects.begin(), rects.end(),
                             [row](const Rect& rect) { return rect.bottom <= row; }) -
        rects.begin());
}

// Whether any of `rects` within `all` meets where the record's coverage lies.
bool recordMeetsRects(const CoverageRecord& record, std::span<const Rect> rects, const Rect& all) {
    const int bottom = std::min(record.bottom(), all.bottom);
    std::size_t k = firstRectNotAbove(rects, std::max(record.top(), all.top));
    while (k < rects.size() && rects[k].top < bottom &&
           (rects[k].left >= record.right() || rects[k].right <= record.left())) {
        ++k;
    }
    return k < rects.size() && rects[k].top < bottom;
}

// The first row of a coat that may change within `all`: a coat's rows ascend, at most one to an
// image row, so it lies no further after its first than the rows it starts above them, and
// without a gap exactly there.
std::size_t firstChangingRow(const CoverageRecord& record, std::size_t coat, const Rect& all) {
    const std::vector<CoverageRecord::Row>& rows = record.rows();
    const CoverageRecord::Coat& kept = record.coats()[coat];
    std::size_t first =
        std::min(kept.firstRow + static_cast<std::size_t>(std::max(all.top - kept.top, 0)),
                 record.rowsEnd(coat));
    while (first > kept.firstRow && rows[first - 1].row >= all.top) {
        --first;
    }
    return first;
}

// Blends row `r` of a record over `pixels` (its image row) within the band of rectangles
// [bandFirst, bandEnd) and `all`. The row's spans and the rectangles across it both go left to
// right: one walk, from the first rectangle that does not end left of the row's first span.
void blendRecordRow(const CoverageRecord& record, std::size_t r, std::uint32_t* pixels,
                    std::uint32_t premultiplied, std::span<const Rect> band, const Rect& all) {
    const std::vector<CoverageRecord::Row>& rows = record.rows();
    const std::vector<CoverageRecord::Span>& spans = record.spans();
    std::size_t span = rows[r].firstSpan;
    const std::size_t spansEnd = record.spansEnd(r);
    const int rowStart = spans[span].x;
    const int rowEnd = spans[spansEnd - 1].x + spans[spansEnd - 1].length;
    const std::uint8_t* coverage = record.literals().data() + rows[r].firstLiteral;  // of `span`
    for (auto k =
             std::partition_point(band.begin(), band.end(),
                                  [rowStart](const Rect& rect) { return rect.right <= rowStart; });
         k != band.end() && k->left < rowEnd; ++k) {
        const int left = std::max(k->left, all.left);
        const int right = std::min(k->right, all.right);
        if (left >= right) {
            continue;
        }
        for (; span < spansEnd && spans[span].x + spans[span].length <= left; ++span) {
            coverage += spans[span].literal ? spans[span].length : 0;
        }
        const std::uint8_t* at = coverage;
        for (std::size_t i = span; i < spansEnd && spans[i].x < right; ++i) {
            const CoverageRecord::Span& s = spans[i];
            const int from = std::max(s.x, left);
            const int to = std::min(s.x + s.length, right);
            if (s.literal) {
                blendCoverages(pixels + from, at + (from - s.x), to - from, premultiplied);
                at += s.length;
            } else {
                blendRun(pixels + from, pixels + to, s.coverage, premultiplied);
            }
        }
    }
}

}  // namespace

void CoverageRasterizer::blendRecord(const CoverageRecord& record, std::span<const Rect> within) {
    const Rect all{std::max(clipLeft_, neededLeft_), clipTop_, std::min(clipRight_, neededRight_),
                   clipBottom_};
    const std::span<const Rect> rects = within.empty() ? std::span<const Rect>(&all, 1) : within;
    if (record.empty() || !recordMeetsRects(record, rects, all)) {
        return;
    }
    const std::vector<CoverageRecord::Coat>& coats = record.coats();
    for (std::size_t coat = 0; coat < coats.size(); ++coat) {
        if (coats[coat].bottom > all.top && coats[coat].top < all.bottom) {
            blendCoat(record, coat, rects, all);
        }
    }
}

void CoverageRasterizer::blendCoat(const CoverageRecord& record, std::size_t coat,
                                   std::span<const Rect> rects, const Rect& all) {
    const std::vector<CoverageRecord::Row>& rows = record.rows();
    const std::uint32_t premultiplied = record.coats()[coat].premultiplied;
    const std::size_t firstChanging = firstChangingRow(record, coat, all);
    const std::size_t rowsEnd = record.rowsEnd(coat);
    if (firstChanging == rowsEnd) {
        return;
    }
    // The band of rectangles across the row: [bandFirst, bandEnd). Found by halves for the
    // coat's first row, then, as its rows go down, by stepping over the bands they pass.
    std::size_t bandFirst = firstRectNotAbove(rects, rows[firstChanging].row);
    std::size_t bandEnd = bandFirst;
    for (auto r = firstChanging; r < rowsEnd && rows[r].row < all.bottom; ++r) {
        const int row = rows[r].row;
        if (bandEnd == bandFirst || rects[bandFirst].bottom <= row) {
            while (bandFirst < rects.size() && rects[bandFirst].bottom <= row) {
                ++bandFirst;
            }
            if (bandFirst == rects.size()) {
                break;  // no rectangle lies further down
            }
            bandEnd = bandFirst;
            if (rects[bandFirst].top > row) {
                continue;  // no rectangle crosses the row
            }
            while (bandEnd < rects.size() && rects[bandEnd].top == rects[bandFirst].top) {
                ++bandEnd;
            }
        }
        blendRecordRow(record, r, rowPixels(row), premultiplied,
                       rects.subspan(bandFirst, bandEnd - bandFirst), all);
    }
}

}  // namespace corvane
