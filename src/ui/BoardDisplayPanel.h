#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QWidget>

#include "app/controllers/OverlayDisplayInfo.h"

class QVBoxLayout;

namespace corvane {

// One display in the display panel: "Display <n>" over the display's label, with a radio mark.
class DisplayOption final : public QAbstractButton {
  public:
    DisplayOption(const OverlayDisplayInfo& display, int index, bool selected, QWidget* parent);

    bool selected() const { return selected_; }
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString title_;
    QString subtitle_;
    bool selected_;
};

// The docked panel that lists the displays the overlay can cover, in the host's order, and
// moves the overlay to the one tapped. "No displays" until a list has been loaded.
class BoardDisplayPanel final : public QWidget {
  public:
    using Select = std::function<void(const OverlayDisplayInfo&)>;

    BoardDisplayPanel(Select select, QWidget* parent);

    // Rebuilds the rows only when the list or the selection changed.
    void setDisplays(const std::vector<OverlayDisplayInfo>& displays,
                     const std::optional<std::string>& selectedId);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Select select_;
    QVBoxLayout* rows_;
    std::vector<OverlayDisplayInfo> displays_;
    std::optional<std::string> selectedId_;
    bool built_ = false;
};

}  // namespace corvane
