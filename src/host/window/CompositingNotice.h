#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace corvane::host {

// Tells the presenter why the board shows black: its clear pixels are translucent only through
// a compositing manager, and without one nothing on the screen says so. Said once when the host
// starts without one, and again whenever one that ran goes away; a manager that comes back is
// taken in silently, so that losing it again is told again.
class CompositingNotice {
  public:
    static constexpr std::string_view kMissingAtStart =
        "no compositing manager is running, so the board cannot be translucent: it shows black "
        "where the desktop should show through. Starting one (xcompmgr or picom, for instance) "
        "fixes it.";
    static constexpr std::string_view kWentAway =
        "the compositing manager has gone away, so the board is no longer translucent: it shows "
        "black where the desktop should show through until one runs again.";

    // `say` writes one line for the presenter (standard error).
    explicit CompositingNotice(std::function<void(std::string_view)> say) : say_(std::move(say)) {}

    // Whether a compositing manager runs: first at start, then whenever it may have changed (a
    // repeated answer says nothing).
    void observe(bool running);

  private:
    std::function<void(std::string_view)> say_;
    std::optional<bool> running_;
};

}  // namespace corvane::host
