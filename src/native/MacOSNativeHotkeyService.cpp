/*
 * Registers hotkeys with the host and turns its raw key messages into a stream of hotkey events. A
 * confirmed registration is stored as an approval, and an incoming message becomes an event only
 * if its numbers match an approval or the currently held key. Listening and cancelling are queued
 * on one future chain, while a generation counter changes at once, so late answers and messages of
 * an ended period are recognised. The callbacks hold the shared state weakly and do nothing once
 * the service is gone.
 */
#include "native/MacOSNativeHotkeyService.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "native/MacOSNativeChannels.h"
#include "native/MacOSNativeValueMappers.h"
#include "toolkit/messaging/ChannelException.h"
#include "toolkit/messaging/MethodChannel.h"
#include "toolkit/messaging/MethodCodec.h"

namespace corvane {
namespace {

using toolkit::Map;
using toolkit::Value;

constexpr std::int64_t kMaxKeyCode = 65535;
constexpr std::string_view kHotkeyTypePrefix = "hotkey:";

// One registration the host confirmed. Compared by identity: an unregister removes only the
// approvals it saw, not ones that replaced them meanwhile.
struct ApprovedHotkey {
    HotkeyBinding binding;
    // Above 0; events must carry this number to count for the binding.
    std::int64_t registration;
};
using Approval = std::shared_ptr<const ApprovedHotkey>;

// The key and its modifiers as the host takes them, after the action when one is given.
toolkit::Map bindingArguments(const HotkeyBinding& binding, std::int64_t keyCode,
                              std::optional<HotkeyAction> action = std::nullopt) {
    // The key code is passed in because a binding may have none; callers check that first. All
    // four modifiers are sent, whether held or not.
    Map arguments;
    if (action) {
        arguments.set("action", hotkeyActionName(*action));
    }
    arguments.set("keyCode", keyCode);
    arguments.set("control", binding.control());
    arguments.set("shift", binding.shift());
    arguments.set("alt", binding.alt());
    arguments.set("meta", binding.meta());
    return arguments;
}

toolkit::Future<void> settledFuture(toolkit::Executor& executor) {
    return toolkit::Future<void>::ready({}, executor);
}

bool sameModifiers(const HotkeyBinding& a, const HotkeyBinding& b) {
    const auto& left = a.modifiers();
    const auto& right = b.modifiers();
    // The size check is needed because the containment test runs one way: alt alone is contained
    // in alt plus shift, yet the two must not match.
    return left.size() == right.size() &&
           std::all_of(left.begin(), left.end(), [&b](HotkeyModifier m) { return b.has(m); });
}

// The action a key-event type names: a product action after "hotkey:" (the hold key never
// arrives that way), or the hold key for the two poll types.
std::optional<HotkeyAction> actionFromType(std::string_view type) {
    // "hotkey:" followed by the hold key's own action name is refused, so the hold key cannot skip
    // the press and release tracking of the poll types.
    if (type.starts_with(kHotkeyTypePrefix)) {
        const auto action = hotkeyActionFromName(type.substr(kHotkeyTypePrefix.size()));
        return action == HotkeyAction::temporaryAnnotate ? std::nullopt : action;
    }
    if (type == "poll:keyDown" || type == "poll:keyUp") {
        return HotkeyAction::temporaryAnnotate;
    }
    return std::nullopt;
}

}  // namespace

std::int64_t makeKeySubscriptionId(RandomSource& random) {
    constexpr std::uint64_t kHighBound = std::uint64_t{1} << 30;
    constexpr std::uint64_t kLowBound = std::uint64_t{1} << 32;
    // Reduced again so that a source breaking its range cannot overflow the id.
    const std::uint64_t high = random.uniformBelow(kHighBound) % kHighBound;
    const std::uint64_t low = random.uniformBelow(kLowBound) % kLowBound;
    // The largest id is (2^30 - 1) × 2^32 + 1 + (2^32 - 1) = 2^62, which fits a signed 64-bit
    // integer; the smallest is 1. With high 2 and low 5 the id is 8589934598.
    return static_cast<std::int64_t>(high * kLowBound + 1 + low);
}

// Everything the asynchronous callbacks touch, kept apart from the service so that they can hold
// it by weak pointer. It must be owned by a shared_ptr, since weak_from_this is used to build
// those callbacks.
struct MacOSNativeHotkeyService::State : std::enable_shared_from_this<State> {
    State(const MacOSNativeClient& nativeClient, toolkit::BinaryMessenger& appMessenger,
          std::shared_ptr<RandomSource> randomSource, std::shared_ptr<DiagnosticLogger> log)
        : client(&nativeClient),
          messenger(&appMessenger),
          keyControl(appMessenger, std::string(kMacOSNativeKeyEventsChannel)),
          keyController(appMessenger.executor()),
          keyTransport(settledFuture(appMessenger.executor())),
          random(std::move(randomSource)),
          logger(std::move(log)) {}

