#pragma once

#include <chrono>
#include <string>

#include <QWidget>

#include "toolkit/async/Executor.h"
#include "toolkit/async/Timer.h"

class QLabel;

namespace corvane {

// One short message at the bottom centre of the page that goes away by itself. A new message
// replaces the one shown and starts its own time. It only shows: clicks pass through it.
class TransientMessageBar final : public QWidget {
  public:
    static constexpr const char* kObjectName = "transient-message";
    static constexpr auto kDefaultDuration = std::chrono::seconds(4);
    static constexpr int kBottomMargin = 24;
    static constexpr int kMaxWidth = 560;

    TransientMessageBar(toolkit::Executor& executor, QWidget* parent);

    void showMessage(const std::string& text,
                     std::chrono::milliseconds duration = kDefaultDuration);
    // The message shown, empty while none is.
    QString text() const;
    // Places the bar for a page of `viewport` logical pixels.
    void placeIn(QSize viewport);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* label_;
    toolkit::OneShotTimer hideTimer_;
};

}  // namespace corvane
