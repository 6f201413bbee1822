#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/BoardCommand.h"
#include "board/LaserTrail.h"
#include "rendering/surface/BoardSurfaceTestSupport.h"

namespace corvane {
namespace {

using namespace surface_testing;
using std::chrono::milliseconds;

// Random sequences of what a presenter does, at the pixel ratios of common screens: after every
// step the surface's cached frame must be, pixel for pixel, the full repaint of the same inputs.
// Seeded, so that a failure repeats with the seed it names; a fixed number of steps keeps the
// run to seconds.
constexpr int kSequences = 10;
constexpr int kStepsPerSequence = 30;
constexpr int kWidth = 240;
constexpr int kHeight = 180;
constexpr Duration kLifetime = std::chrono::seconds(3);

// The inputs one step shows, and what the steps change.
class RandomPresenter {
  public:
    explicit RandomPresenter(std::uint32_t seed) : random_(seed) {}

    // One random change; its name for the failure message.
    std::string step() {
        switch (below(14)) {
            case 0:
            case 1:
                return addStroke();
            case 2:
                return addAnnotation();
            case 3:
                session_ = session_->undo();
                return "undo";
            case 4:
                session_ = session_->redo();
                return "redo";
            case 5: {
                const BoardPoint at{coordinate(kWidth), coordinate(kHeight)};
                session_ = EraseAtCommand(at, 4.0 + below(12)).apply(session_);
                return "erase";
            }
            case 6:
                if (below(4) == 0) {
                    session_ = ClearBoardCommand().apply(session_);
                    return "clear";
                }
                return tick();
            case 7:
                now_ += milliseconds(500 * below(8));
                session_ = ExpireFadingInkCommand(now_, kLifetime).apply(session_);
                return "expire";
            case 8:
            case 9:
                return draw();
            case 10:
            case 11:
                return laser();
            case 12: {
                const auto mode = static_cast<BoardBackgroundMode>(below(3));
                session_ = session_->copyWith({.backgroundMode = mode});
                return "background " + std::to_string(static_cast<int>(mode));
            }
            default: {
                const bool hidden = session_->visibility() == BoardVisibility::visible;
                session_ = session_->copyWith(
                    {.visibility = hidden ? BoardVisibility::hidden : BoardVisibility::visible});
                return hidden ? "hide" : "show";
            }
        }
    }

    BoardSurfacePainter::Inputs inputs() const {
        return {.session = session_,
                .currentItem = draft_ ? BoardItemPtr(draft_->item()) : nullptr,
                .now = now_,
                .laserTrail = trail_,
                .laserTrailLifetime = kLifetime,
                .fadingInkLifetime = kLifetime};
    }

  private:
    std::uint32_t below(std::uint32_t count) {
        return static_cast<std::uint32_t>(random_() % count);
    }
    double coordinate(int extent) {
        return static_cast<double>(random_() % static_cast<std::uint32_t>(extent * 4)) / 4.0;
    }

    std::string tick() {
        now_ += milliseconds(100);
        return "tick";
    }

    std::string addStroke() {
        static const BrushKind kBrushes[] = {BrushKind::pressurePen,    BrushKind::brushPen,
                                             BrushKind::calligraphyPen, BrushKind::marker,
                                             BrushKind::pencil,         BrushKind::inkBrush,
                                             BrushKind::dryBrush};
        const BrushKind brush = kBrushes[below(7)];
        const bool fading = below(4) == 0;
        const auto style = styleOf(brush, 2.0 + below(14), 0x80000000u + random_() % 0x7FFFFFFFu);
        auto samples =
            lineOfSamples(coordinate(kWidth), coordinate(kHeight), coordinate(kWidth),
                          coordinate(kHeight), 2 + static_cast<int>(below(10)), epochMillis());
        session_ = appendBoardItem(
            session_, strokeOf(std::move(samples), style,
                               fading ? ToolKind::fadingPen : ToolKind::pen, nextId()));
        return fading ? "add fading stroke" : "add stroke";
    }

    // Texts and labels of the sizes a presenter uses and larger: from 64 device pixels on, the
    // toolkit draws glyphs as outlines instead of cached images.
    std::string addAnnotation() {
        const BoardPoint at{coordinate(kWidth), coordinate(kHeight)};
        switch (below(3)) {
            case 0: {
                static const char* kTexts[] = {"Gain 42", "Q3 plan", "über ☃", "a\nb"};
                static const double kSizes[] = {18.0, 24.0, 40.0, 56.0};
                session_ =
                    appendBoardItem(session_, textOf(at, kTexts[below(4)], kSizes[below(4)]));
                return "add text";
            }
            case 1:
                session_ =
                    appendBoardItem(session_, markerOf(at, 1 + below(999), 10.0 + below(31)));
                return "add marker";
            default: {
                const auto kind = static_cast<ShapeKind>(below(4));
                session_ = appendBoardItem(
                    session_,
                    shapeOf(kind, at, {coordinate(kWidth), coordinate(kHeight)}, 1.0 + below(6)));
                return "add shape";
            }
        }
    }