    // ---- approvals ----

    Approval approvalFor(HotkeyAction action) const {
        // Returns shared ownership, so the approval stays readable even if it is replaced or
        // removed afterwards; null when the action has none.
        const auto found =
            std::find_if(approvals.begin(), approvals.end(),
                         [action](const auto& entry) { return entry.first == action; });
        return found == approvals.end() ? nullptr : found->second;
    }

    // Replaces the pointer rather than editing the approval, because an unregister in flight
    // recognises the approvals it noted by identity.
    void approve(HotkeyAction action, Approval approval) {
        const auto found =
            std::find_if(approvals.begin(), approvals.end(),
                         [action](const auto& entry) { return entry.first == action; });
        if (found != approvals.end()) {
            found->second = std::move(approval);
        } else {
            approvals.emplace_back(action, std::move(approval));
        }
    }

    // ---- key transport ----

    // Operations run one at a time in the order queued; an error leaving one ends the
    // observation (when anyone still listens) and the chain goes on.
    void queueKeyTransport(std::function<toolkit::Future<void>()> operation) {
        // The chain is itself a member of the state, so a strong pointer captured here would keep
        // the state alive through its own future.
        std::weak_ptr<State> weak = weak_from_this();
        // The recover step turns a failed operation back into a completed one; without it the next
        // queued operation would be skipped.
        keyTransport =
            keyTransport.then([operation = std::move(operation)] { return operation(); })
                .recover([weak](const std::exception_ptr&) {
                    if (auto self = weak.lock(); self && self->keyController.hasListener()) {
                        self->keyObservationFailed();
                    }
                });
    }

    void startKeyTransport() {
        // Raised now, not when the operation runs, so that queued operations can tell they are
        // outdated. Start, stop, start in quick succession gives 1, 2, 3: the first operation sees
        // 3 and skips, the stop finds no id to cancel, and only the third listens.
        const std::uint64_t generation = ++keyGeneration;
        std::weak_ptr<State> weak = weak_from_this();
        // Captured separately because the operation must return a settled future even when the
        // state is gone.
        toolkit::Executor* executor = &messenger->executor();
        queueKeyTransport([weak, generation, executor]() -> toolkit::Future<void> {
            auto self = weak.lock();
            // A stop (or a newer start) came first: this period never begins.
            if (!self || self->keyGeneration != generation || !self->keyController.hasListener()) {
                return settledFuture(*executor);
            }
            return self->listen(generation);
        });
    }

    toolkit::Future<void> listen(std::uint64_t generation) {
        const std::int64_t id = makeKeySubscriptionId(*random);
        // Kept so that the matching stop can name this subscription in its "cancel".
        keySubscription = id;
        // The flag and the handler are set before "listen" is sent, so events that arrive ahead of
        // its answer are not lost.
        keyEventsActive = true;
        std::weak_ptr<State> weak = weak_from_this();
        messenger->setHandler(
            kMacOSNativeKeyEventsChannel,
            [weak, generation, id](toolkit::Bytes message, const toolkit::Reply&) {
                if (auto self = weak.lock()) {
                    // The generation and id are those of this listening period, fixed at the time
                    // the handler was installed.
                    self->receive(generation, id, message);
                }
            });
        // Settles once "listen" is answered, whatever the answer, which holds back a queued
        // "cancel" until then. Failures are handled in listenAnswered and do not travel through
        // the chain.
        toolkit::Promise<void> answered(messenger->executor());
        keyControl.invoke("listen", Map{{"subscription", id}})
            .whenComplete([weak, generation, answered](
                              const toolkit::Outcome<toolkit::MethodResponse>& outcome) mutable {
                if (auto self = weak.lock()) {
                    self->listenAnswered(generation, outcome);
                }
                // Done even when the state is gone, so the future never stays open after an
                // answer.
                answered.setValue();
            });
        return answered.future();
    }

