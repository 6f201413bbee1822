#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "platform/HotkeyService.h"
#include "settings/HotkeyBindingParser.h"
#include "settings/HotkeyConflictDetector.h"
#include "settings/HotkeySettings.h"
#include "toolkit/async/Executor.h"
#include "ui/SettingsTextInputFocus.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class SettingsPanelBoard;

// The docked settings panel: the current drawing state with its save as drawing defaults, the
// newest text annotation, the effect and recording switches, session save and load, PNG export
// and the editor of the seventeen global shortcuts, in one scrolling column. It owns no settings:
// every control calls an operation of the board page, and every status line it shows is the
// page's.
// Each opening is a new panel, so its state (the title being typed, the expanded lists) starts
// afresh. Every text field is read-only until the host grants keyboard focus.
class BoardSettingsPanel final : public QWidget {
  public:
    static constexpr int kShortcutListMaxHeight = 360;

    BoardSettingsPanel(SettingsPanelBoard& board, toolkit::Executor& executor, QWidget* parent);

    // Brings every control up to the page's state; what the user is typing stays.
    void refresh(int maxHeight);

    QSize sizeHint() const override;

    // The shortcut list's height for a panel at most `maxHeight` tall.
    static int shortcutListHeight(int maxHeight);
    // "duplicate shortcut: pen, highlighter use Ctrl+1" and the like.
    static std::string shortcutConflictText(const HotkeyConflict& conflict,
                                            HotkeyPlatform platform);
    // "The shortcut for pen (Super+L) could not be registered." for the actions the host did not
    // take, in the editor's order, with the bindings that were asked for when they are known;
    // empty when it took them all.
    static std::string refusedShortcutsText(const std::vector<HotkeyAction>& refused,
                                            const std::optional<HotkeySettings>& attempted,
                                            HotkeyPlatform platform);
    // "shortcut is empty" and the like.
    static std::string shortcutParseErrorText(HotkeyParseError error);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct ShortcutField {
        std::string actionId;
        QLineEdit* field = nullptr;
        QLabel* helper = nullptr;
        QLabel* error = nullptr;
    };

    QWidget* addScrollingColumn();
    void addDrawingDefaults(QWidget* content);
    void addAnnotationEditor(QWidget* content);
    void addSwitches();
    void addSessionSection(QWidget* content);
    void addExportSection(QWidget* content);
    void addShortcutEditor(QWidget* content);
    QLineEdit* addTextField(QVBoxLayout* layout, const QString& label, const QString& name,
                            const QString& focusName);
    QCheckBox* addSwitch(QVBoxLayout* layout, const QString& label, const QString& name,
                         std::function<void(bool)> changed);
    void refreshAnnotation();
    void refreshRecentSessions();
    void refreshShortcuts();
    void keepShortcutEditorInView(int budget);

    SettingsPanelBoard& board_;
    toolkit::Executor& executor_;

    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPushButton* defaultsSave_ = nullptr;
    QLabel* defaultsStatus_ = nullptr;
    std::map<std::string, QLabel*> rows_;
    QWidget* annotationBox_ = nullptr;
    QLineEdit* annotationField_ = nullptr;
    std::string annotationId_;
    QCheckBox* halo_ = nullptr;
    QCheckBox* spotlight_ = nullptr;
    QCheckBox* clickHighlight_ = nullptr;
    QCheckBox* systemAudio_ = nullptr;
    QCheckBox* microphone_ = nullptr;
    QLineEdit* title_ = nullptr;
    std::string lastTitle_;
    QPushButton* sessionSave_ = nullptr;
    QLabel* sessionStatus_ = nullptr;
    QToolButton* sessionList_ = nullptr;
    QWidget* recentBox_ = nullptr;
    QVBoxLayout* recentRows_ = nullptr;
    std::vector<std::string> shownRecent_;
    QLineEdit* exportPath_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QLabel* exportStatus_ = nullptr;
    QToolButton* shortcutToggle_ = nullptr;
    QWidget* shortcutBox_ = nullptr;
    QScrollArea* shortcutScroll_ = nullptr;
    std::vector<ShortcutField> shortcutFields_;
    std::int64_t shortcutRevision_ = 0;
    QPushButton* shortcutSave_ = nullptr;
    QLabel* shortcutStatus_ = nullptr;
    QVBoxLayout* conflictRows_ = nullptr;
    std::vector<HotkeyConflict> shownConflicts_;
};

}  // namespace corvane
