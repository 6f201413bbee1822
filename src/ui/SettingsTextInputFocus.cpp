#include "ui/SettingsTextInputFocus.h"

#include <utility>

#include <QEvent>
#include <QLineEdit>
#include <QPointer>

namespace corvane {

SettingsTextInputFocus::SettingsTextInputFocus(QLineEdit& field, toolkit::Executor& executor,
                                               FocusRequest request, ShowMessage showMessage)
    : QObject(&field),
      field_(field),
      executor_(executor),
      request_(std::move(request)),
      showMessage_(std::move(showMessage)) {
    field_.setReadOnly(true);
    field_.installEventFilter(this);
}

bool SettingsTextInputFocus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &field_) {
        switch (event->type()) {
            case QEvent::FocusIn:
                focusChanged(true);
                break;
            case QEvent::FocusOut:
                focusChanged(false);
                break;
            case QEvent::MouseButtonPress:
                requestFocus();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SettingsTextInputFocus::focusChanged(bool hasFocus) {
    if (!hasFocus) {
        pending_.reset();
        setApproved(false);
        return;
    }
    if (!approved_) {
        requestFocus();
    }
}

void SettingsTextInputFocus::requestFocus() {
    if (pending_) {
        return;
    }
    const std::uint64_t token = ++nextToken_;
    pending_ = token;
    // Read-only while the host is asked again.
    setApproved(false);
    toolkit::Future<bool> answer = [&] {
        try {
            if (request_) {
                return request_();
            }
        } catch (...) {
            // A request that raises is a refusal, as below.
        }
        return toolkit::Future<bool>::ready(false, executor_);
    }();
    // Answers change nothing once the wrapper is gone.
    answer.whenComplete([self = QPointer<SettingsTextInputFocus>(this),
                         token](const toolkit::Outcome<bool>& outcome) {
        if (self.isNull()) {
            return;
        }
        SettingsTextInputFocus& focus = *self;
        // A loss of focus cancelled this request; a newer one may be pending.
        if (focus.pending_ != token || !focus.field_.hasFocus()) {
            return;
        }
        focus.pending_.reset();
        if (outcome.hasValue() && outcome.value()) {
            focus.setApproved(true);
            return;
        }
        focus.field_.clearFocus();
        if (focus.showMessage_) {
            focus.showMessage_(kUnavailableMessage);
        }
    });
}

void SettingsTextInputFocus::setApproved(bool approved) {
    approved_ = approved;
    field_.setReadOnly(!approved);
}

}  // namespace corvane
