#pragma once

#include <vector>

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

namespace corvane::surface_testing {

// Keeps the region of every paint event the watched widget gets.
class PaintLog final : public QObject {
  public:
    std::vector<QRegion> regions;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace corvane::surface_testing
