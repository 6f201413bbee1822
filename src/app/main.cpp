#include <QVBoxLayout>
#include <QWidget>

#include "toolkit/engine/AppEntry.h"

// The App's entry point, called once by the host's engine on the UI thread.
extern "C" __attribute__((visibility("default"))) int corvane_app_main(
    const toolkit::AppContext* context) {
    if (context == nullptr || context->version != toolkit::AppContext::currentVersion ||
        context->parentView == nullptr) {
        return 1;
    }
    auto* root = new QWidget(context->parentView);
    root->setObjectName(QStringLiteral("corvaneRootView"));
    auto* layout = new QVBoxLayout(context->parentView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    return 0;
}
