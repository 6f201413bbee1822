// The display the overlay covers: loading the host's display list, choosing one and moving the
// overlay there, and reloading after the screens changed or a display step failed.
#include "ui/BoardDisplays.h"

#include <algorithm>
#include <set>
#include <utility>

namespace corvane {

namespace {

// Empty, with a display that cannot be used, or with an id given twice.
bool isInvalidTopology(const std::vector<OverlayDisplayInfo>& displays) {
    // A host without a display list step comes through here with an empty list, so its load ends
    // as a recorded failure instead of leaving a page with nothing to choose from.
    if (displays.empty()) {
        return true;
    }
    std::set<std::string> ids;
    for (const OverlayDisplayInfo& display : displays) {
        // `second` is false when the id was already in the set, so the ids a, b, a fail at the
        // third display. Ids must be unique because choosing and finding a display go by id alone.
        if (!display.isUsable() || !ids.insert(display.id).second) {
            return true;
        }
    }
    return false;
}

template <class T>
toolkit::Future<T> readyFuture(T value, toolkit::Executor& executor) {
    return toolkit::Future<T>::ready(std::move(value), executor);
}

}  // namespace

BoardDisplays::BoardDisplays(std::shared_ptr<const AppBootstrap> bootstrap,
                             toolkit::Executor& executor, std::function<Instant()> clock, Page page)
    : bootstrap_(std::move(bootstrap)),
      executor_(executor),
      clock_(std::move(clock)),
      page_(std::move(page)) {}

bool BoardDisplays::isCurrentRequest(std::int64_t request) const {
    // Loads and selections draw from the same counter: once `requestId_` is 4, the answer to
    // request 3 is dropped whichever kind it was.
    return page_.alive() && request == requestId_;
}

toolkit::Future<bool> BoardDisplays::load(bool force) {
    // The flag is set before the host answers, so an unforced call answers false without asking
    // again, both while the first load still runs and after it failed.
    if (requested_ && !force) {
        return readyFuture(false, executor_);
    }
    requested_ = true;
    const std::int64_t request = ++requestId_;
    // The callbacks test this copy before they touch `this`, which may be gone by the time the
    // host answers.
    const std::function<bool()> alive = page_.alive;
    // A throw from the host step becomes a failed future, so immediate and late failures both
    // reach the one handler below.
    toolkit::Future<std::vector<OverlayDisplayInfo>> displays = [&] {
        try {
            if (!bootstrap_->getOverlayDisplays) {
                return readyFuture(std::vector<OverlayDisplayInfo>(), executor_);
            }
            return bootstrap_->getOverlayDisplays();
        } catch (...) {
            return toolkit::Future<std::vector<OverlayDisplayInfo>>::failed(
                std::current_exception(), executor_);
        }
    }();
    toolkit::Promise<bool> loaded(executor_);
    displays.whenComplete([this, alive, request, loaded](
                              const toolkit::Outcome<std::vector<OverlayDisplayInfo>>& answer) {
        auto promise = loaded;
        if (!alive()) {
            promise.setValue(false);
            return;
        }
        if (!answer.hasValue()) {
            // The failure of an overtaken load stays silent and does not ask for a reload; the
            // newer request decides the state.
            if (isCurrentRequest(request)) {
                recordFailure("getDisplays", "unexpected");
                page_.onLoadSettled();
            }
            promise.setValue(false);
            return;
        }
        if (!isCurrentRequest(request)) {
            promise.setValue(false);
            return;
        }
        const std::vector<OverlayDisplayInfo> list = answer.value();
        if (isInvalidTopology(list)) {
            recordFailure("getDisplays", "invalidTopology");
            page_.onLoadSettled();
            promise.setValue(false);
            return;
        }
        // `preferred` answers nothing only for an empty list, which was rejected above, so there
        // is a value to take.
        const OverlayDisplayInfo chosen = *preferred(list);
        applySelected(chosen, request)
            .whenComplete([this, alive, request, list, chosen,
                           promise](const toolkit::Outcome<bool>& applied) mutable {
                // Asked again, because a selection or another load may have started while the host
                // was moving the overlay.
                if (!alive() || !isCurrentRequest(request)) {
                    promise.setValue(false);
                    return;
                }
                const bool ok = applied.hasValue() && applied.value();
                if (ok) {
                    // The list and the selection change together, and only once the overlay has
                    // moved. After a refused move the old ones stay, and `applySelected` has
                    // already recorded the failure and asked for a reload.
                    loaded_ = list;
                    selectedId_ = chosen.id;
                    reloadPending_ = false;
                    page_.onLoaded();
                }
                page_.onLoadSettled();
                promise.setValue(ok);
            });
    });
    return loaded.future();
}

// Tries the display chosen on this page, or before any choice the saved one, then the primary
// display, then the first. With "b" chosen and a new list of a and c, where c is primary, it
// answers c without looking at the saved preference.
std::optional<OverlayDisplayInfo> BoardDisplays::preferred(
    const std::vector<OverlayDisplayInfo>& displays) const {
    if (displays.empty()) {
        return std::nullopt;
    }
    const auto withId = [&](const std::string& id) -> std::optional<OverlayDisplayInfo> {
        for (const OverlayDisplayInfo& display : displays) {
            if (display.id == id) {
                return display;
            }
        }
        return std::nullopt;
    };
    // The saved preference counts only until a display has been chosen on this page.
    if (selectedId_) {
        if (auto found = withId(*selectedId_)) {
            return found;
        }
    } else if (const auto& preferred = bootstrap_->initialSettings.settings.preferredDisplayId()) {
        if (auto found = withId(*preferred)) {
            return found;
        }
    }
    for (const OverlayDisplayInfo& display : displays) {
        if (display.primary) {
            return display;
        }
    }
    return displays.front();
}

// Answers true only if the host accepted the move and no newer request came in meanwhile. Refusals
// are recorded here, so callers need not record them again. A missing host step counts as a
// refusal.
toolkit::Future<bool> BoardDisplays::applySelected(const OverlayDisplayInfo& display,
                                                   std::int64_t request) {
    const std::function<bool()> alive = page_.alive;
    toolkit::Future<bool> moved = [&] {
        try {
            if (!bootstrap_->setOverlayDisplay) {
                return readyFuture(false, executor_);
            }
            return bootstrap_->setOverlayDisplay(display);
        } catch (...) {
            return toolkit::Future<bool>::failed(std::current_exception(), executor_);
        }
    }();
    toolkit::Promise<bool> applied(executor_);
    moved.whenComplete(
        [this, alive, request, applied](const toolkit::Outcome<bool>& answer) mutable {
            if (!alive() || !isCurrentRequest(request)) {
                applied.setValue(false);
                return;
            }
            if (answer.hasValue() && answer.value()) {
                page_.onMoved();
                applied.setValue(true);
                return;
            }
            // "rejected" means that the host answered false; "unexpected" means that its step
            // threw or its future failed.
            recordFailure("setOverlayBounds", answer.hasValue() ? "rejected" : "unexpected");
            applied.setValue(false);
        });
    return applied.future();
}

void BoardDisplays::select(const OverlayDisplayInfo& display) {
    if (!page_.alive()) {
        return;
    }
    // The row's copy may stem from an older list, so only its id is used; the overlay moves to the
    // entry held in `loaded_`.
    const auto found = std::find_if(loaded_.begin(), loaded_.end(),
                                    [&](const auto& loaded) { return loaded.id == display.id; });
    if (found == loaded_.end() || !found->isUsable()) {
        return;
    }
    // Applied again even when it is the selected one: the presenter may mean to recover it.
    applySelection(*found, ++requestId_);
}

// `selectedId_` keeps naming the previous display until the move has succeeded. Success also
// clears a pending reload, so choosing a display by hand recovers from an earlier failed step.
void BoardDisplays::applySelection(const OverlayDisplayInfo& display, std::int64_t request) {
    applySelected(display, request)
        .whenComplete([this, alive = page_.alive, request,
                       id = display.id](const toolkit::Outcome<bool>& applied) {
            if (!alive() || !isCurrentRequest(request) || !applied.hasValue() || !applied.value()) {
                return;
            }
            selectedId_ = id;
            reloadPending_ = false;
            page_.onSelected();
        });
}

void BoardDisplays::recordFailure(const std::string& operation, const std::string& code) {
    page_.record(DiagnosticEvent::nativeFailure("displayTopology", operation, code));
    // Set before the page is told, so that a call to `ensureReady` from inside `onStepRefused`
    // already starts a reload.
    reloadPending_ = true;
    page_.onStepRefused();
}

toolkit::Future<bool> BoardDisplays::ensureReady() {
    // The flag is cleared only by a load or selection that succeeded, so after a failed reload the
    // next call tries again.
    if (!reloadPending_) {
        return readyFuture(true, executor_);
    }
    return load(true);
}

void BoardDisplays::reloadAfterTopologyChange() {
    load(true).whenComplete([this, alive = page_.alive](const toolkit::Outcome<bool>& loaded) {
        // A failed reload adds no event here, since its failure was recorded on the way; an
        // overtaken one is dropped.
        if (!alive() || !loaded.hasValue() || !loaded.value()) {
            return;
        }
        DiagnosticProperties properties{
            {"displayCount", static_cast<std::int64_t>(loaded_.size())}};
        properties.emplace("selectedDisplayId",
                           selectedId_ ? DiagnosticValue(*selectedId_) : DiagnosticValue(nullptr));
        page_.record(DiagnosticEvent::info(DiagnosticCategory::displayTopology,
                                           "display_topology.changed", std::move(properties),
                                           clock_()));
        page_.onTopologyReloaded();
    });
}

}  // namespace corvane
