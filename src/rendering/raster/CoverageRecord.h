#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane {

// The coverage that fills and capsules gave the pixels of some rows of an image, kept so that the
// same pixels can be had again over whatever lies beneath, without working the shapes out: one
// coat per fill or capsule, in the order they were covered, each a colour and its coverage (0 to
// 255) row by row, in runs. A pixel's coverage depends on the shape alone, and blending is the
// last step of covering, so blending a record (`CoverageRasterizer::blendRecord`) over any pixels
// gives exactly what covering its shapes over them gives.
//
// Filled by one rasterizer (`CoverageRasterizer::setRecord`): rows ascend within a coat, columns
// within a row.
class CoverageRecord {
  public:
    // `length` pixels of a row from column `x` (of the image), all at `coverage`, or, when
    // `literal`, each at its own: the row's next `length` literal bytes.
    struct Span {
        std::int32_t x;
        std::int32_t length;
        std::uint8_t coverage;
        bool literal;
    };
    // The spans of an image row within a coat, from `firstSpan` to the next row's, and where its
    // literal bytes start.
    struct Row {
        std::int32_t row;
        std::uint32_t firstSpan;
        std::uint32_t firstLiteral;
    };
    // One fill or capsule: its colour in premultiplied ARGB, its rows from `firstRow` to the
    // next coat's, and the image rows [top, bottom) they lie in, so that a blend of a few rows
    // passes over the coats that miss them without reading their rows.
    struct Coat {
        std::uint32_t premultiplied;
        std::uint32_t firstRow;
        std::int32_t top;
        std::int32_t bottom;
    };

    void clear();
    // Gives back the room its arrays keep for growing: a record is filled once and then kept,
    // and what it holds then lies close together.
    void shrinkToFit();
    bool empty() const { return rows_.empty(); }
    // The memory the record holds, for budgets.
    std::size_t bytes() const;

    // Starts the coat of the next shape.
    void beginCoat(std::uint32_t premultiplied);
    // Pixels [x, x + length) of `row` at one coverage (none at coverage 0).
    void addRun(int row, int x, int length, std::uint8_t coverage);
    // Room for the coverages of pixels [x, x + length) of `row`, for the caller to write before
    // anything else is added.
    std::uint8_t* addLiteral(int row, int x, int length);

    // The pixels the record holds coverage for lie within columns [left, right) and rows
    // [top, bottom); all four are 0 while it is empty.
    int left() const { return left_; }
    int right() const { return right_; }
    int top() const { return top_; }
    int bottom() const { return bottom_; }

    // Hints that a blend of the record is near: the record itself, then what it holds.
    void prefetch() const {
        __builtin_prefetch(this);
        __builtin_prefetch(reinterpret_cast<const char*>(this) + 64);
    }
    void prefetchContents() const {
        __builtin_prefetch(coats_.data());
        __builtin_prefetch(rows_.data());
        __builtin_prefetch(spans_.data());
        __builtin_prefetch(literals_.data());
    }

    const std::vector<Coat>& coats() const { return coats_; }
    const std::vector<Row>& rows() const { return rows_; }
    const std::vector<Span>& spans() const { return spans_; }
    const std::vector<std::uint8_t>& literals() const { return literals_; }
    // The rows of coat `coat`: [coats()[coat].firstRow, rowsEnd(coat)).
    std::size_t rowsEnd(std::size_t coat) const {
        return coat + 1 < coats_.size() ? coats_[coat + 1].firstRow : rows_.size();
    }
    // The spans of row `row`: [rows()[row].firstSpan, spansEnd(row)).
    std::size_t spansEnd(std::size_t row) const {
        return row + 1 < rows_.size() ? rows_[row + 1].firstSpan : spans_.size();
    }

  private:
    // The span the next pixels of `row` go in: the last one, when it is of their kind and ends
    // where they start, else a new one.
    Span& spanAt(int row, int x, bool literal, std::uint8_t coverage);

    std::vector<Coat> coats_;
    std::vector<Row> rows_;
    std::vector<Span> spans_;
    std::vector<std::uint8_t> literals_;
    int left_ = 0;
    int right_ = 0;
    int top_ = 0;
    int bottom_ = 0;
};

}  // namespace corvane
