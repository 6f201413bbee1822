#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/QtExecutor.h"
#include "toolkit/engine/AppLoader.h"
#include "toolkit/engine/ExitRequester.h"
#include "toolkit/engine/TerminationSignals.h"
#include "toolkit/messaging/LocalLink.h"

class QWidget;

namespace toolkit {

// Runs the App library inside a view of the host window: owns the UI thread's executor, the link
// between host and App, and the exit request, and starts the App's entry point. Needs the one
// QApplication to exist. Create it before the host window, so that everything the window holds
// on the link (channels, event sinks) goes before the link does.
class Engine {
  public:
    explicit Engine(std::vector<std::string> arguments);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Calls the App's entry point with `hostView` as its parent view; an error message when the
    // App did not start.
    std::optional<std::string> start(const LoadedApp& app, QWidget& hostView);

    BinaryMessenger& hostMessenger() { return link_.host(); }
    Executor& executor() { return executor_; }
    ExitRequester& exitRequester() { return exitRequester_; }

    // Runs the event loop until an exit request is granted; the process's exit status, which is
    // the status that request carried.
    int run();

  private:
    std::vector<std::string> arguments_;
    QtExecutor executor_;
    LocalLink link_;
    ExitRequester exitRequester_;
    TerminationSignals signals_;
    AppContext context_;
};

}  // namespace toolkit
