#pragma once

#include <QWidget>

namespace corvane {

// The overlay panel: a frameless, translucent, always-on-top window over one display that hosts
// the App's view. It starts hidden; the App asks the host to show it.
class MainVellumWindow : public QWidget {
  public:
    MainVellumWindow();

    // The view the App builds its root view in.
    QWidget& contentView() { return *contentView_; }

  private:
    QWidget* contentView_;
};

}  // namespace corvane
