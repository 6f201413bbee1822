#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>

#include "toolkit/async/Future.h"

class QLineEdit;
class QWindow;

namespace corvane {

// Keeps one text field of the settings panel read-only until the host has given the overlay
// window keyboard focus (the overlay never takes it by itself). Focusing or clicking the field
// asks the host, once per request in flight; a grant makes the field editable, a refusal takes
// its focus away and says so. Losing focus makes it read-only again, so the next focus asks
// again. Owned by the field.
//
// The overlay hands the keyboard back to the presenter's application once its text entry loses
// the focus, so a focused field gives the focus up when its text is submitted (Enter) and when
// the presenter presses anywhere in the window but on a text entry: the board, the toolbar, the
// panel's other controls. Otherwise the keys typed next, the hold key too, would go on into it.
class SettingsTextInputFocus final : public QObject {
  public:
    using FocusRequest = std::function<toolkit::Future<bool>()>;
    using ShowMessage = std::function<void(const std::string&)>;

    static constexpr const char* kUnavailableMessage = "Text input focus is unavailable.";

    SettingsTextInputFocus(QLineEdit& field, toolkit::Executor& executor, FocusRequest request,
                           ShowMessage showMessage);

    bool inputApproved() const { return approved_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void focusChanged(bool hasFocus);
    void requestFocus();
    void setApproved(bool approved);
    // While the field has the focus, presses in its window are watched.
    void watchPresses(bool watch);
    void pressedInWindow(const QEvent& event);

    QLineEdit& field_;
    toolkit::Executor& executor_;
    FocusRequest request_;
    ShowMessage showMessage_;
    bool approved_ = false;
    std::optional<std::uint64_t> pending_;
    std::uint64_t nextToken_ = 0;
    QPointer<QWindow> pressWindow_;
};

}  // namespace corvane
