/*
 * Declares the values and callbacks that start-up gathers into one AppBootstrap for the user
 * interface. Requests go out through the std::function members, and those with an outcome answer
 * with a Future. Events come in through the streams, while the initial members supply the
 * recording and settings values to begin with. The display records check their own numbers through
 * isUsable, which callers have to ask for, since nothing here rejects a bad record on
 * construction.
 */
#pragma once

// Stand-in for the runtime's bootstrap and value types while they are being written on another
// branch; replaced by theirs on merge.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/diagnostics/DiagnosticLogger.h"
#include "board/InkInputSample.h"
#include "board/Instant.h"
#include "settings/BoardSettings.h"
#include "toolkit/async/Future.h"
#include "toolkit/async/Stream.h"

namespace corvane {

struct OverlayInteractiveRegion {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    // Compares the edges exactly, with no tolerance; a region with a NaN edge is unequal even to
    // itself.
    friend bool operator==(const OverlayInteractiveRegion&,
                           const OverlayInteractiveRegion&) = default;
};

struct OverlayDisplayBounds {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    // The sums are tested as well because two finite numbers can overflow: x and width of 1e308
    // each pass alone, but their sum is infinite and the right edge would be meaningless. Negative
    // x and y are allowed, zero or negative sizes are not.
    bool isUsable() const {
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) &&
               std::isfinite(height) && std::isfinite(x + width) && std::isfinite(y + height) &&
               width > 0.0 && height > 0.0;
    }
    friend bool operator==(const OverlayDisplayBounds&, const OverlayDisplayBounds&) = default;
};

struct OverlayDisplayInfo {
    std::string id;
    OverlayDisplayBounds bounds;
    OverlayDisplayBounds visibleBounds;
    double scaleFactor = 1.0;
    bool primary = false;
    // An id of nothing but blanks, tabs or line breaks counts as missing. A default-constructed
    // record fails, since its id is empty and both rectangles have zero size.
    bool isUsable() const {
        return id.find_first_not_of(" \t\r\n") != std::string::npos && bounds.isUsable() &&
               visibleBounds.isUsable() && std::isfinite(scaleFactor) && scaleFactor > 0.0;
    }
};

enum class RecordingHudPhase : std::uint8_t { idle, recording, paused, completed, failed };

struct RecordingHudState {
    RecordingHudPhase phase = RecordingHudPhase::idle;
    Duration elapsed{0};
    std::optional<std::string> message{};
    std::optional<std::string> outputPath{};
};

// The values count up from 0 in the order written, so inserting an entry in the middle changes the
// number of those after it.
enum class AppHotkeyAction : std::uint8_t {
    boardToggle,
    menuToggle,
    pointerToggle,
    temporaryAnnotate,
    selectPen,
    selectHighlighter,
    selectLine,
    selectRectangle,
    selectEllipse,
    selectEraser,
    selectLaser,
    selectFadingInk,
    selectTransparentBoard,
    selectWhiteboard,
    selectBlackboard,
    undo,
    clear,
};

enum class AppHotkeyPhase : std::uint8_t { down, up, cancelled };

// Neither field has a default, so set both when creating an event.
struct AppHotkeyEvent {
    AppHotkeyAction action;
    AppHotkeyPhase phase;
};

struct SettingsOperationResult {
    BoardSettings settings;
    bool hotkeysRegistered = false;
};

using NoValue = std::monostate;

// A callback that was not assigned is empty, and calling it throws std::bad_function_call; test it
// first wherever it may be unset.
struct AppBootstrap {
    std::shared_ptr<DiagnosticLogger> logger;
    std::function<void()> requestApplicationExit;
    std::function<toolkit::Future<bool>(bool)> setBoardVisible;
    std::function<toolkit::Future<bool>(bool)> setPointerModeEnabled;
    std::function<toolkit::Future<bool>(std::vector<OverlayInteractiveRegion>, double)>
        setInteractiveRegions;
    std::function<toolkit::Future<std::vector<OverlayDisplayInfo>>()> getOverlayDisplays;
    std::function<toolkit::Future<bool>(OverlayDisplayInfo)> setOverlayDisplay;
    // A NoValue stream carries no data: a listener learns only that something happened and must
    // fetch details elsewhere, here for instance through getOverlayDisplays.
    toolkit::Stream<NoValue> displayTopologyChanges;
    toolkit::Stream<NoValue> nativePointerEvents;
    toolkit::Stream<InkInputSample> inkSamples;
    toolkit::Stream<AppHotkeyEvent> hotkeyEvents;
    toolkit::Stream<NoValue> holdInterruptions;
    toolkit::Stream<NoValue> activationRequests;
    RecordingHudState initialRecordingHud;
    toolkit::Stream<RecordingHudState> recordingHudStates;
    SettingsOperationResult initialSettings;
    std::function<toolkit::Future<bool>()> requestTextInputFocus;
    bool nativeCompositorInk = false;
};

}  // namespace corvane
