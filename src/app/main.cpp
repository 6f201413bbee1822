#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <memory>

#include "app/CorvaneBoardApp.h"
#include "app/runtime/ApplicationEntry.h"
#include "toolkit/engine/AppEntry.h"

// The App's entry point, called once by the host's engine on the UI thread. Reads the
// environment once, starts the start-up as a task and returns at once; the root view appears
// when the bootstrap is complete.
extern "C" __attribute__((visibility("default"))) int corvane_app_main(
    const toolkit::AppContext* context) {
    if (context == nullptr || context->version != toolkit::AppContext::currentVersion ||
        context->parentView == nullptr || context->executor == nullptr ||
        context->messenger == nullptr || context->exitRequester == nullptr) {
        return 1;
    }
    try {
        auto startup = corvane::ApplicationStartup::create(corvane::AppStartupServices::system(
            context->arguments, corvane::ProcessEnvironment::capture(), *context->executor,
            *context->messenger, *context->exitRequester));
        QPointer<QWidget> parentView = context->parentView;
        corvane::runApplicationEntry(
            std::move(startup),
            [parentView](std::shared_ptr<const corvane::AppBootstrap> bootstrap) {
                if (!parentView) {
                    return;  // the host view went away while start-up ran
                }
                auto* layout = new QVBoxLayout(parentView);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->addWidget(new corvane::CorvaneBoardApp(std::move(bootstrap), parentView));
            },
            *context->exitRequester);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Corvane Board could not start: %s\n", error.what());
        return 1;
    }
    return 0;
}
