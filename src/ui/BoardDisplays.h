#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runtime/AppBootstrap.h"
#include "time/Instant.h"
#include "toolkit/async/Executor.h"
#include "toolkit/async/Future.h"

namespace corvane {

// The display the overlay covers: loading the host's display list, choosing one and moving the
// overlay there, and reloading after the screens changed or a display step failed. Only the
// newest request counts: an answer that a newer one overtook changes nothing.
class BoardDisplays {
  public:
    // What it tells the board page.
    struct Page {
        std::function<void(const DiagnosticEvent&)> record;
        // The host refused a display step: the gesture is dropped and the board suspended.
        std::function<void()> onStepRefused;
        // The overlay moved to a display.
        std::function<void()> onMoved;
        // A load ended, whether or not it found a display.
        std::function<void()> onLoadSettled;
        // A load chose a display and the overlay is there.
        std::function<void()> onLoaded;
        // The presenter's choice of display took effect.
        std::function<void()> onSelected;
        // The displays were reloaded after the screens changed.
        std::function<void()> onTopologyReloaded;
        // False once the page is being torn down; late answers change nothing then.
        std::function<bool()> alive;
    };

    // `executor` must outlive it; `clock` is the page's local time.
    BoardDisplays(std::shared_ptr<const AppBootstrap> bootstrap, toolkit::Executor& executor,
                  std::function<Instant()> clock, Page page);

    const std::vector<OverlayDisplayInfo>& loaded() const { return loaded_; }
    const std::optional<std::string>& selectedId() const { return selectedId_; }

    // Loads the host's displays and moves the overlay to the preferred one; without `force`,
    // only the first time. Answers whether the overlay is on a display of the new list.
    toolkit::Future<bool> load(bool force);
    // Moves the overlay to one of the loaded displays (the display panel's rows).
    void select(const OverlayDisplayInfo& display);
    // Reloads the displays when a display step failed; answers whether they are ready.
    toolkit::Future<bool> ensureReady();
    void reloadAfterTopologyChange();

  private:
    std::optional<OverlayDisplayInfo> preferred(
        const std::vector<OverlayDisplayInfo>& displays) const;
    toolkit::Future<bool> applySelected(const OverlayDisplayInfo& display, std::int64_t request);
    void recordFailure(const std::string& operation, const std::string& code);
    void applySelection(const OverlayDisplayInfo& display, std::int64_t request);
    bool isCurrentRequest(std::int64_t request) const;

    std::shared_ptr<const AppBootstrap> bootstrap_;
    toolkit::Executor& executor_;
    std::function<Instant()> clock_;
    Page page_;

    std::vector<OverlayDisplayInfo> loaded_;
    std::optional<std::string> selectedId_;
    bool requested_ = false;
    bool reloadPending_ = false;
    std::int64_t requestId_ = 0;
};

}  // namespace corvane
