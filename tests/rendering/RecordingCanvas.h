/*
 * Takes the place of a real canvas and appends each drawing or state call to one list, which a
 * test reads in call order or filtered by kind. Nothing is painted and no transform is applied:
 * coordinates are kept as they were passed in, and a scale is an entry of its own. Measuring text
 * leaves no entry, but the layout it returns carries the text, style and size that drawText
 * records later.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "rendering/canvas/BoardCanvas.h"

namespace corvane::testing {

// A canvas that keeps every call, for checking what a painter draws where exact geometry and
// paints matter. Text is "laid out" with fixed metrics: 0.5 × font size per character of the
// longest line, and the line height per line.
class RecordingCanvas final : public BoardCanvas {
  public:
    enum class Op { save, restore, scale, path, line, circle, rect, oval, text };

    // One flat record serves every op, so look at op first: fields the op does not set keep their
    // defaults and say nothing about the call. The designated initialisers below must follow the
    // order of the fields here, or they no longer compile.
    struct Call {
        Op op;
        CanvasPaint paint{};
        CanvasPath path{};
        BoardPoint from{0.0, 0.0};  // line start, circle centre, text top-left
        BoardPoint to{0.0, 0.0};    // line end
        double radius = 0.0;
        CanvasRect rect{};
        double sx = 1.0;
        double sy = 1.0;
        std::string text{};
        CanvasTextStyle textStyle{};
        double textWidth = 0.0;
        double textHeight = 0.0;
    };

    void save() override { calls.push_back({.op = Op::save}); }
    void restore() override { calls.push_back({.op = Op::restore}); }
    void scale(double x, double y) override {
        calls.push_back({.op = Op::scale, .sx = x, .sy = y});
    }
    void drawPath(const CanvasPath& path, const CanvasPaint& paint) override {
        calls.push_back({.op = Op::path, .paint = paint, .path = path});
    }
    void drawLine(BoardPoint from, BoardPoint to, const CanvasPaint& paint) override {
        calls.push_back({.op = Op::line, .paint = paint, .from = from, .to = to});
    }
    void drawCircle(BoardPoint center, double radius, const CanvasPaint& paint) override {
        calls.push_back({.op = Op::circle, .paint = paint, .from = center, .radius = radius});
    }
    void drawRect(const CanvasRect& rect, const CanvasPaint& paint) override {
        calls.push_back({.op = Op::rect, .paint = paint, .rect = rect});
    }
    void drawOval(const CanvasRect& rect, const CanvasPaint& paint) override {
        calls.push_back({.op = Op::oval, .paint = paint, .rect = rect});
    }
    // "ab\nabcd" at font size 20 and line height 1.1 has a longest line of 4 and 2 lines, so it
    // measures 40 by 44. Empty text is one line of no width, and a newline at the end adds a line.
    // The count is of char values, so a UTF-8 letter of two bytes counts twice.
    CanvasTextLayout layoutText(const std::string& text, const CanvasTextStyle& style) override {
        std::size_t lines = 1;
        std::size_t longest = 0;
        std::size_t current = 0;
        for (const char c : text) {
            if (c == '\n') {
                ++lines;
                current = 0;
            } else {
                longest = std::max(longest, ++current);
            }
        }
        return CanvasTextLayout(text, style, 0.5 * style.fontSize * static_cast<double>(longest),
                                style.lineHeight * style.fontSize * static_cast<double>(lines));
    }
    void drawText(const CanvasTextLayout& layout, BoardPoint topLeft) override {
        calls.push_back({.op = Op::text,
                         .from = topLeft,
                         .text = layout.text(),
                         .textStyle = layout.style(),
                         .textWidth = layout.width(),
                         .textHeight = layout.height()});
    }

    // Returns copies in call order, which stay valid when more calls are recorded.
    std::vector<Call> ofKind(Op op) const {
        std::vector<Call> out;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                     [op](const Call& call) { return call.op == op; });
        return out;
    }

    // Grows for as long as the canvas is used, as no method clears it.
    std::vector<Call> calls;
};

}  // namespace corvane::testing
