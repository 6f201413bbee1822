// Key-event messages as the App's hotkey service reads them, through the real service on a real
// in-process link. The input is one channel value: a list of steps. A step that is bytes goes to
// the App as a raw message, any other value but an integer in a success envelope; the integer 0
// makes the listener leave and a new one come, any other integer n registers the hold key anew
// with the registration n. The hold key (Space) starts with registration 1, undo (control+Z)
// has 7; the subscription id is 1.
//
// After each step the listener has heard exactly what the rules of key events say, kept here
// apart from the service: a hold goes down once, only for the hold key's registration, and ends
// by its own up, by a down of another registration or by a message that ends the observation;
// nothing is heard for another subscription or after the observation ended, until a new listener
// comes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "FuzzCheck.h"
#include "native/MacOSNativeChannels.h"
#include "native/MacOSNativeClient.h"
#include "native/MacOSNativeHotkeyService.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/Codec.h"
#include "toolkit/messaging/LocalLink.h"
#include "toolkit/messaging/MethodChannel.h"
#include "toolkit/messaging/MethodCodec.h"

namespace {

using namespace corvane;
using toolkit::Map;
using toolkit::Value;

// Draws 0 each time: every subscription id is 1.
class FixedRandom final : public RandomSource {
  public:
    std::uint64_t uniformBelow(std::uint64_t) override { return 0; }
};

constexpr std::int64_t kSubscription = 1;
constexpr std::int64_t kHoldRegistration = 1;
constexpr std::int64_t kUndoRegistration = 7;

// The host's side: registers whatever is asked with the number the harness sets, and accepts
// every "listen" and "cancel".
struct KeyHost {
    explicit KeyHost(toolkit::BinaryMessenger& host) {
        toolkit::MethodChannel(host, std::string(kMacOSNativeMethodChannel))
            .setCallHandler([this](const toolkit::MethodCall& call,
                                   const toolkit::PendingReply& reply) {
                const bool registering = call.method == "registerGlobalHotkey";
                const Value value =
                    registering ? Value(Map{{"registered", true}, {"registration", registration}})
                                : Value();
                reply.success(Map{{"ok", true}, {"capability", "supported"}, {"value", value}});
            });
        toolkit::MethodChannel(host, std::string(kMacOSNativeKeyEventsChannel))
            .setCallHandler([](const toolkit::MethodCall&, const toolkit::PendingReply& reply) {
                reply.success();
            });
    }

    std::int64_t registration = 0;
};

using Heard = std::vector<HotkeyEvent>;

const HotkeyEvent kUndo{HotkeyAction::undo, HotkeyPhase::down};
const HotkeyEvent kHoldDown{HotkeyAction::temporaryAnnotate, HotkeyPhase::down};
const HotkeyEvent kHoldUp{HotkeyAction::temporaryAnnotate, HotkeyPhase::up};
const HotkeyEvent kHoldCancelled{HotkeyAction::temporaryAnnotate, HotkeyPhase::cancelled};

// What the listener must hear, step by step: the rules of key events kept independently of the
// service, over the two approvals the harness made.
class Expectation {
  public:
    // The listener left and a new one came: a hold ends without a word, as nobody listened.
    void relistened() {
        held_.reset();
        ended_ = false;
    }
    void holdRegistered(std::int64_t registration) {
        if (registration > 0) {
            holdRegistration_ = registration;
        }
    }
    Heard observationEnded() {
        ended_ = true;
        return std::exchange(held_, std::nullopt) ? Heard{kHoldCancelled} : Heard{};
    }

    Heard message(const Value& value) {
        const Map* map = value.asMap();
        if (ended_ || map == nullptr || map->get("subscription") != Value(kSubscription)) {
            return {};
        }
        const std::string* type = map->get("type").asString();
        const std::int64_t* keyCode = map->get("keyCode").asInt();
        const std::int64_t* flags = map->get("modifierFlags").asInt();
        const std::int64_t* registration = map->get("registration").asInt();
        if (type == nullptr || keyCode == nullptr || *keyCode < 0 || *keyCode > 65535 ||
            flags == nullptr || *flags < 0 || registration == nullptr || *registration <= 0) {
            return {};
        }
        if (*type == "hotkey:undo") {
            return *registration == kUndoRegistration ? Heard{kUndo} : Heard{};
        }
        if (*type == "poll:keyUp") {
            if (held_ != *registration) {
                return {};
            }
            held_.reset();
            return {kHoldUp};
        }
        if (*type != "poll:keyDown" || *registration != holdRegistration_ ||
            held_ == *registration) {
            return {};
        }
        Heard heard = held_ ? Heard{kHoldCancelled, kHoldDown} : Heard{kHoldDown};
        held_ = *registration;
        return heard;
    }

  private:
    std::int64_t holdRegistration_ = kHoldRegistration;
    std::optional<std::int64_t> held_;
    bool ended_ = false;
};

class Session {
  public:
    Session() {
        register_(HotkeyBinding("Space"), HotkeyAction::temporaryAnnotate, kHoldRegistration);
        register_(HotkeyBinding("Z", {HotkeyModifier::control}), HotkeyAction::undo,
                  kUndoRegistration);
        listen();
    }

    void step(const Value& step) {
        heard_.clear();
        Heard expected;
        if (const std::int64_t* number = step.asInt()) {
            if (*number == 0) {
                subscription_.cancel();
                executor_.runUntilIdle();
                expectation_.relistened();
                listen();
            } else {
                register_(HotkeyBinding("Space"), HotkeyAction::temporaryAnnotate, *number);
                expectation_.holdRegistered(*number);
            }
        } else {
            const toolkit::Bytes* raw = step.asBytes();
            toolkit::Bytes message = raw != nullptr ? *raw : toolkit::encodeSuccess(step);
            const auto envelope = toolkit::decodeEnvelope(message);
            // An empty message, one that does not decode or an error envelope ends the
            // observation.
            if (message.empty() || !envelope.ok() ||
                !std::holds_alternative<Value>(envelope.value())) {
                expected = expectation_.observationEnded();
            } else {
                expected = expectation_.message(std::get<Value>(envelope.value()));
            }
            link_.host().send(kMacOSNativeKeyEventsChannel, std::move(message));
            executor_.runUntilIdle();
        }
        FUZZ_CHECK(heard_ == expected);
    }

  private:
    void register_(const HotkeyBinding& binding, HotkeyAction action, std::int64_t number) {
        host_.registration = number;
        static_cast<void>(service_.registerBinding(binding, action));
        executor_.runUntilIdle();
    }

    void listen() {
        subscription_ =
            service_.events().listen([this](const HotkeyEvent& event) { heard_.push_back(event); });
        executor_.runUntilIdle();
    }

    toolkit::ManualExecutor executor_;
    toolkit::LocalLink link_{executor_};
    KeyHost host_{link_.host()};
    MacOSNativeClient client_{link_.app()};
    MacOSNativeHotkeyService service_{client_, link_.app(), std::make_shared<FixedRandom>(),
                                      nullptr};
    Heard heard_;
    Expectation expectation_;
    toolkit::Subscription subscription_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded = toolkit::decode(std::span<const std::uint8_t>(data, size));
    if (!decoded || decoded.value().asList() == nullptr) {
        return 0;
    }
    Session session;
    for (const Value& step : *decoded.value().asList()) {
        session.step(step);
    }
    return 0;
}