    void listenAnswered(std::uint64_t generation,
                        const toolkit::Outcome<toolkit::MethodResponse>& outcome) {
        // Sorts the answer into a log code: no response at all is "unexpected", no handler
        // "unavailable", an error answer "rejected". Any other answer means the host is listening.
        std::string code;
        if (!outcome.hasValue()) {
            code = "unexpected";
        } else if (std::holds_alternative<toolkit::NotImplemented>(outcome.value())) {
            code = "unavailable";
        } else if (std::holds_alternative<toolkit::ChannelError>(outcome.value())) {
            code = "rejected";
        } else {
            return;
        }
        // The period this answer belongs to has already been stopped or replaced; its failure must
        // not disturb the current one or be logged.
        if (keyGeneration != generation) {
            return;
        }
        keyObservationFailed();
        // Hotkeys stop working for the rest of the run; that must show in the log.
        if (logger) {
            try {
                logger->record(DiagnosticEvent::nativeFailure("hotkey", "listen", code));
            } catch (...) {
                // A failing logger must not take the key transport down with it.
            }
        }
    }

    void stopKeyTransport() {
        // Takes effect at once: messages still arriving for the old period are dropped although
        // "cancel" may wait in the queue behind an unanswered "listen".
        ++keyGeneration;
        keyEventsActive = false;
        // No cancelled event is sent here, because this runs when the last listener has left.
        heldHoldKey.reset();
        std::weak_ptr<State> weak = weak_from_this();
        toolkit::Executor* executor = &messenger->executor();
        queueKeyTransport([weak, executor]() -> toolkit::Future<void> {
            auto self = weak.lock();
            if (!self) {
                return settledFuture(*executor);
            }
            // Taking the id out means it is cancelled at most once. It is empty when the start was
            // skipped before it ever listened.
            const auto id = std::exchange(self->keySubscription, std::nullopt);
            // Done inside the queue, so it cannot remove the handler of a later start, whose
            // operation runs after this one.
            self->messenger->setHandler(kMacOSNativeKeyEventsChannel, {});
            if (!id) {
                return settledFuture(*executor);
            }
            return self->keyControl.invoke("cancel", Map{{"subscription", *id}})
                .then([](const toolkit::MethodResponse& response) {
                    // A host without the key channel has nothing to cancel.
                    if (const auto* error = std::get_if<toolkit::ChannelError>(&response)) {
                        // The recover step of the queue catches this. If someone listens again by
                        // then, observation is marked as failed, and the queued start that follows
                        // switches it back on.
                        throw toolkit::ChannelException(*error);
                    }
                });
        });
    }

    // Ends observation without touching the handler or the subscription; later messages are
    // dropped by the inactive flag. A consumer that saw the hold key go down gets a cancelled
    // event, since the matching release will no longer be delivered. Clearing the held key first
    // keeps a second failure from sending another.
    void keyObservationFailed() {
        keyEventsActive = false;
        if (heldHoldKey) {
            heldHoldKey.reset();
            if (keyController.hasListener()) {
                keyController.add(
                    HotkeyEvent{HotkeyAction::temporaryAnnotate, HotkeyPhase::cancelled});
            }
        }
    }

    // ---- key events ----

    void receive(std::uint64_t generation, std::int64_t id, const toolkit::Bytes& message) {
        // Rejects messages reaching a handler whose period is over, before their content is looked
        // at.
        if (keyGeneration != generation || !keyController.hasListener()) {
            return;
        }
        // An empty message carries no envelope and is taken as the end of the host's events.
        if (message.empty()) {
            keyObservationFailed();
            return;
        }
        const auto envelope = toolkit::decodeEnvelope(message);
        // Bytes that do not decode and error envelopes both end observation, whereas a well-formed
        // success with unsuitable content is merely dropped below.
        if (!envelope || !std::holds_alternative<Value>(envelope.value())) {
            keyObservationFailed();
            return;
        }
        const Map* map = std::get<Value>(envelope.value()).asMap();
        // After a failure the handler is still installed, so this flag is what keeps further
        // events out.
        if (!keyEventsActive || map == nullptr) {
            return;
        }
        const std::int64_t* subscription = map->get("subscription").asInt();
        // The generation only tells which handler was called; the id tells which subscription the
        // host sent the event for, so a late event of an earlier subscription is caught here.
        if (subscription == nullptr || *subscription != id) {
            return;
        }
        if (auto event = hotkeyEventFromNative(*map)) {
            keyController.add(*event);
        }
    }

