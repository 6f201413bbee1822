#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QSizeF>

#include "app/controllers/BoardExportCoordinator.h"
#include "app/controllers/SessionFileCoordinator.h"
#include "app/runtime/AppBootstrap.h"
#include "board/BoardSession.h"
#include "toolkit/async/Executor.h"
#include "toolkit/async/Future.h"

namespace corvane {

// The board's files: saving it as a session file, loading one back, the recent sessions, and
// exporting it as a PNG image. Each finished request shows its status text once as a transient
// message; a request dropped because one of its kind still runs shows nothing.
class BoardFiles {
  public:
    // What it tells the board page.
    struct Page {
        // What the page shows of the files changed.
        std::function<void()> changed;
        // A loaded board replaces the current one.
        std::function<void(const BoardSessionPtr&)> applyLoaded;
        std::function<void(const std::string&)> showMessage;
        // False once the page is being torn down; late answers change nothing then.
        std::function<bool()> alive;
    };

    // `executor` must outlive it.
    BoardFiles(const std::shared_ptr<const AppBootstrap>& bootstrap, toolkit::Executor& executor,
               Page page);

    const SessionFileCoordinator& sessions() const { return sessions_; }
    const BoardExportCoordinator& exporter() const { return exporter_; }

    void save(const BoardSessionPtr& session, const std::string& title);
    void load(const std::string& path);
    void refreshRecent() { sessions_.refreshRecent(); }
    void setExportTargetPath(const std::string& path) { exporter_.setTargetPath(path); }
    // `viewport` is in logical pixels; nothing happens while an export runs.
    void exportBoard(const BoardSessionPtr& session, QSizeF viewport, double pixelRatio);
    // Answers still in flight change nothing from here on.
    void dispose();

  private:
    void showReturnedStatus(const toolkit::Future<std::optional<std::string>>& status) const;

    Page page_;
    SessionFileCoordinator sessions_;
    BoardExportCoordinator exporter_;
};

}  // namespace corvane
