#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/controllers/BoardSessionController.h"
#include "board/BoardItem.h"
#include "board/BoardPoint.h"
#include "time/Instant.h"
#include "tools/ToolStyle.h"

namespace corvane {

// Item ids, and the tools whose item is complete at pointer down: text annotations, numbered
// markers and the eraser. Ids are a prefix ("stroke", "shape", "text", "marker", "laser"), "-"
// and a number from one counter shared by every prefix, so no two items this page makes share a
// number; ids already on the board (loaded from a file) are skipped.
class BoardAnnotationActions {
  public:
    static constexpr double kTextFontSize = 24.0;
    static constexpr double kMarkerRadius = 16.0;
    static constexpr double kMinEraserRadius = 8.0;
    static constexpr double kMaxEraserRadius = 48.0;

    explicit BoardAnnotationActions(BoardSessionController& sessionController);

    // Counts on from the last id given until prefix-N is not an id of the current items.
    std::string nextItemId(std::string_view prefix);

    // Commits a text annotation reading "Text" with its top-left corner at `point`.
    std::shared_ptr<const TextAnnotationItem> addText(BoardPoint point, Instant now,
                                                      std::shared_ptr<const ToolStyle> style);
    // Commits a marker showing the next marker number, then counts that number on.
    std::shared_ptr<const NumberedMarkerItem> addMarker(BoardPoint point, Instant now,
                                                        std::shared_ptr<const ToolStyle> style);
    // Removes every item within the eraser's circle: radius = the style's thickness clamped to
    // 8..48 (the minimum for a thickness that is not a number).
    void eraseAt(BoardPoint point, const ToolStyle& style);
    // The next marker shows 1 again, whatever markers are on the board.
    void resetMarkerSequence() { nextMarkerNumber_ = 1; }

    std::int64_t idCounter() const { return idCounter_; }
    std::int64_t nextMarkerNumber() const { return nextMarkerNumber_; }

    static double eraserRadius(const ToolStyle& style);

  private:
    BoardSessionController* sessionController_;
    std::int64_t idCounter_ = 0;
    std::int64_t nextMarkerNumber_ = 1;
};

}  // namespace corvane
