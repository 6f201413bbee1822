/*
 * Runs one board export at a time and turns its outcome, whether a result or an exception, into a
 * status text. The public class forwards to a shared `State`, where the export is a coroutine that
 * holds its own reference while it waits. `exporting` shuts out a second run, and `disposed` is
 * tested again after the wait because the page may have gone meanwhile.
 */
#include "app/controllers/BoardExportCoordinator.h"

#include <exception>
#include <utility>

#include "app/controllers/FileOperationStatus.h"
#include "toolkit/async/ErrorText.h"
#include "toolkit/async/Task.h"

namespace corvane {

using toolkit::Future;
using toolkit::Task;

// The coordinator's fields, kept alive by an export while it waits, so that an answer arriving
// after the page has gone finds `disposed` set and is dropped.
struct BoardExportCoordinator::State : std::enable_shared_from_this<State> {
    State(ExportBoard step, std::function<void()> changed, std::string path)
        : exportStep(std::move(step)), onChanged(std::move(changed)), targetPath(std::move(path)) {}

    ExportBoard exportStep;
    std::function<void()> onChanged;
    std::string targetPath;
    std::optional<std::string> status;
    bool exporting = false;
    bool disposed = false;

    void notify() const {
        if (!disposed && onChanged) {
            onChanged();
        }
    }

    Task<std::optional<std::string>> exportBoard(BoardSessionPtr session, double width,
                                                 double height, double pixelRatio) {
        // Held in the coroutine frame, so the fields stay valid after the wait even if the
        // coordinator has been destroyed.
        auto self = shared_from_this();
        if (disposed || exporting) {
            co_return std::nullopt;
        }
        // Set before the wait, so a call made while the exporter works sees it and gets no text.
        // The old status goes at the same time, so the page never shows it beside a running
        // export.
        exporting = true;
        status.reset();
        notify();

        // The path is read before the wait: a `setTargetPath` during the export changes the page's
        // path, while this run still reports the one in its config.
        BoardExportConfig config(targetPath, BoardExportFormat::png, width, height, pixelRatio,
                                 BoardExportOverlayPolicy::annotationWithBoardBackground);
        std::string text;
        try {
            const BoardExportResult result = co_await exportStep(session, config);
            if (result.succeeded()) {
                text = "Exported " + result.path().value_or(config.targetPath());
            } else {
                text = FileOperationStatus::failed("Export failed: ", result.failure()->message());
            }
        } catch (...) {
            // An export that raised ends like a failed one, so the next export is not shut out.
            text = FileOperationStatus::failed("Export failed: ",
                                               toolkit::errorText(std::current_exception()));
        }
        // `exporting` stays true on this way out, which changes nothing, since a disposed state
        // already refuses every export.
        if (disposed) {
            co_return std::nullopt;
        }
        // Both fields are settled before `notify`, so a handler that reads them sees the finished
        // export and may start the next one.
        exporting = false;
        status = text;
        notify();
        co_return text;
    }
};

BoardExportCoordinator::BoardExportCoordinator(ExportBoard exportBoard,
                                               std::function<void()> onChanged,
                                               std::string targetPath)
    : state_(std::make_shared<State>(std::move(exportBoard), std::move(onChanged),
                                     std::move(targetPath))) {}

BoardExportCoordinator::~BoardExportCoordinator() {
    dispose();
}

Future<std::optional<std::string>> BoardExportCoordinator::exportBoard(BoardSessionPtr session,
                                                                       double width, double height,
                                                                       double pixelRatio) {
    return state_->exportBoard(std::move(session), width, height, pixelRatio);
}

void BoardExportCoordinator::setTargetPath(std::string path) {
    State& state = *state_;
    if (state.disposed) {
        return;
    }
    // The status goes with the old path, because its text may name that path. The page is told
    // even when the new path equals the old.
    state.targetPath = std::move(path);
    state.status.reset();
    state.notify();
}

const std::string& BoardExportCoordinator::targetPath() const {
    return state_->targetPath;
}

const std::optional<std::string>& BoardExportCoordinator::status() const {
    return state_->status;
}

bool BoardExportCoordinator::exporting() const {
    return state_->exporting;
}

void BoardExportCoordinator::dispose() {
    // Only marks the state: a running export is not cancelled, its answer is dropped when it
    // arrives. The getters keep working.
    state_->disposed = true;
}

}  // namespace corvane
