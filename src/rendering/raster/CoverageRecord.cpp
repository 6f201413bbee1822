/*
 * Appends coverage to four flat arrays in which each coat, row and span start is an index into the
 * next array, and an entry ends where its successor begins. That layout allows adding only at the
 * end, so a caller finishes one coat before it begins the next. beginCoat must come first, because
 * spanAt reads the last coat.
 */
#include "rendering/raster/CoverageRecord.h"

#include <algorithm>

namespace corvane {

void CoverageRecord::clear() {
    coats_.clear();
    rows_.clear();
    spans_.clear();
    literals_.clear();
    left_ = right_ = top_ = bottom_ = 0;
}

void CoverageRecord::shrinkToFit() {
    coats_.shrink_to_fit();
    rows_.shrink_to_fit();
    spans_.shrink_to_fit();
    literals_.shrink_to_fit();
}

std::size_t CoverageRecord::bytes() const {
    return sizeof(*this) + coats_.capacity() * sizeof(Coat) + rows_.capacity() * sizeof(Row) +
           spans_.capacity() * sizeof(Span) + literals_.capacity();
}

void CoverageRecord::beginCoat(std::uint32_t premultiplied) {
    // A shape that gave these rows nothing leaves no coat.
    if (!coats_.empty() && coats_.back().firstRow == rows_.size()) {
        coats_.back().premultiplied = premultiplied;
        return;
    }
    // The coat's top and bottom stay 0 until spanAt adds its first row.
    coats_.push_back({premultiplied, static_cast<std::uint32_t>(rows_.size()), 0, 0});
}

// Hands back a span whose length the caller still has to grow. A run at x 10 of length 5, followed
// by one at x 15 of length 3 and equal coverage, ends as one span of length 8.
CoverageRecord::Span& CoverageRecord::spanAt(int row, int x, bool literal, std::uint8_t coverage) {
    if (rows_.empty()) {
        left_ = right_ = x;
        top_ = bottom_ = row;
    }
    left_ = std::min(left_, x);
    top_ = std::min(top_, row);
    bottom_ = std::max(bottom_, row + 1);
    // A coat that starts on the row where the previous coat ended still gets its own Row, so spans
    // never join across coats.
    if (Coat& coat = coats_.back(); rows_.size() == coat.firstRow || rows_.back().row != row) {
        if (rows_.size() == coat.firstRow) {
            coat.top = row;
        }
        coat.bottom = row + 1;
        rows_.push_back({row, static_cast<std::uint32_t>(spans_.size()),
                         static_cast<std::uint32_t>(literals_.size())});
    } else if (Span& last = spans_.back(); last.literal == literal && last.x + last.length == x &&
                                           (literal || last.coverage == coverage)) {
        return last;
    }
    spans_.push_back({x, 0, coverage, literal});
    return spans_.back();
}

void CoverageRecord::addRun(int row, int x, int length, std::uint8_t coverage) {
    if (length <= 0 || coverage == 0) {
        return;
    }
    spanAt(row, x, false, coverage).length += length;
    right_ = std::max(right_, x + length);
}

std::uint8_t* CoverageRecord::addLiteral(int row, int x, int length) {
    // This has to precede the resize: a new row takes the current size of literals_ as its
    // firstLiteral.
    spanAt(row, x, true, 0).length += length;
    right_ = std::max(right_, x + length);
    const std::size_t first = literals_.size();
    literals_.resize(first + static_cast<std::size_t>(length));
    return literals_.data() + first;
}

}  // namespace corvane