    // Starts a stroke, draws on, or lifts the pen and commits it.
    std::string draw() {
        now_ += milliseconds(16);
        if (!draft_) {
            draft_.emplace(styleOf(BrushKind::pressurePen, 3.0 + below(8), 0xC0204080u));
        }
        if (draft_->item()->samples().size() > 2 && below(3) == 0) {
            session_ = appendBoardItem(session_, draft_->committed());
            draft_.reset();
            return "commit draft";
        }
        for (std::uint32_t i = 1 + below(4); i > 0; --i) {
            draft_->add(sampleAt(coordinate(kWidth), coordinate(kHeight), epochMillis()));
        }
        return "draw";
    }

    std::string laser() {
        now_ += milliseconds(100);
        if (below(3) == 0) {
            ++laserStroke_;
        }
        trail_ = trail_
                     ->addPoint({coordinate(kWidth), coordinate(kHeight)}, now_,
                                "laser-" + std::to_string(laserStroke_))
                     ->pruneExpired(kLifetime, now_);
        return "laser";
    }

    std::int64_t epochMillis() const {
        return (epochMicros(now_) - epochMicros(atMillis(0))) / 1000;
    }
    std::string nextId() { return "item-" + std::to_string(nextItem_++); }

    std::mt19937 random_;  // 32-bit results, held in a wider type
    BoardSessionPtr session_ = BoardSession::newBoard();
    std::optional<DraftStroke> draft_;
    std::shared_ptr<const LaserTrail> trail_ = LaserTrail::empty();
    Instant now_ = atMillis(100'000);
    int laserStroke_ = 0;
    int nextItem_ = 0;
};

// Plays the random sequence of `seed` on a screen at `ratio`, comparing every step; false after
// a failure.
bool playSequence(std::uint32_t seed, double ratio) {
    RandomPresenter presenter(seed);
    IncrementalScreen screen(ratio, kWidth, kHeight);
    std::string steps;
    for (int step = 0; step < kStepsPerSequence; ++step) {
        steps += (step == 0 ? "" : ", ") + presenter.step();
        screen.show(presenter.inputs());
        screen.expectExact("ratio " + std::to_string(ratio) + ", seed " + std::to_string(seed) +
                           " after: " + steps);
        if (::testing::Test::HasFailure()) {
            return false;
        }
    }
    return true;
}

std::uint32_t seedOf(double ratio, int sequence) {
    return static_cast<std::uint32_t>(1000 * ratio) * 100 + static_cast<std::uint32_t>(sequence);
}

class BoardSurfaceDifferentialTest : public ::testing::TestWithParam<double> {};

TEST_P(BoardSurfaceDifferentialTest, TheCachedFrameIsAFullRepaintAfterEveryStep) {
    const double ratio = GetParam();
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        if (!playSequence(seedOf(ratio, sequence), ratio)) {
            return;
        }
    }
}

// Text painted at one ratio leaves state in the font engines that later paints at another ratio
// meet (a window moved between screens, an export at another ratio): screens of one process go
// from ratio to ratio and back, each showing a board of small and large text, labels and a line
// under them, then the line erased and a marker added (areas across the text painted anew), and
// every frame must still be the full repaint.
TEST(BoardSurfaceDifferentialAcrossRatiosTest, TheCachedFrameIsAFullRepaintAtEveryRatioInTurn) {
    ItemList items = {strokeOf(lineOfSamples(5, 60, 235, 75, 20),
                               styleOf(BrushKind::pressurePen, 3.0, 0xFF204080u), ToolKind::pen,
                               "line")};
    int i = 0;
    for (double y = 10.0; y < 150.0; y += 23.3, ++i) {
        items.push_back(textOf({4.0 + (i % 3) * 61.3, y}, i % 2 == 0 ? "A bc" : "Sg8\nÅj",
                               i % 3 == 0 ? 18.0 : (i % 3 == 1 ? 40.0 : 56.0)));
        items.push_back(markerOf({200.0 + (i % 2) * 20.25, y + 0.6}, 7 + i * 37, 10.0 + i * 4.0));
    }
    const BoardSessionPtr labelled = sessionWith(items);
    std::vector<BoardSessionPtr> steps = {labelled,
                                          EraseAtCommand({120.0, 67.5}, 6.0).apply(labelled)};
    steps.push_back(appendBoardItem(steps.back(), markerOf({90.0, 40.0}, 5, 12.0)));
    steps.push_back(steps.back()->undo());
    constexpr double kRatios[] = {1.0, 2.0, 1.5, 2.0, 1.0, 2.0, 1.25, 1.5};
    for (std::size_t turn = 0; turn < std::size(kRatios); ++turn) {
        const double ratio = kRatios[turn];
        IncrementalScreen screen(ratio, kWidth, kHeight);
        for (std::size_t step = 0; step < steps.size(); ++step) {
            screen.show({.session = steps[step], .now = atMillis(100'000)});
            screen.expectExact("ratio " + std::to_string(ratio) + ", step " + std::to_string(step));
        }
        // And sequences other than those of the ratio's own test.
        for (int sequence = 0; sequence < 2; ++sequence) {
            if (!playSequence(seedOf(ratio, kSequences + 2 * static_cast<int>(turn) + sequence),
                              ratio)) {
                return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, BoardSurfaceDifferentialTest,
                         ::testing::Values(1.0, 1.25, 1.5, 2.0),
                         [](const ::testing::TestParamInfo<double>& param) {
                             return "ratio" + std::to_string(static_cast<int>(param.param * 100));
                         });

}  // namespace
}  // namespace corvane
