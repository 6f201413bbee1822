#pragma once

#include <QIcon>
#include <filesystem>
#include <optional>

#include "host/startup/BoardInstanceLock.h"
#include "toolkit/async/Executor.h"
#include "toolkit/async/Lifeline.h"

namespace corvane::host {

// The host application's own part of start-up: the one-host-per-user lock, held until the
// process ends, and the application icon.
class AppDelegate {
  public:
    AppDelegate();
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Takes the lock at `lockPath`. Nothing when this process holds it; otherwise the status this
    // process must end with: 0 when another host holds it (that host is brought to the front,
    // waiting a few seconds at most for it to have a window), 1 when the lock could not be tried
    // (the reason goes to standard error).
    std::optional<int> takeInstanceLock(const std::filesystem::path& lockPath);

    // Applies the application icon now, on the next turn of the loop and half a second later, so
    // that an icon set meanwhile by anything else is replaced.
    void applicationDidFinishLaunching(toolkit::Executor& executor);

    // The icon of the application, drawn at the sizes window managers commonly show (16 to 128
    // pixels).
    static QIcon applicationIcon();

  private:
    std::optional<BoardInstanceLock> instanceLock_;
    toolkit::Lifeline<AppDelegate> life_{this};
};

}  // namespace corvane::host
