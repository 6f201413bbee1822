// The display the overlay covers: loading the host's display list, choosing one and moving the
// overlay there, and reloading after the screens changed or a display step failed.
#include <algorithm>
#include <set>

#include "ui/BoardShellPage.h"
#include "ui/FloatingLayout.h"

namespace corvane {

namespace {

// Empty, with a display that cannot be used, or with an id given twice.
bool isInvalidTopology(const std::vector<OverlayDisplayInfo>& displays) {
    if (displays.empty()) {
        return true;
    }
    std::set<std::string> ids;
    for (const OverlayDisplayInfo& display : displays) {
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

bool BoardShellPage::isCurrentDisplayRequest(std::int64_t request) const {
    return mounted() && request == displayRequestId_;
}

toolkit::Future<bool> BoardShellPage::loadDisplays(bool force) {
    if (displaysRequested_ && !force) {
        return readyFuture(false, executor_);
    }
    displaysRequested_ = true;
    const std::int64_t request = ++displayRequestId_;
    const auto life = std::weak_ptr<BoardShellPage*>(life_);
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
    displays.whenComplete([this, life, request, loaded](
                              const toolkit::Outcome<std::vector<OverlayDisplayInfo>>& answer) {
        auto promise = loaded;
        if (life.expired()) {
            promise.setValue(false);
            return;
        }
        if (!answer.hasValue()) {
            if (isCurrentDisplayRequest(request)) {
                recordDisplayFailure("getDisplays", "unexpected");
                scheduleInitialVisibleOverlayPublish();
            }
            promise.setValue(false);
            return;
        }
        if (!isCurrentDisplayRequest(request)) {
            promise.setValue(false);
            return;
        }
        const std::vector<OverlayDisplayInfo> list = answer.value();
        if (isInvalidTopology(list)) {
            recordDisplayFailure("getDisplays", "invalidTopology");
            scheduleInitialVisibleOverlayPublish();
            promise.setValue(false);
            return;
        }
        const OverlayDisplayInfo chosen = *preferredDisplay(list);
        applySelectedDisplay(chosen, request)
            .whenComplete([this, life, request, list, chosen,
                           promise](const toolkit::Outcome<bool>& applied) mutable {
                if (life.expired() || !isCurrentDisplayRequest(request)) {
                    promise.setValue(false);
                    return;
                }
                const bool ok = applied.hasValue() && applied.value();
                if (ok) {
                    loadedDisplays_ = list;
                    selectedDisplayId_ = chosen.id;
                    displayReloadPending_ = false;
                    requestRebuild();
                }
                scheduleInitialVisibleOverlayPublish();
                promise.setValue(ok);
            });
    });
    return loaded.future();
}

std::optional<OverlayDisplayInfo> BoardShellPage::preferredDisplay(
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
    if (selectedDisplayId_) {
        if (auto found = withId(*selectedDisplayId_)) {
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

toolkit::Future<bool> BoardShellPage::applySelectedDisplay(const OverlayDisplayInfo& display,
                                                           std::int64_t request) {
    const auto life = std::weak_ptr<BoardShellPage*>(life_);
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
        [this, life, request, applied](const toolkit::Outcome<bool>& answer) mutable {
            if (life.expired() || !isCurrentDisplayRequest(request)) {
                applied.setValue(false);
                return;
            }
            if (answer.hasValue() && answer.value()) {
                nativeInk_.forceRefresh();
                applied.setValue(true);
                return;
            }
            recordDisplayFailure("setOverlayBounds", answer.hasValue() ? "rejected" : "unexpected");
            applied.setValue(false);
        });
    return applied.future();
}

void BoardShellPage::selectDisplay(const OverlayDisplayInfo& display) {
    if (!mounted()) {
        return;
    }
    const auto found = std::find_if(loadedDisplays_.begin(), loadedDisplays_.end(),
                                    [&](const auto& loaded) { return loaded.id == display.id; });
    if (found == loadedDisplays_.end() || !found->isUsable()) {
        return;
    }
    // Applied again even when it is the selected one: the presenter may mean to recover it.
    applyDisplaySelection(*found, ++displayRequestId_);
}

void BoardShellPage::applyDisplaySelection(const OverlayDisplayInfo& display,
                                           std::int64_t request) {
    applySelectedDisplay(display, request)
        .whenComplete([this, life = std::weak_ptr<BoardShellPage*>(life_), request,
                       id = display.id](const toolkit::Outcome<bool>& applied) {
            if (life.expired() || !isCurrentDisplayRequest(request) || !applied.hasValue() ||
                !applied.value()) {
                return;
            }
            selectedDisplayId_ = id;
            displayReloadPending_ = false;
            noteDrawingDefaults(false);
            if (dockedPanel_ == DockedPanel::displays) {
                setDockedPanel(std::nullopt, false);
                confirmedDockedPanel_.reset();
            }
            // The toolbar starts again at the top centre of the display it is now on.
            toolbarPositionInitialized_ = false;
            toolbarPosition_ = FloatingLayout::initialToolbarPosition(viewportSize_);
            requestRebuild();
            scheduleInteractiveRegionUpdate();
        });
}

void BoardShellPage::recordDisplayFailure(const std::string& operation, const std::string& code) {
    record(DiagnosticEvent::nativeFailure("displayTopology", operation, code));
    displayReloadPending_ = true;
    suspendAfterRefusedHostStep();
}

toolkit::Future<bool> BoardShellPage::ensureDisplayReady() {
    if (!displayReloadPending_) {
        return readyFuture(true, executor_);
    }
    return loadDisplays(true);
}

void BoardShellPage::reloadDisplaysAfterTopologyChange() {
    loadDisplays(true).whenComplete(
        [this, life = std::weak_ptr<BoardShellPage*>(life_)](const toolkit::Outcome<bool>& loaded) {
            if (life.expired() || !loaded.hasValue() || !loaded.value()) {
                return;
            }
            DiagnosticProperties properties{
                {"displayCount", static_cast<std::int64_t>(loadedDisplays_.size())}};
            properties.emplace("selectedDisplayId", selectedDisplayId_
                                                        ? DiagnosticValue(*selectedDisplayId_)
                                                        : DiagnosticValue(nullptr));
            record(DiagnosticEvent::info(DiagnosticCategory::displayTopology,
                                         "display_topology.changed", std::move(properties), now()));
            toolbarPosition_ = clampedToolbarPosition();
            requestRebuild();
            scheduleInteractiveRegionUpdate();
        });
}

}  // namespace corvane
