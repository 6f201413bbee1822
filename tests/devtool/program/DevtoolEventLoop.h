#pragma once

#include <memory>

#include <QCoreApplication>
#include <QEventLoop>

#include "toolkit/async/Future.h"
#include "toolkit/async/QtExecutor.h"

namespace corvane::devtool {

// The production executor on a Qt event loop, for subcommands that drive asynchronous code the
// way the application does. A tool may wait; the application never does.
class DevtoolEventLoop {
  public:
    DevtoolEventLoop() = default;
    DevtoolEventLoop(const DevtoolEventLoop&) = delete;
    DevtoolEventLoop& operator=(const DevtoolEventLoop&) = delete;

    toolkit::Executor& executor() { return *executor_; }

    template <class T>
    toolkit::Outcome<T> wait(const toolkit::Future<T>& future) {
        if (!future.isReady()) {
            QEventLoop loop;
            future.whenComplete([&loop](const toolkit::Outcome<T>&) { loop.quit(); });
            loop.exec();
        }
        return *future.peek();
    }

  private:
    int argc_ = 1;
    char name_[16] = "corvane-devtool";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication application_{argc_, argv_};
    std::unique_ptr<toolkit::QtExecutor> executor_ = std::make_unique<toolkit::QtExecutor>();
};

}  // namespace corvane::devtool
