#pragma once

#include <memory>
#include <string>

#include "app/controllers/BoardEffectsController.h"
#include "app/controllers/BoardExportCoordinator.h"
#include "app/controllers/SessionFileCoordinator.h"
#include "board/BoardSession.h"
#include "toolkit/async/Future.h"
#include "tools/BrushPresetCatalog.h"
#include "tools/ToolStyle.h"
#include "ui/BoardSettingsActions.h"
#include "ui/FrameScheduler.h"

namespace corvane {

// What the settings panel reads of the board page and asks of it.
class SettingsPanelBoard {
  public:
    // The board and how it draws now.
    virtual const BoardSessionPtr& session() const = 0;
    virtual const std::shared_ptr<const ToolStyle>& toolStyle() const = 0;
    virtual const BrushPresetCatalog& brushPresets() const = 0;
    virtual const BoardEffectsController& effects() const = 0;
    // The newest text annotation on the board, none without one.
    virtual std::shared_ptr<const TextAnnotationItem> latestTextAnnotation() const = 0;
    // The shortcut editor, the drawing defaults and the recording switches.
    virtual BoardSettingsActions& settingsActions() = 0;
    // Session files and export, with their statuses.
    virtual const SessionFileCoordinator& sessionFiles() const = 0;
    virtual const BoardExportCoordinator& boardExport() const = 0;
    // The page's frames: a change of the panel's size takes effect in the next one.
    virtual FrameScheduler& frames() = 0;

    // Gives the text annotation `id` a new text, one undo step when it changes.
    virtual void updateTextAnnotation(const std::string& id, const std::string& text) = 0;
    // The presentation effect switches.
    virtual void setCursorHaloEnabled(bool enabled) = 0;
    virtual void setSpotlightEnabled(bool enabled) = 0;
    virtual void setClickHighlightEnabled(bool enabled) = 0;
    // Session files and export; each shows its status text as a transient message.
    virtual void saveCurrentSession(const std::string& title) = 0;
    virtual void loadSessionFromPath(const std::string& path) = 0;
    virtual void setExportTargetPath(const std::string& path) = 0;
    virtual void exportCurrentBoard() = 0;
    // Asks the host for the keyboard, for a text field; answers whether it was granted.
    virtual toolkit::Future<bool> requestTextInputFocus() const = 0;
    // Shows `text` at the bottom of the page for a few seconds.
    virtual void showTransientMessage(const std::string& text) = 0;

  protected:
    ~SettingsPanelBoard() = default;
};

}  // namespace corvane
