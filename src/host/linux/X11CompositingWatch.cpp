#include "host/linux/X11CompositingWatch.h"

#include <QCoreApplication>
#include <string>
#include <utility>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <xcb/xcb.h>

namespace corvane::host {

X11CompositingWatch::X11CompositingWatch(std::function<void(bool running)> changed)
    : changed_(std::move(changed)), display_(x11::display()) {
    if (display_ == nullptr) {
        return;
    }
    int eventBase = 0;
    int errorBase = 0;
    if (XFixesQueryExtension(display_, &eventBase, &errorBase)) {
        selectionNotifyType_ = eventBase + XFixesSelectionNotify;
        // The toolkit asks the same of the same selection on this connection; the masks agree.
        const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display_));
        XFixesSelectSelectionInput(
            display_, DefaultRootWindow(display_), x11::atom(display_, selection.c_str()),
            XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                XFixesSelectionClientCloseNotifyMask);
        XFlush(display_);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    changed_(x11::compositingManagerRunning(display_));
}

X11CompositingWatch::~X11CompositingWatch() {
    if (selectionNotifyType_ >= 0) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool X11CompositingWatch::nativeEventFilter(const QByteArray& eventType, void* message,
                                            qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // A notice of another selection (the toolkit watches the clipboard's too) costs one question
    // and tells what was told before.
    if ((event->response_type & 0x7F) == selectionNotifyType_) {
        changed_(x11::compositingManagerRunning(display_));
    }
    return false;  // the toolkit sees every event as well
}

}  // namespace corvane::host