    // Checks the fields strictly, without the lenient conversions used for other host maps, and
    // returns nothing for a message that must not become an event. It also updates the held key,
    // so it must run once per message, in order of arrival.
    std::optional<HotkeyEvent> hotkeyEventFromNative(const Map& map) {
        const std::string* type = map.get("type").asString();
        const std::int64_t* keyCode = map.get("keyCode").asInt();
        const std::int64_t* modifierFlags = map.get("modifierFlags").asInt();
        const std::int64_t* registration = map.get("registration").asInt();
        // The key code and the modifier flags are only checked for type and range; the match
        // itself rests on the action and the registration number.
        if (type == nullptr || keyCode == nullptr || *keyCode < 0 || *keyCode > kMaxKeyCode ||
            modifierFlags == nullptr || *modifierFlags < 0 || registration == nullptr ||
            *registration <= 0) {
            return std::nullopt;
        }
        const auto action = actionFromType(*type);
        if (!action) {
            return std::nullopt;
        }
        if (*action != HotkeyAction::temporaryAnnotate) {
            const Approval approval = approvalFor(*action);
            // If the action was registered again and its number went from 4 to 5, a late event
            // carrying 4 stops here.
            if (!approval || approval->registration != *registration) {
                return std::nullopt;
            }
            // Product actions report only the press.
            return HotkeyEvent{*action, HotkeyPhase::down};
        }
        if (*type == "poll:keyUp") {
            // A release is compared with the held press, not with the approvals, so it still gets
            // through when the binding was unregistered or replaced while the key was down.
            if (!heldHoldKey || heldHoldKey->registration != *registration) {
                return std::nullopt;
            }
            heldHoldKey.reset();
            return HotkeyEvent{HotkeyAction::temporaryAnnotate, HotkeyPhase::up};
        }
        const Approval approval = approvalFor(HotkeyAction::temporaryAnnotate);
        if (!approval || approval->registration != *registration) {
            return std::nullopt;
        }
        if (heldHoldKey && heldHoldKey->registration == *registration) {
            return std::nullopt;  // a repeated down
        }
        // Another registration is still held, so its press is closed before the new one opens.
        // With 7 held and 9 now approved, a down for 9 yields cancelled, then down; a later
        // release for 7 is ignored.
        if (heldHoldKey) {
            keyController.add(HotkeyEvent{HotkeyAction::temporaryAnnotate, HotkeyPhase::cancelled});
        }
        // Shares the approval, so its number remains available for the release even after the
        // approval is removed.
        heldHoldKey = approval;
        return HotkeyEvent{HotkeyAction::temporaryAnnotate, HotkeyPhase::down};
    }

