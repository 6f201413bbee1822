#include "toolkit/engine/Engine.h"

#include <QApplication>
#include <QWidget>
#include <utility>

namespace toolkit {

Engine::Engine(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)),
      link_(executor_),
      exitRequester_(executor_, [](int status) { QApplication::exit(status); }),
      signals_([this](int) { exitRequester_.requestExit(); }) {}

// Jobs still queued at exit (a host reply on its way, say) may hold App objects that talk to the
// link as they go: they go while the link is still there.
Engine::~Engine() {
    executor_.discardPending();
}

std::optional<std::string> Engine::start(const LoadedApp& app, QWidget& hostView) {
    context_.arguments = arguments_;
    context_.messenger = &link_.app();
    context_.parentView = &hostView;
    context_.executor = &executor_;
    context_.exitRequester = &exitRequester_;
    const int status = app.entry(&context_);
    if (status != 0) {
        return "the App library failed to start (status " + std::to_string(status) +
               "): " + app.path.string();
    }
    return std::nullopt;
}

int Engine::run() {
    return QApplication::exec();
}

}  // namespace toolkit
