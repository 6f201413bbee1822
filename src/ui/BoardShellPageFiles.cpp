// Saving and loading the board as a session file, and exporting it as a PNG image.
#include <stdexcept>
#include <utility>

#include "app/controllers/SessionLoadRule.h"
#include "ui/BoardShellPage.h"

namespace corvane {

void BoardShellPage::createFileCoordinators() {
    const std::weak_ptr<BoardShellPage*> weak = life_;
    const auto rebuild = [weak] {
        if (const auto page = weak.lock()) {
            (*page)->requestRebuild();
        }
    };
    const std::shared_ptr<const AppBootstrap> bootstrap = bootstrap_;
    toolkit::Executor& executor = executor_;
    sessionFiles_ = std::make_unique<SessionFileCoordinator>(SessionFileCoordinator::Steps{
        .saveSession = bootstrap->saveSession,
        .loadSession = bootstrap->loadSession,
        .recentSessions = bootstrap->recentSessions,
        .onChanged = rebuild,
        .applyLoadedSession =
            [weak](const BoardSessionPtr& loaded) {
                if (const auto page = weak.lock()) {
                    (*page)->applyLoadedSession(loaded);
                }
            },
    });
    boardExport_ = std::make_unique<BoardExportCoordinator>(
        [bootstrap, &executor](BoardSessionPtr session, BoardExportConfig config) {
            if (!bootstrap->exportBoard) {
                return toolkit::Future<BoardExportResult>::failed(
                    std::make_exception_ptr(std::runtime_error("export is unavailable")), executor);
            }
            return bootstrap->exportBoard(std::move(session), std::move(config));
        },
        rebuild, bootstrap->defaultBoardExportPath);
}

void BoardShellPage::saveCurrentSession(const std::string& title) {
    if (!mounted()) {
        return;
    }
    showReturnedStatus(sessionFiles_->save(session(), title));
}

void BoardShellPage::loadSessionFromPath(const std::string& path) {
    if (!mounted()) {
        return;
    }
    showReturnedStatus(sessionFiles_->load(path));
}

void BoardShellPage::applyLoadedSession(const BoardSessionPtr& loaded) {
    if (!mounted() || !loaded) {
        return;
    }
    sessionController_.replace(sessionAfterLoad(*session(), *loaded));
    clearTransientInputState();
    nativeInk_.forceRefresh();
    expireRestoredFadingInk();
}

void BoardShellPage::setExportTargetPath(const std::string& path) {
    if (!mounted()) {
        return;
    }
    boardExport_->setTargetPath(path);
}

void BoardShellPage::exportCurrentBoard() {
    if (!mounted() || boardExport_->exporting()) {
        return;
    }
    showReturnedStatus(boardExport_->exportBoard(
        session(), viewportSize_.width(), viewportSize_.height(), currentDevicePixelRatio()));
}

void BoardShellPage::showReturnedStatus(const toolkit::Future<std::optional<std::string>>& status) {
    status.whenComplete([weak = std::weak_ptr<BoardShellPage*>(life_)](
                            const toolkit::Outcome<std::optional<std::string>>& answer) {
        const auto page = weak.lock();
        // No text: the coordinator dropped the request (busy or disposed).
        if (page && answer.hasValue() && answer.value()) {
            (*page)->showTransientMessage(*answer.value());
        }
    });
}

}  // namespace corvane
