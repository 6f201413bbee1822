/*
 * Runs session saves, loads and recent-list refreshes as coroutines over the steps it was given,
 * all on one shared `State` to which the public class forwards. An accepted save or load raises
 * its busy flag, clears the status and notifies, then awaits its step. Afterwards it checks
 * `disposed` before touching anything, lowers the flag, sets the status and notifies again. A save
 * goes on to refresh the recent list, while a load hands its board to `applyLoadedSession`. Errors
 * raised by the three awaited steps become a status text or a false answer.
 */
#include "app/controllers/SessionFileCoordinator.h"

#include <exception>
#include <utility>

#include "app/controllers/FileOperationStatus.h"
#include "toolkit/async/ErrorText.h"
#include "toolkit/async/Task.h"
#include "toolkit/text/WhiteSpace.h"

namespace corvane {

using toolkit::Future;
using toolkit::Task;

// The coordinator's fields, kept alive by each request while it waits, so that an answer
// arriving after the page has gone finds `disposed` set and is dropped.
struct SessionFileCoordinator::State : std::enable_shared_from_this<State> {
    explicit State(Steps s) : steps(std::move(s)) {}

    Steps steps;
    bool disposed = false;
    // Lowered once the store has answered but before the recent list is refreshed, so a new save
    // may start during that refresh.
    bool saving = false;
    bool loading = false;
    std::string title{kDefaultTitle};
    // Shared by saves and loads: when both run, the later one to finish leaves its text here.
    std::optional<std::string> status;
    RecentSessionIndex recent;

    void notify() const {
        if (!disposed && steps.onChanged) {
            steps.onChanged();
        }
    }

    // False when the list could not be listed (raised or reported); the shown list stays.
    Task<bool> refreshRecent() {
        // Held in the coroutine's frame, so `this` stays valid after each wait even if the
        // coordinator has been destroyed.
        auto self = shared_from_this();
        if (disposed) {
            co_return true;
        }
        std::optional<RecentSessionsResult> result;
        try {
            result.emplace(co_await steps.recentSessions());
        } catch (...) {
            co_return false;
        }
        // Disposal is not a listing failure, so the answer is true.
        if (disposed) {
            co_return true;
        }
        if (!result->succeeded()) {
            co_return false;
        }
        recent = result->index();
        notify();
        co_return true;
    }

    Task<std::optional<std::string>> save(BoardSessionPtr session, std::string givenTitle) {
        auto self = shared_from_this();
        if (disposed || saving) {
            co_return std::nullopt;
        }
        const std::string_view trimmed = toolkit::trimWhiteSpace(givenTitle);
        // Set before the store answers, and kept even if the save then fails.
        title = trimmed.empty() ? std::string(kDefaultTitle) : std::string(trimmed);
        saving = true;
        status.reset();
        notify();

        std::string text;
        bool saved = false;
        try {
            const BoardSessionSaveResult result = co_await steps.saveSession(session, title);
            if (result.status() == BoardSessionSaveStatus::saved) {
                saved = true;
                text = "Saved " + result.file();
                // The session file itself was written, so this still counts as saved; the text
                // tells both facts.
                if (result.indexFailure()) {
                    text += "; recent session history could not be saved";
                }
            } else {
                text = FileOperationStatus::failed(
                    "Save failed: ", result.failure() ? result.failure()->message() : "");
            }
        } catch (...) {
            // A save that raised ends like a failed one, so the next save is not shut out.
            text = FileOperationStatus::failed("Save failed: ",
                                               toolkit::errorText(std::current_exception()));
        }
        // The flag may stay up here, since a disposed state refuses further requests anyway.
        if (disposed) {
            co_return std::nullopt;
        }
        saving = false;
        status = text;
        notify();

        // Runs after a failed save as well, and sends its own notice when the list arrives.
        const bool refreshed = co_await refreshRecent();
        if (disposed) {
            co_return std::nullopt;
        }
        // Only a good save gets this addition, giving "Saved a.json; recent sessions could not be
        // refreshed". After a failed save its own message stands alone.
        if (!refreshed && saved) {
            text += "; recent sessions could not be refreshed";
            status = text;
            notify();
        }
        co_return text;
    }

    Task<std::optional<std::string>> load(std::string givenPath) {
        auto self = shared_from_this();
        if (disposed) {
            co_return std::nullopt;
        }
        const std::string path(toolkit::trimWhiteSpace(givenPath));
        if (path.empty()) {
            status = "Load failed: session path is required";
            notify();
            co_return status;
        }
        if (loading) {
            co_return std::nullopt;
        }
        loading = true;
        status.reset();
        notify();

        std::string text;
        // Stays null on failure, which is what keeps the board from being replaced below.
        BoardSessionPtr loaded;
        try {
            const BoardSessionLoadResult result = co_await steps.loadSession(path);
            if (result.status() == BoardSessionLoadStatus::failure) {
                text = FileOperationStatus::failed(
                    "Load failed: ", result.failure() ? result.failure()->message() : "");
            } else {
                text = "Loaded " + path;
                loaded = result.session();
            }
        } catch (...) {
            text = FileOperationStatus::failed("Load failed: ",
                                               toolkit::errorText(std::current_exception()));
        }
        if (disposed) {
            co_return std::nullopt;
        }
        // The flag and the status are settled before the board is applied, so `applyLoadedSession`
        // sees a finished load if it reads them. The notice comes last, so the page rebuilds with
        // the new board in place.
        loading = false;
        status = text;
        if (loaded && steps.applyLoadedSession) {
            steps.applyLoadedSession(loaded);
        }
        notify();
        co_return text;
    }
};

SessionFileCoordinator::SessionFileCoordinator(Steps steps)
    : state_(std::make_shared<State>(std::move(steps))) {}

SessionFileCoordinator::~SessionFileCoordinator() {
    dispose();
}

Future<std::optional<std::string>> SessionFileCoordinator::save(BoardSessionPtr session,
                                                                std::string_view title) {
    // The title is copied because the coroutine may outlive the caller's view.
    return state_->save(std::move(session), std::string(title));
}

Future<std::optional<std::string>> SessionFileCoordinator::load(std::string_view path) {
    return state_->load(std::string(path));
}

Future<void> SessionFileCoordinator::refreshRecent() {
    // The bool is dropped, so this caller does not learn whether the listing failed.
    return state_->refreshRecent().future().then([](bool) {});
}

const std::string& SessionFileCoordinator::title() const {
    return state_->title;
}

const std::optional<std::string>& SessionFileCoordinator::status() const {
    return state_->status;
}

const RecentSessionIndex& SessionFileCoordinator::recent() const {
    return state_->recent;
}

bool SessionFileCoordinator::saving() const {
    return state_->saving;
}

bool SessionFileCoordinator::loading() const {
    return state_->loading;
}

void SessionFileCoordinator::dispose() {
    // May be called more than once; the destructor calls it again after an explicit dispose.
    state_->disposed = true;
}

}  // namespace corvane
