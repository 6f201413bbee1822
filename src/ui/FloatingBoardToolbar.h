#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include "board/BoardSession.h"
#include "tools/BrushPresetCatalog.h"
#include "tools/ToolKind.h"
#include "tools/ToolStyle.h"
#include "ui/FrameScheduler.h"

class QMenu;
class QScrollArea;

namespace corvane {

class ToolbarColorSwatch;
class ToolbarDragHandle;
class ToolbarIconButton;
class ToolbarMenuIcon;
class ToolbarThicknessSlider;

// What the page hands the toolbar on every rebuild; the toolbar keeps nothing of it but what it
// shows.
struct FloatingBoardToolbarInputs {
    BoardSessionPtr session;
    std::shared_ptr<const ToolStyle> toolStyle;
    bool settingsPanelOpen = false;
    bool displayPanelOpen = false;
    BrushPresetCatalog brushPresets = BrushPresetCatalog::builtIn();
    // A pointer-mode toggle is waiting for the host.
    bool pointerModePending = false;
};

// The page operations the toolbar's controls call, one per control. Positions are in the overlay
// window's logical pixels.
struct FloatingBoardToolbarOperations {
    std::function<void(ToolKind)> selectTool;
    std::function<void()> resetNumberedMarkerSequence;
    std::function<void(const std::string&)> selectBrushPreset;
    std::function<void(std::int64_t)> selectColor;
    std::function<void(double)> selectThickness;
    std::function<void(BoardBackgroundMode)> selectBackground;
    std::function<void()> togglePointerMode;
    std::function<void()> undo;
    std::function<void()> redo;
    std::function<void()> clearBoard;
    std::function<void()> requestExit;
    std::function<void()> toggleMenuVisibility;
    std::function<void()> toggleDisplayPanel;
    std::function<void()> toggleSettingsPanel;
    std::function<void()> activatePopupMenuCapture;
    std::function<void()> deactivatePopupMenuCapture;
    std::function<void(QRectF)> setPopupMenuRegion;
    std::function<void(QPointF)> startDrag;
    std::function<void(QPointF)> dragTo;
    std::function<void()> endDrag;
};

// The presenter's control surface: a dark rounded panel with a drag handle and two rows of
// 36-pixel controls (tools, brush preset menu, pointer mode, undo and redo; colours, panels,
// clear, thickness, backgrounds, the hold indicator, hiding the menu and exit). Each press calls
// exactly one page operation; the toolbar holds no state of its own beyond the hover of each
// button and whether its brush preset menu is open.
class FloatingBoardToolbar final : public QWidget {
  public:
    static constexpr const char* kObjectName = "board-toolbar";
    static constexpr const char* kBrushMenuName = "board-brush-preset-menu";
    static constexpr int kRowWidth = 698;
    static constexpr int kRowHeight = 36;
    static constexpr int kRowGap = 8;
    static constexpr int kItemGap = 4;
    static constexpr int kPaddingX = 4;
    static constexpr int kPaddingY = 12;
    static constexpr int kMinHeight = 60;

    FloatingBoardToolbar(FloatingBoardToolbarOperations operations, FrameScheduler& frames,
                         QWidget* parent = nullptr);
    ~FloatingBoardToolbar() override;

    void setInputs(const FloatingBoardToolbarInputs& inputs);
    // Limits the toolbar to `maxWidth`: the rows scroll sideways in what is left.
    void setMaximumToolbarWidth(double maxWidth);

    // The brush preset menu while it shows, else null.
    QMenu* openBrushPresetMenu() const;
    // Closes the brush preset menu if it is open, as a dismissal.
    void closeBrushPresetMenu();

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    class ScrollArea;

    QWidget* buildPrimaryRow();
    QWidget* buildSecondaryRow();
    ToolbarIconButton* addToolButton(QWidget* row, ToolKind tool, const QString& key,
                                     const QString& label);
    ToolbarIconButton* addIconButton(QWidget* row, const QString& key, const QString& label,
                                     std::optional<std::string> imageName);
    void openBrushMenu();
    void onBrushMenuHidden();
    void onBrushPresetChosen(const std::string& id);
    void updateBrushMenuButton(const BrushPresetCatalog& catalog);

    FloatingBoardToolbarOperations operations_;
    FrameScheduler& frames_;
    ToolbarDragHandle* handle_;
    ScrollArea* scrollArea_;
    std::map<ToolKind, ToolbarIconButton*> toolButtons_;
    std::map<std::int64_t, ToolbarColorSwatch*> swatches_;
    std::map<BoardBackgroundMode, ToolbarIconButton*> backgroundButtons_;
    QWidget* brushMenuButton_ = nullptr;
    ToolbarIconButton* pointerButton_ = nullptr;
    ToolbarIconButton* undoButton_ = nullptr;
    ToolbarIconButton* redoButton_ = nullptr;
    ToolbarIconButton* settingsButton_ = nullptr;
    ToolbarIconButton* displayButton_ = nullptr;
    ToolbarThicknessSlider* thickness_ = nullptr;
    ToolbarMenuIcon* holdIndicator_ = nullptr;
    QWidget* holdSlot_ = nullptr;
    BrushPresetCatalog brushPresets_ = BrushPresetCatalog::builtIn();
    QPointer<QMenu> brushMenu_;
    bool brushChoiceMade_ = false;
};

}  // namespace corvane
