#include "ui/SettingsTextInputFocus.h"

#include <utility>

#include <QAbstractSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointerEvent>
#include <QTextEdit>
#include <QWindow>

namespace corvane {

namespace {

bool isWithinTextEntry(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(widget) != nullptr ||
            qobject_cast<const QTextEdit*>(widget) != nullptr ||
            qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
            qobject_cast<const QAbstractSpinBox*>(widget) != nullptr) {
            return true;
        }
    }
    return false;
}

}  // namespace

SettingsTextInputFocus::SettingsTextInputFocus(QLineEdit& field, toolkit::Executor& executor,
                                               FocusRequest request, ShowMessage showMessage)
    : QObject(&field),
      field_(field),
      executor_(executor),
      request_(std::move(request)),
      showMessage_(std::move(showMessage)) {
    field_.setReadOnly(true);
    field_.installEventFilter(this);
    connect(&field_, &QLineEdit::returnPressed, this, [this] { field_.clearFocus(); });
}

bool SettingsTextInputFocus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pressWindow_) {
        pressedInWindow(*event);
    } else if (watched == &field_) {
        switch (event->type()) {
            case QEvent::FocusIn:
                watchPresses(true);
                focusChanged(true);
                break;
            case QEvent::FocusOut:
                watchPresses(false);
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

void SettingsTextInputFocus::watchPresses(bool watch) {
    if (pressWindow_) {
        pressWindow_->removeEventFilter(this);
        pressWindow_.clear();
    }
    // The window sees every press before the widget under it does, also on widgets that take no
    // focus and so would leave it with the field.
    QWindow* window = watch ? field_.window()->windowHandle() : nullptr;
    if (window != nullptr) {
        window->installEventFilter(this);
        pressWindow_ = window;
    }
}

void SettingsTextInputFocus::pressedInWindow(const QEvent& event) {
    const QEvent::Type type = event.type();
    if (type != QEvent::MouseButtonPress && type != QEvent::TabletPress &&
        type != QEvent::TouchBegin) {
        return;
    }
    const auto& press = static_cast<const QPointerEvent&>(event);
    if (press.points().isEmpty() || !field_.hasFocus()) {
        return;
    }
    // A press on a text entry leaves the focus to the toolkit: it stays in this field or moves
    // to the other, which asks the host again.
    const QPoint at = press.points().first().position().toPoint();
    if (!isWithinTextEntry(field_.window()->childAt(at))) {
        field_.clearFocus();
    }
}

void SettingsTextInputFocus::setApproved(bool approved) {
    approved_ = approved;
    field_.setReadOnly(!approved);
}

}  // namespace corvane
