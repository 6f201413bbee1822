// What the settings panel's actions read of the board: the drawing state its defaults remember.
#include <algorithm>
#include <utility>

#include "ui/BoardShellPage.h"

namespace corvane {

// Gives the settings actions callbacks into the page, through which they read the current drawing
// state and request a rebuild after a change. The state is collected anew on each call from the
// session, tool style, brush presets and selected display.
BoardSettingsActions::Page BoardShellPage::settingsPage() {
    return {
        .drawingState = [this] { return drawingState(); },
        .changed = [this] { requestRebuild(); },
        .alive = mountedCheck(),
    };
}

BoardSettingsActions::DrawingState BoardShellPage::drawingState() const {
    DrawingPreferencesPatch::Fields fields{
        .tool = session()->currentTool(),
        .background = session()->backgroundMode(),
        .inkColor = toolStyle_->argbColor(),
        .brushPresetId = brushPresets_.selectedPresetId(),
    };
    // Without a selected display both the id and the index stay unset.
    if (displays_.selectedId()) {
        fields.preferredDisplayId = displays_.selectedId();
        const auto found = std::find_if(
            displays_.loaded().begin(), displays_.loaded().end(),
            [&](const OverlayDisplayInfo& d) { return d.id == *displays_.selectedId(); });
        if (found != displays_.loaded().end()) {
            // The index is the zero-based place in the loaded list, so the third display gives 2.
            // A selected display that is not in the list keeps its id but gets no index.
            fields.displayIndex = static_cast<std::int64_t>(found - displays_.loaded().begin());
        }
    }
    return {.fields = std::move(fields), .width = toolStyle_->thickness()};
}

}  // namespace corvane
