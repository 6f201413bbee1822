/*
 * Compares two lists of drawing steps and marks which were removed from the old one and which were
 * added in the new one. Equality is on the exact bits of the numbers, and a hash over the same
 * bits finds candidates without comparing each pair of steps. Matches are taken in list order and
 * never cross, so steps that only swapped places are reported as changed.
 */
#include "ink/InkTileStep.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

namespace corvane {

namespace {

std::uint64_t bitsOf(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

// Unlike ==, this tells 0.0 from -0.0 and lets a NaN equal itself when the bits agree, so an
// unchanged step holding NaN is not reported as changed.
bool sameBits(double a, double b) {
    return bitsOf(a) == bitsOf(b);
}

bool same(const InkTileSegment& a, const InkTileSegment& b) {
    return sameBits(a.x0, b.x0) && sameBits(a.y0, b.y0) && sameBits(a.x1, b.x1) &&
           sameBits(a.y1, b.y1) && sameBits(a.width, b.width) && sameBits(a.opacity, b.opacity) &&
           a.mergeCoverage == b.mergeCoverage &&
           a.preserveInkBrushCoverage == b.preserveInkBrushCoverage;
}

bool same(const InkTilePolygon& a, const InkTilePolygon& b) {
    // Passing both end iterators makes lists of different lengths unequal.
    return sameBits(a.opacity, b.opacity) &&
           std::equal(a.points.begin(), a.points.end(), b.points.begin(), b.points.end(),
                      [](const TilePoint& p, const TilePoint& q) {
                          return sameBits(p.x, q.x) && sameBits(p.y, q.y);
                      });
}

bool same(const InkTileDot& a, const InkTileDot& b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.radius, b.radius) &&
           sameBits(a.opacity, b.opacity);
}

// FNV-1a over the bits that `sameInkTileStep` compares.
class StepHash {
  public:
    void add(std::uint64_t value) {
        for (int shift = 0; shift < 64; shift += 8) {
            hash_ = (hash_ ^ ((value >> shift) & 0xFFu)) * 0x100000001B3ULL;
        }
    }
    void add(double value) { add(bitsOf(value)); }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

// Must use no value that `same` ignores, or equal steps could hash apart and never be matched.
// Unequal steps may share a hash, since the lookup compares them in full.
std::uint64_t hashOf(const InkTileStep& step) {
    StepHash hash;
    hash.add(static_cast<std::uint64_t>(step.index()));
    if (const auto* segment = std::get_if<InkTileSegment>(&step)) {
        for (const double value : {segment->x0, segment->y0, segment->x1, segment->y1,
                                   segment->width, segment->opacity}) {
            hash.add(value);
        }
        // Packs the two flags into 0 to 3, so merging alone gives 2 and both flags give 3.
        hash.add(std::uint64_t{segment->mergeCoverage} * 2 +
                 std::uint64_t{segment->preserveInkBrushCoverage});
    } else if (const auto* polygon = std::get_if<InkTilePolygon>(&step)) {
        hash.add(polygon->opacity);
        for (const TilePoint& point : polygon->points) {
            hash.add(point.x);
            hash.add(point.y);
        }
    } else if (const auto* dot = std::get_if<InkTileDot>(&step)) {
        for (const double value : {dot->x, dot->y, dot->radius, dot->opacity}) {
            hash.add(value);
        }
    }
    return hash.value();
}

}  // namespace

bool sameInkTileStep(const InkTileStep& a, const InkTileStep& b) {
    if (a.index() != b.index()) {
        return false;
    }
    // The kinds are known to match here, so `std::get` cannot throw.
    return std::visit(
        [&b](const auto& step) { return same(step, std::get<std::decay_t<decltype(step)>>(b)); },
        a);
}

InkTileStepChanges changedInkTileSteps(std::span<const InkTileStep> before,
                                       std::span<const InkTileStep> after) {
    // Everything starts as changed and a match clears both flags, so steps left over when the loop
    // stops early are already marked correctly.
    InkTileStepChanges changes{std::vector<bool>(before.size(), true),
                               std::vector<bool>(after.size(), true)};
    // The steps of `after` by hash, each hash's positions in ascending order.
    std::vector<std::pair<std::uint64_t, std::size_t>> index;
    index.reserve(after.size());
    for (std::size_t j = 0; j < after.size(); ++j) {
        index.emplace_back(hashOf(after[j]), j);
    }
    // Sorting by hash and then position lets the search below start at the first candidate not
    // before `from`.
    std::sort(index.begin(), index.end());
    // The first step of `after` at or past `from` that equals `step`, or none.
    const auto findAfter = [&](const InkTileStep& step, std::size_t from) -> std::size_t {
        const std::uint64_t hash = hashOf(step);
        auto candidate = std::lower_bound(index.begin(), index.end(), std::pair{hash, from});
        for (; candidate != index.end() && candidate->first == hash; ++candidate) {
            if (sameInkTileStep(after[candidate->second], step)) {
                return candidate->second;
            }
        }
        return after.size();
    };
    // Each step of `before` is matched with its next equal step of `after`; the steps of `after`
    // passed over on the way were added, a step of `before` without a match was removed.
    std::size_t next = 0;
    for (std::size_t i = 0; i < before.size() && next < after.size(); ++i) {
        // Tries the next step directly, which saves hashing while the lists run in parallel. For A
        // B C against A X C, A matches 0, B has no match, and C is found at 2, which leaves X as
        // added.
        const std::size_t match =
            sameInkTileStep(before[i], after[next]) ? next : findAfter(before[i], next);
        if (match == after.size()) {
            continue;
        }
        changes.removed[i] = false;
        changes.added[match] = false;
        // Later matches must lie beyond this one. For A B C against B C A, A takes position 2 and
        // ends the search, so B and C count as both removed and added.
        next = match + 1;
    }
    return changes;
}

}  // namespace corvane
