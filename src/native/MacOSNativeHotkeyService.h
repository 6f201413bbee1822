#pragma once

#include <cstdint>
#include <memory>

#include "diagnostics/DiagnosticLogger.h"
#include "native/MacOSNativeClient.h"
#include "native/SecureRandomSource.h"
#include "platform/HotkeyService.h"
#include "toolkit/messaging/BinaryMessenger.h"

namespace corvane {

// The global hotkeys and the hold key over the host. Registration goes through the shared
// client; key events come as raw messages on "corvane_board/macos_native/key_events", where the
// service also sends "listen" and "cancel". An event counts only with the subscription id of the
// current listening period and the registration number the host gave the action's binding, so
// events of replaced bindings or ended subscriptions are dropped. Key events are never logged.
class MacOSNativeHotkeyService final : public HotkeyService {
  public:
    // `random` draws the subscription ids; `logger` (may be null) hears of a failed "listen",
    // which ends key observation until the events are listened to anew.
    MacOSNativeHotkeyService(const MacOSNativeClient& client, toolkit::BinaryMessenger& messenger,
                             std::shared_ptr<RandomSource> random,
                             std::shared_ptr<DiagnosticLogger> logger);
    ~MacOSNativeHotkeyService() override;
    MacOSNativeHotkeyService(const MacOSNativeHotkeyService&) = delete;
    MacOSNativeHotkeyService& operator=(const MacOSNativeHotkeyService&) = delete;

    // No legacy key code: not registered ("unsupportedKeyCode", degraded) without asking the
    // host. Registered only for the boolean true with an integer registration above 0; the
    // approval then replaces the action's earlier one, which a refusal leaves in place.
    toolkit::Future<PlatformCallResult<HotkeyRegistrationResult>> registerBinding(
        const HotkeyBinding& binding, HotkeyAction action) override;
    // Without a legacy key code a success without a host call. Otherwise, once the host agreed,
    // forgets the approvals of the same key (any case) and modifier set.
    toolkit::Future<PlatformCallResult<void>> unregisterBinding(
        const HotkeyBinding& binding) override;
    // The first listener starts the key transport, the last one's departure stops it; "listen"
    // and "cancel" run one after another in the order they were asked for.
    toolkit::Stream<HotkeyEvent> events() override;

  private:
    struct State;

    std::shared_ptr<State> state_;
};

// A subscription id: R1 × 2^32 + 1 + R2 with R1 uniform below 2^30 and R2 below 2^32, so never
// 0 nor negative.
std::int64_t makeKeySubscriptionId(RandomSource& random);

}  // namespace corvane
