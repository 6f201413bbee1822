#pragma once

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/controllers/HotkeySettingsRegistrationResult.h"
#include "app/controllers/SerialChain.h"
#include "platform/HotkeyService.h"
#include "settings/HotkeySettings.h"
#include "toolkit/async/Future.h"
#include "toolkit/async/Task.h"

namespace corvane {

// Hands the seventeen hotkey bindings of the settings to the host, one registration run at a
// time in call order. A run refuses duplicate bindings before any host call; it first frees the
// combinations the host holds for one action that another action now takes (stopping at the
// first that cannot be freed), then registers all seventeen, going on after refusals. UI thread
// only; the registrar keeps itself alive while a run is in flight.
class HotkeySettingsRegistrar : public std::enable_shared_from_this<HotkeySettingsRegistrar> {
  private:
    struct Token {
        explicit Token() = default;
    };

  public:
    // Told of every single registration attempt and its answer; what it throws is swallowed.
    using OnRegistration = std::function<void(HotkeyAction, const HotkeyBinding&,
                                              const PlatformCallResult<HotkeyRegistrationResult>&)>;

    // The host action each binding serves, in the order they are registered; the hold key is
    // fifteenth.
    struct Row {
        HotkeyAction action;
        HotkeySettings::Field field;
    };
    static const std::array<Row, HotkeySettings::kFieldCount>& registrationOrder();

    // Whether a registration answer means the host now serves the binding: no failure, a value
    // saying registered, and a capability that is neither unsupported nor temporarily
    // unavailable.
    static bool accepted(const PlatformCallResult<HotkeyRegistrationResult>& result);

    static std::shared_ptr<HotkeySettingsRegistrar> create(std::shared_ptr<HotkeyService> hotkeys,
                                                           OnRegistration onRegistration = {});
    HotkeySettingsRegistrar(Token, std::shared_ptr<HotkeyService> hotkeys,
                            OnRegistration onRegistration);
    HotkeySettingsRegistrar(const HotkeySettingsRegistrar&) = delete;
    HotkeySettingsRegistrar& operator=(const HotkeySettingsRegistrar&) = delete;

    // Never fails: a host call that raises counts as a refusal of that call.
    toolkit::Future<HotkeySettingsRegistrationResult> registerCoreHotkeys(HotkeySettings hotkeys);

    // The binding the host last accepted for each action, in the order the actions were first
    // accepted; an action leaves it when its combination is freed for another action.
    const std::vector<std::pair<HotkeyAction, HotkeyBinding>>& approved() const {
        return approved_;
    }

  private:
    toolkit::Task<HotkeySettingsRegistrationResult> run(HotkeySettings hotkeys);
    toolkit::Task<PlatformCallResult<void>> unregister(HotkeyBinding binding);
    toolkit::Task<PlatformCallResult<HotkeyRegistrationResult>> registerOne(HotkeyBinding binding,
                                                                            HotkeyAction action);
    void approve(HotkeyAction action, const HotkeyBinding& binding);

    std::shared_ptr<HotkeyService> hotkeys_;
    OnRegistration onRegistration_;
    SerialChain chain_;
    std::vector<std::pair<HotkeyAction, HotkeyBinding>> approved_;
};

}  // namespace corvane
