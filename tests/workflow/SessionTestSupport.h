#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardSession.h"
#include "support/TestTimeZone.h"
#include "time/IsoTime.h"

// Shared by the session-file tests, which run in the test time zone (see TestTimeZone.h).
namespace corvane::testing {

// A local time text of the test zone as an instant; the text must be valid.
inline Instant localTime(const char* text) {
    return *parseIsoTime(text);
}

inline BoardSessionPtr sessionWith(
    ItemList items, BoardBackgroundMode background = BoardBackgroundMode::transparent,
    ToolKind tool = ToolKind::pen) {
    BoardSessionChanges changes;
    changes.items = makeItemList(std::move(items));
    changes.backgroundMode = background;
    changes.currentTool = tool;
    return BoardSession::newBoard()->copyWith(changes);
}

inline std::shared_ptr<const StrokeItem> strokeOf(std::string id,
                                                  std::vector<InkInputSample> samples,
                                                  Instant createdAt = Instant{}) {
    return std::make_shared<const StrokeItem>(std::move(id), createdAt, ToolKind::pen,
                                              ToolStyle::defaultStyle(), 1.0, std::move(samples));
}

inline std::shared_ptr<const NumberedMarkerItem> markerOf(std::string id, double x = 10.0) {
    return std::make_shared<const NumberedMarkerItem>(
        std::move(id), Instant{}, ToolKind::numberedMarker, ToolStyle::defaultStyle(), 1.0,
        BoardPoint(x, 20.0), 1, 12.0);
}

}  // namespace corvane::testing
