#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/HotkeyService.h"
#include "toolkit/async/Executor.h"

namespace corvane::testing {

// A host hotkey service that answers at once from a script: every registration is taken and
// every unregistration succeeds unless the test scripts the action or combination otherwise.
// A script that throws makes the call raise.
class FakeHotkeyService final : public HotkeyService {
  public:
    using RegisterAnswer = PlatformCallResult<HotkeyRegistrationResult>;
    using UnregisterAnswer = PlatformCallResult<void>;

    // One entry per call: "register <action> <combination>" or "unregister <combination>",
    // the combination as its canonical key ("control:1").
    std::vector<std::string> calls;
    std::map<HotkeyAction, std::function<RegisterAnswer()>> registerAnswers;
    std::map<std::string, std::function<UnregisterAnswer()>> unregisterAnswers;

    static RegisterAnswer taken() {
        return RegisterAnswer::success({true, std::nullopt}, CapabilityState::supported);
    }
    static RegisterAnswer refused(std::string reason = "alreadyRegistered") {
        return RegisterAnswer::success({false, std::move(reason)}, CapabilityState::supported);
    }
    static NativeServiceFailure failure(NativeFailureCode code) {
        return {PlatformServiceKind::hotkey, "registerGlobalHotkey", code, true, "refused"};
    }

    toolkit::Future<RegisterAnswer> registerBinding(const HotkeyBinding& binding,
                                                    HotkeyAction action) override {
        calls.push_back("register " + std::string(hotkeyActionName(action)) + " " +
                        binding.canonicalKey());
        const auto scripted = registerAnswers.find(action);
        return ready(scripted == registerAnswers.end() ? taken() : scripted->second());
    }

    toolkit::Future<UnregisterAnswer> unregisterBinding(const HotkeyBinding& binding) override {
        calls.push_back("unregister " + binding.canonicalKey());
        const auto scripted = unregisterAnswers.find(binding.canonicalKey());
        return ready(scripted == unregisterAnswers.end()
                         ? UnregisterAnswer::successWithoutValue(CapabilityState::supported)
                         : scripted->second());
    }

    toolkit::Stream<HotkeyEvent> events() override { return {}; }

  private:
    template <class T>
    static toolkit::Future<T> ready(T value) {
        return toolkit::Future<T>::ready(std::move(value), toolkit::Executor::requireCurrent());
    }
};

}  // namespace corvane::testing