    // The client and the messenger are not owned and must outlive the service, whose destructor
    // still uses the messenger.
    const MacOSNativeClient* client;
    toolkit::BinaryMessenger* messenger;
    // Sends "listen" and "cancel" on the same channel name that the raw event handler is set on.
    toolkit::MethodChannel keyControl;
    toolkit::StreamController<HotkeyEvent> keyController;
    // The tail of the operation queue; it starts out settled so the first operation can run.
    toolkit::Future<void> keyTransport;
    std::shared_ptr<RandomSource> random;
    std::shared_ptr<DiagnosticLogger> logger;
    // In insertion order, at most one per action.
    std::vector<std::pair<HotkeyAction, Approval>> approvals;
    // Raised by each start and each stop; work that carries an older number is outdated.
    std::uint64_t keyGeneration = 0;
    // Set while there is a subscription to cancel.
    std::optional<std::int64_t> keySubscription;
    // The approval whose press was reported and not yet closed; null when the hold key is up.
    Approval heldHoldKey;
    bool keyEventsActive = false;
};

MacOSNativeHotkeyService::MacOSNativeHotkeyService(const MacOSNativeClient& client,
                                                   toolkit::BinaryMessenger& messenger,
                                                   std::shared_ptr<RandomSource> random,
                                                   std::shared_ptr<DiagnosticLogger> logger)
    : state_(std::make_shared<State>(client, messenger, std::move(random), std::move(logger))) {
    // The state owns the controller that stores these callbacks, so strong pointers would form a
    // cycle and the state would never be freed.
    std::weak_ptr<State> weak = state_;
    state_->keyController.setOnListen([weak] {
        if (auto state = weak.lock()) {
            state->startKeyTransport();
        }
    });
    state_->keyController.setOnCancel([weak] {
        if (auto state = weak.lock()) {
            state->stopKeyTransport();
        }
    });
}

MacOSNativeHotkeyService::~MacOSNativeHotkeyService() {
    // The raw handler must not outlive the service's state.
    state_->messenger->setHandler(kMacOSNativeKeyEventsChannel, {});
}

toolkit::Future<PlatformCallResult<HotkeyRegistrationResult>>
MacOSNativeHotkeyService::registerBinding(const HotkeyBinding& binding, HotkeyAction action) {
    using Result = PlatformCallResult<HotkeyRegistrationResult>;
    // The answer arrives after this call has returned, when the caller's binding may be gone.
    const HotkeyBinding copy = binding;
    const auto keyCode = copy.legacyKeyCode();
    if (!keyCode) {
        return toolkit::Future<Result>::ready(
            Result::success({false, "unsupportedKeyCode"}, CapabilityState::degraded),
            state_->messenger->executor());
    }
    std::weak_ptr<State> weak = state_;
    return state_->client
        ->invoke<Map>("registerGlobalHotkey", macOSMapValue, PlatformServiceKind::hotkey,
                      bindingArguments(copy, *keyCode, action))
        .then([weak, copy, action](const PlatformCallResult<Map>& reply) {
            const Map* value = reply.value() ? &*reply.value() : nullptr;
            // Points into the reply, so it is valid only within this continuation; the approval
            // stores a copy of the number.
            const std::int64_t* number =
                value != nullptr ? value->get("registration").asInt() : nullptr;
            const bool validNumber = number != nullptr && *number > 0;
            Result result = macOSMapSuccess(
                reply,
                [&reply, validNumber](const Map& map) {
                    const bool claimed = macOSIsTrue(map.get("registered"));
                    HotkeyRegistrationResult read{claimed && validNumber, std::nullopt};
                    const std::string* reason = map.get("reason").asString();
                    // The order decides which reason wins: a missing or invalid number first, then
                    // a lacking permission, then the host's own text. A claim with registration 0
                    // thus gives not registered with "invalidRegistrationIdentity".
                    if (claimed && !validNumber) {
                        read.reason = "invalidRegistrationIdentity";
                    } else if (reply.capability() == CapabilityState::permissionRequired) {
                        read.reason = "permissionRequired";
                    } else if (reason != nullptr && !reason->empty()) {
                        read.reason = *reason;
                    }
                    return read;
                },
                "registerGlobalHotkey", PlatformServiceKind::hotkey);
            // Registered implies a valid number, which is what makes the dereference below sound.
            // If the service is gone, the caller still gets the result but no approval is stored.
            if (result.isSuccess() && result.value()->registered) {
                if (auto state = weak.lock()) {
                    state->approve(action, std::make_shared<const ApprovedHotkey>(
                                               ApprovedHotkey{copy, *number}));
                }
            }
            return result;
        });
}

toolkit::Future<PlatformCallResult<void>> MacOSNativeHotkeyService::unregisterBinding(
    const HotkeyBinding& binding) {
    using Result = PlatformCallResult<void>;
    const auto keyCode = binding.legacyKeyCode();
    if (!keyCode) {
        return toolkit::Future<Result>::ready(
            Result::successWithoutValue(CapabilityState::supported), state_->messenger->executor());
    }
    const std::string upperKey = binding.upperKey();
    // Noted before the host is asked, so a registration confirmed while the request is under way
    // is not mistaken for the one being removed. Several actions may share the binding, and all of
    // them are noted.
    std::vector<std::pair<HotkeyAction, Approval>> noted;
    for (const auto& [action, approval] : state_->approvals) {
        if (approval->binding.upperKey() == upperKey && sameModifiers(approval->binding, binding)) {
            noted.emplace_back(action, approval);
        }
    }
    std::weak_ptr<State> weak = state_;
    return state_->client
        ->invoke<void>("unregisterGlobalHotkey", {}, PlatformServiceKind::hotkey,
                       bindingArguments(binding, *keyCode))
        .then([weak, noted = std::move(noted)](const Result& reply) {
            auto state = weak.lock();
            // When the host refuses, the approvals stay, so events of the still registered binding
            // keep passing.
            if (!reply.isSuccess() || !state) {
                return reply;
            }
            // An approval is equal only to itself: one replaced meanwhile stays.
            for (const auto& approval : noted) {
                // Compares the action and the pointer, not the binding: if the same keys were
                // registered again meanwhile, the new approval is a different object and survives.
                std::erase(state->approvals, approval);
            }
            return reply;
        });
}

toolkit::Stream<HotkeyEvent> MacOSNativeHotkeyService::events() {
    return state_->keyController.stream();
}

}  // namespace corvane
