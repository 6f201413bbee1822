/*
 * Connects the bootstrap's save, load and export steps to two coordinators and passes their
 * results on to the page. Each request returns a future with an optional status text, which
 * `showReturnedStatus` shows when it arrives. The callbacks carry their own copy of the page's
 * `alive` test, so answers that come during teardown do not reach the page.
 */
#include "ui/BoardFiles.h"

#include <stdexcept>
#include <utility>

namespace corvane {

namespace {

BoardExportCoordinator::ExportBoard exportStep(std::shared_ptr<const AppBootstrap> bootstrap,
                                               toolkit::Executor& executor) {
    return [bootstrap = std::move(bootstrap), &executor](BoardSessionPtr session,
                                                         BoardExportConfig config) {
        // Calling an empty `std::function` would throw; the failed future lets the coordinator
        // receive this case as an answer like any other.
        if (!bootstrap->exportBoard) {
            return toolkit::Future<BoardExportResult>::failed(
                std::make_exception_ptr(std::runtime_error("export is unavailable")), executor);
        }
        return bootstrap->exportBoard(std::move(session), std::move(config));
    };
}

// `page`'s change notice, dropped once the page is being torn down.
std::function<void()> changedWhileAlive(const BoardFiles::Page& page) {
    // Copies the two functions instead of referring to `page`, so the notice does not depend on
    // where that object lives.
    return [alive = page.alive, changed = page.changed] {
        if (alive()) {
            changed();
        }
    };
}

}  // namespace

// `page` is moved from first, so the later initializers read `page_`. This relies on `page_` being
// declared before the two coordinators, as members are initialized in the order of their
// declaration.
BoardFiles::BoardFiles(const std::shared_ptr<const AppBootstrap>& bootstrap,
                       toolkit::Executor& executor, Page page)
    : page_(std::move(page)),
      sessions_(SessionFileCoordinator::Steps{
          .saveSession = bootstrap->saveSession,
          .loadSession = bootstrap->loadSession,
          .recentSessions = bootstrap->recentSessions,
          .onChanged = changedWhileAlive(page_),
          .applyLoadedSession =
              [alive = page_.alive, apply = page_.applyLoaded](const BoardSessionPtr& loaded) {
                  // A null session is ignored, which leaves the current board in place.
                  if (alive() && loaded) {
                      apply(loaded);
                  }
              },
      }),
      exporter_(exportStep(bootstrap, executor), changedWhileAlive(page_),
                bootstrap->defaultBoardExportPath) {}

void BoardFiles::save(const BoardSessionPtr& session, const std::string& title) {
    showReturnedStatus(sessions_.save(session, title));
}

void BoardFiles::load(const std::string& path) {
    showReturnedStatus(sessions_.load(path));
}

void BoardFiles::exportBoard(const BoardSessionPtr& session, QSizeF viewport, double pixelRatio) {
    if (exporter_.exporting()) {
        return;
    }
    showReturnedStatus(
        exporter_.exportBoard(session, viewport.width(), viewport.height(), pixelRatio));
}

void BoardFiles::dispose() {
    sessions_.dispose();
    exporter_.dispose();
}

void BoardFiles::showReturnedStatus(
    const toolkit::Future<std::optional<std::string>>& status) const {
    // Captures no `this`, so the answer may arrive after this object is gone. A failed future
    // shows nothing.
    status.whenComplete([alive = page_.alive, show = page_.showMessage](
                            const toolkit::Outcome<std::optional<std::string>>& answer) {
        // No text: the coordinator dropped the request (busy or disposed).
        if (alive() && answer.hasValue() && answer.value()) {
            show(*answer.value());
        }
    });
}

}  // namespace corvane
