/*
 * Builds boards with fixed times and shapes for the surface tests, paints them and compares the
 * images pixel by pixel. Two ways of painting are set against each other:
 * `IncrementalScreen::show` repaints only the damage on an image it keeps, and `expectExact`
 * paints the same inputs from nothing and reports the first difference. `show` has to come first,
 * as it stores the painter that `expectExact` uses. `DraftStroke` supplies the live case, a stroke
 * that grows while its item stays the same object.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include "board/BoardItem.h"
#include "board/BoardSession.h"
#include "board/ItemList.h"
#include "rendering/QtBoardCanvas.h"
#include "rendering/surface/BoardSurfaceCompositor.h"
#include "rendering/surface/BoardSurfacePainter.h"
#include "time/Instant.h"
#include "tools/ToolStyle.h"

// Builders of boards for the surface tests: only what a test cares about is named.
namespace corvane::surface_testing {

// Times are offsets from one fixed instant, counted in microseconds: `atMillis(80)` is that
// instant plus 80,000. Runs therefore do not depend on the clock.
inline Instant atMillis(std::int64_t millis) {
    return instantFromEpochMicros(1'700'000'000'000'000 + millis * 1000);
}

// The three named arguments overwrite whatever `fields` holds for them, so `fields` is for the
// other settings. The default colour has an alpha of 0xCC, about 80 %, so a stroke painted twice
// over itself comes out darker or denser and fails an exact comparison.
inline std::shared_ptr<const ToolStyle> styleOf(BrushKind kind, double thickness,
                                                std::int64_t argb = 0xCC2060E0,
                                                ToolStyle::Fields fields = {}) {
    fields.brushKind = kind;
    fields.thickness = thickness;
    fields.argbColor = argb;
    return ToolStyle::create(std::move(fields));
}

// The device follows from `pressureAvailable`: pen if true, mouse if not. The pressure value is
// handed on in both cases.
inline InkInputSample sampleAt(double x, double y, std::int64_t millis, double pressure = 1.0,
                               bool pressureAvailable = false) {
    return InkInputSample(1, x, y, atMillis(millis), pressure, pressureAvailable,
                          pressureAvailable ? InputDeviceKind::pen : InputDeviceKind::mouse);
}

// A figure of eight around (cx, cy) that crosses itself, one sample every 8 ms from `startMillis`.
inline std::vector<InkInputSample> figureEight(double cx, double cy, double radius, int count,
                                               std::int64_t startMillis = 0,
                                               bool withPressure = false) {
    std::vector<InkInputSample> samples;
    // `t` goes from 0 up to, but not including, a full turn. The stroke starts in the centre and,
    // with an even count, is back there half way: with 50 samples, i = 25 gives sin = 0. It
    // reaches `radius` to the sides but only half of that up and down. A count of 0 gives an empty
    // list, and the division is not reached.
    for (int i = 0; i < count; ++i) {
        const double t = 2.0 * std::numbers::pi * i / count;
        // Stays between 0.3 and 0.9, so a stroke with pressure varies in width but never runs dry.
        const double pressure = 0.3 + 0.6 * std::abs(std::sin(1.7 * t));
        samples.push_back(sampleAt(cx + radius * std::sin(t),
                                   cy + radius * std::sin(t) * std::cos(t),
                                   startMillis + std::int64_t{8} * i, pressure, withPressure));
    }
    return samples;
}

inline std::vector<InkInputSample> lineOfSamples(double x0, double y0, double x1, double y1,
                                                 int count, std::int64_t startMillis = 0) {
    std::vector<InkInputSample> samples;
    for (int i = 0; i < count; ++i) {
        // Both ends are included: five samples from 10 to 90 fall on 10, 30, 50, 70 and 90, the
        // last at 40 ms after the start. A single sample would divide by zero, so it is put at the
        // start point.
        const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
        samples.push_back(
            sampleAt(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, startMillis + std::int64_t{10} * i));
    }
    return samples;
}

// The item's own time is zero, whatever times the samples have. Strokes share the id "stroke"
// unless the caller passes another.
inline std::shared_ptr<const StrokeItem> strokeOf(std::vector<InkInputSample> samples,
                                                  std::shared_ptr<const ToolStyle> style,
                                                  ToolKind tool = ToolKind::pen,
                                                  std::string id = "stroke") {
    return std::make_shared<const StrokeItem>(std::move(id), atMillis(0), tool, std::move(style),
                                              1.0, std::move(samples));
}

// The tool is `ToolKind::line` for every shape; only `kind` decides which shape it is.
inline std::shared_ptr<const ShapeItem> shapeOf(ShapeKind kind, BoardPoint start, BoardPoint end,
                                                double thickness = 3.0) {
    return std::make_shared<const ShapeItem>("shape", atMillis(0), ToolKind::line,
                                             styleOf(BrushKind::pressurePen, thickness, 0xFF10A040),
                                             1.0, kind, start, end);
}

inline std::shared_ptr<const NumberedMarkerItem> markerOf(BoardPoint center, std::int64_t number,
                                                          double radius = 14.0) {
    return std::make_shared<const NumberedMarkerItem>(
        "marker", atMillis(0), ToolKind::numberedMarker,
        styleOf(BrushKind::pressurePen, 4.0, 0xFFE0B020), 0.8, center, number, radius);
}

inline std::shared_ptr<const TextAnnotationItem> textOf(BoardPoint anchor, std::string text,
                                                        double fontSize = 18.0) {
    return std::make_shared<const TextAnnotationItem>(
        "text", atMillis(0), ToolKind::text, styleOf(BrushKind::pressurePen, 2.0, 0xFF202020), 1.0,
        anchor, std::move(text), fontSize);
}

// Starts from a new board, so what is not named here has its default. The background is
// transparent unless asked for, so an empty session paints nothing.
inline BoardSessionPtr sessionWith(
    ItemList items, BoardBackgroundMode background = BoardBackgroundMode::transparent) {
    return BoardSession::newBoard()->copyWith(
        {.backgroundMode = background, .items = makeItemList(std::move(items))});
}

inline QImage blankImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without this fill two blank images could differ.
    image.fill(Qt::transparent);
    return image;
}

// The board painted whole from its items, the way the renderer alone paints it.
inline QImage fullRepaint(const BoardSurfacePainter& painter, int width, int height) {
    QImage image = blankImage(width, height);
    QPainter qp(&image);
    QtBoardCanvas canvas(qp);
    // No device pixel ratio is set on the image, so one board unit is one pixel and tests can use
    // board coordinates with `pixel()`.
    painter.paint(canvas, {static_cast<double>(width), static_cast<double>(height)});
    return image;
}

// How many pixels differ, and where the first one is.
struct PixelDifference {
    // A count of 0 means the images are equal; the position then stays at -1 and the colours say
    // nothing.
    int count = 0;
    int firstX = -1;
    int firstY = -1;
    QRgb expected = 0;
    QRgb actual = 0;
};

// Both images must have the same size, because the loops run over the bounds of `expected` and
// read `actual` at the same places.
inline PixelDifference compareImages(const QImage& expected, const QImage& actual) {
    PixelDifference diff;
    // The rows are compared as raw 32-bit words, which is meaningful only when both images have
    // the same format. A screen grab may come in another one.
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < e.height(); ++y) {
        const auto* er = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        const auto* ar = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        for (int x = 0; x < e.width(); ++x) {
            if (er[x] != ar[x]) {
                // Rows are read from the top and each from the left, so the first difference is
                // the topmost one. The count is set to 0 here because the line after the block
                // counts this pixel too.
                if (diff.count == 0) {
                    diff = {0, x, y, er[x], ar[x]};
                }
                ++diff.count;
            }
        }
    }
    return diff;
}

inline constexpr int kScreenWidth = 400;
inline constexpr int kScreenHeight = 300;

// A screen that keeps its pixels between frames, as a window's backing store does: each frame
// clears and repaints only the area the compositor names, and the result must be exactly the
// full repaint of the board from its items.
class IncrementalScreen {
  public:
    explicit IncrementalScreen(double devicePixelRatio = 1.0, int width = kScreenWidth,
                               int height = kScreenHeight)
        : ratio_(devicePixelRatio), width_(width), height_(height) {
        // Rounded up so that a partly covered last pixel has its place: a width of 101 at a ratio
        // of 1.5 is 151.5 and gives 152 pixels.
        screen_ = QImage(static_cast<int>(std::ceil(width_ * ratio_)),
                         static_cast<int>(std::ceil(height_ * ratio_)),
                         QImage::Format_ARGB32_Premultiplied);
        // Lets a painter on this image work in logical coordinates, the same ones the compositor's
        // size and damage are given in.
        screen_.setDevicePixelRatio(ratio_);
        screen_.fill(Qt::transparent);
    }

    QRegion show(const BoardSurfacePainter::Inputs& inputs) {
        last_ = std::make_unique<BoardSurfacePainter>(inputs);
        // Has to come before painting, since it takes in the new inputs and returns the area that
        // they change.
        damage_ = compositor_.advance(*last_, QSize(width_, height_), ratio_);
        QPainter painter(&screen_);
        // Nothing outside the damage can be touched. If the compositor names too small an area,
        // old pixels stay and `expectExact` finds them.
        painter.setClipRegion(damage_);
        // Source mode replaces pixels, so transparent really clears them. Under the normal mode a
        // transparent fill would change nothing, and translucent ink would pile up from frame to
        // frame.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, 0, width_, height_), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        compositor_.paint(painter);
        return damage_;
    }

    // Adds a failure naming `step` when the screen differs from the full repaint.
    void expectExact(const std::string& step) const {
        QImage expected(screen_.size(), QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(ratio_);
        expected.fill(Qt::transparent);
        {
            // The block ends this painter before the image is read for the comparison.
            QPainter painter(&expected);
            QtBoardCanvas canvas(painter);
            last_->paint(canvas, {static_cast<double>(width_), static_cast<double>(height_)});
        }
        const PixelDifference diff = compareImages(expected, screen_);
        EXPECT_EQ(diff.count, 0) << step << ": first at " << diff.firstX << "," << diff.firstY
                                 << " expected " << std::hex << diff.expected << " got "
                                 << diff.actual;
    }

    const BoardSurfaceCompositor& compositor() const { return compositor_; }
    const QRegion& damage() const { return damage_; }
    // The rectangles of a QRegion do not overlap, so their areas can simply be added. One of 40 by
    // 30 on the default screen is 1,200 of 120,000, a share of 0.01.
    double damagedShare() const {
        double area = 0.0;
        for (const QRect& r : damage_) {
            area += static_cast<double>(r.width()) * r.height();
        }
        return area / (width_ * height_);
    }

  private:
    double ratio_;
    int width_;
    int height_;
    QImage screen_;
    BoardSurfaceCompositor compositor_;
    // Null until the first `show`.
    std::unique_ptr<BoardSurfacePainter> last_;
    QRegion damage_;
};

// A stroke in progress: the drawing appends to the list the draft item shares.
class DraftStroke {
  public:
    DraftStroke(std::shared_ptr<const ToolStyle> style, ToolKind tool = ToolKind::pen)
        : style_(std::move(style)),
          tool_(tool),
          samples_(std::make_shared<StrokeItem::SampleList>()),
          item_(StrokeItem::sharingSamples("draft", atMillis(0), tool_, style_, 1.0, samples_)) {}

    // Changes what `item()` shows without changing its address, so a frame given the same item
    // again can hold a longer stroke.
    void add(const InkInputSample& sample) { samples_->push_back(sample); }
    const std::shared_ptr<const StrokeItem>& item() const { return item_; }
    // What pointer up adds to the session: a copy with a list of its own.
    std::shared_ptr<const StrokeItem> committed() const {
        // `*samples_` is copied, so samples added to the draft later do not reach the committed
        // stroke.
        return std::make_shared<const StrokeItem>("done", atMillis(0), tool_, style_, 1.0,
                                                  *samples_);
    }

  private:
    std::shared_ptr<const ToolStyle> style_;
    ToolKind tool_;
    // Has to be declared before `item_`: members are initialised in the order of declaration, and
    // the item is built from this list.
    std::shared_ptr<StrokeItem::SampleList> samples_;
    std::shared_ptr<const StrokeItem> item_;
};

}  // namespace corvane::surface_testing
