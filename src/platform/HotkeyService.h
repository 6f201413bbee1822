#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PlatformCallResult.h"
#include "settings/HotkeyBinding.h"
#include "toolkit/async/Future.h"
#include "toolkit/async/Stream.h"

namespace corvane {

// What a global hotkey serves, in the fixed order of the channel. temporaryAnnotate is the hold
// key; every other action is a product hotkey, which only goes down.
enum class HotkeyAction {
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

inline constexpr std::array<HotkeyAction, 17> kAllHotkeyActions = {
    HotkeyAction::boardToggle,
    HotkeyAction::menuToggle,
    HotkeyAction::pointerToggle,
    HotkeyAction::temporaryAnnotate,
    HotkeyAction::selectPen,
    HotkeyAction::selectHighlighter,
    HotkeyAction::selectLine,
    HotkeyAction::selectRectangle,
    HotkeyAction::selectEllipse,
    HotkeyAction::selectEraser,
    HotkeyAction::selectLaser,
    HotkeyAction::selectFadingInk,
    HotkeyAction::selectTransparentBoard,
    HotkeyAction::selectWhiteboard,
    HotkeyAction::selectBlackboard,
    HotkeyAction::undo,
    HotkeyAction::clear,
};

// The action's word on the channel, such as "selectPen".
std::string_view hotkeyActionName(HotkeyAction action);
// Exact, case-sensitive.
std::optional<HotkeyAction> hotkeyActionFromName(std::string_view name);

enum class HotkeyPhase { down, up, cancelled };

std::string_view hotkeyPhaseName(HotkeyPhase phase);

struct HotkeyEvent {
    HotkeyAction action = HotkeyAction::boardToggle;
    HotkeyPhase phase = HotkeyPhase::down;

    bool operator==(const HotkeyEvent&) const = default;
};

// Whether the host took a binding, and why not (or with what remark): "unsupportedKeyCode",
// "invalidRegistrationIdentity", "permissionRequired", or the host's own reason word.
struct HotkeyRegistrationResult {
    bool registered = false;
    std::optional<std::string> reason;

    bool operator==(const HotkeyRegistrationResult&) const = default;
};

// The presenter's global shortcuts and the hold key.
class HotkeyService {
  public:
    virtual ~HotkeyService() = default;

    // Asks the host to serve `action` with `binding`, replacing the action's earlier binding
    // when it registers; failures come back inside the result.
    virtual toolkit::Future<PlatformCallResult<HotkeyRegistrationResult>> registerBinding(
        const HotkeyBinding& binding, HotkeyAction action) = 0;
    // Releases every registration of the binding's key and modifiers.
    virtual toolkit::Future<PlatformCallResult<void>> unregisterBinding(
        const HotkeyBinding& binding) = 0;
    // The key events of the registered bindings; the host is asked for them while anyone listens.
    virtual toolkit::Stream<HotkeyEvent> events() = 0;
};

}  // namespace corvane
