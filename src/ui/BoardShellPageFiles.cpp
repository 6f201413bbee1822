// Saving and loading the board as a session file, and exporting it as a PNG image.
#include "app/controllers/SessionLoadRule.h"
#include "ui/BoardShellPage.h"

namespace corvane {

// These callbacks are how the file work gets back to the page. They use the page directly, so the
// mounted check is handed over with them.
BoardFiles::Page BoardShellPage::filesPage() {
    return {
        .changed = [this] { requestRebuild(); },
        .applyLoaded = [this](const BoardSessionPtr& loaded) { applyLoadedSession(loaded); },
        .showMessage = [this](const std::string& text) { showTransientMessage(text); },
        .alive = mountedCheck(),
    };
}

void BoardShellPage::saveCurrentSession(const std::string& title) {
    if (!mounted()) {
        return;
    }
    files_.save(session(), title);
}

void BoardShellPage::loadSessionFromPath(const std::string& path) {
    if (!mounted()) {
        return;
    }
    files_.load(path);
}

// The new session is made from both the current and the loaded one, and has to be in place first:
// the steps after it clear input that belonged to the old board, show the new one on the native
// layer and start the ticks for loaded fading ink.
void BoardShellPage::applyLoadedSession(const BoardSessionPtr& loaded) {
    sessionController_.replace(sessionAfterLoad(*session(), *loaded));
    clearTransientInputState();
    nativeInk_.forceRefresh();
    expireRestoredFadingInk();
}

void BoardShellPage::setExportTargetPath(const std::string& path) {
    if (!mounted()) {
        return;
    }
    files_.setExportTargetPath(path);
}

// Viewport size and pixel ratio are read at the time of the call.
void BoardShellPage::exportCurrentBoard() {
    if (!mounted()) {
        return;
    }
    files_.exportBoard(session(), viewportSize_, currentDevicePixelRatio());
}

}  // namespace corvane
