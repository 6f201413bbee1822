#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "board/BoardSession.h"
#include "toolkit/async/Future.h"
#include "workflow/BoardSessionStoreResult.h"
#include "workflow/RecentSessionIndex.h"

namespace corvane {

// Saves the board to a session file, loads one back and keeps the recent-session list for the
// page. One save and one load may run side by side; a second request of the same kind while one
// runs is dropped, not queued. Each finished request leaves one status text ("Saved <path>",
// "Save failed: <message>", "Loaded <path>", "Load failed: <message>"), and every change of what
// the page shows is followed by `onChanged`. After `dispose` nothing changes and nothing is
// sent; answers still in flight are dropped. UI thread only.
class SessionFileCoordinator {
  public:
    using SaveSession =
        std::function<toolkit::Future<BoardSessionSaveResult>(BoardSessionPtr, std::string title)>;
    using LoadSession = std::function<toolkit::Future<BoardSessionLoadResult>(std::string path)>;
    using RecentSessions = std::function<toolkit::Future<RecentSessionsResult>()>;

    static constexpr std::string_view kDefaultTitle = "Untitled";

    struct Steps {
        SaveSession saveSession;
        LoadSession loadSession;
        RecentSessions recentSessions;
        // The page's rebuild.
        std::function<void()> onChanged;
        // Puts a loaded board in place of the current one and drops transient input.
        std::function<void(const BoardSessionPtr&)> applyLoadedSession;
    };

    explicit SessionFileCoordinator(Steps steps);
    // Disposes.
    ~SessionFileCoordinator();
    SessionFileCoordinator(const SessionFileCoordinator&) = delete;
    SessionFileCoordinator& operator=(const SessionFileCoordinator&) = delete;

    // The status text, or none when dropped (busy or disposed). A blank title saves as
    // "Untitled". The recent list is refreshed after every save.
    toolkit::Future<std::optional<std::string>> save(BoardSessionPtr session,
                                                     std::string_view title);
    // The status text, or none when dropped. A blank path fails at once without the store, even
    // while another load runs.
    toolkit::Future<std::optional<std::string>> load(std::string_view path);
    // Reloads the recent-session list; a list that cannot be read keeps the one shown.
    toolkit::Future<void> refreshRecent();

    const std::string& title() const;
    const std::optional<std::string>& status() const;
    const RecentSessionIndex& recent() const;
    bool saving() const;
    bool loading() const;

    void dispose();

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace corvane
