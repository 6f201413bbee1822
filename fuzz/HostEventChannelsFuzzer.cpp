// "listen" and "cancel" as the host answers them on the key-event channel and on its two event
// channels, driven through the real window over fakes. The input is one channel value: a list of
// calls, each a list of the channel (0 key events, 1 system events, 2 recording events), the
// method name and its arguments.
//
// Every call is answered as the channel promises. After each call a probe checks that there is
// at most one listener: a press of the hold key reaches the App exactly when a subscription is
// in force, once per event and with that subscription; a pointer event and a recording's
// statuses reach it exactly when it listens on their channel.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "FuzzCheck.h"
#include "HostUnderTest.h"
#include "host/channel/HostChannels.h"
#include "toolkit/messaging/Codec.h"
#include "toolkit/messaging/MethodCodec.h"

namespace {

using namespace corvane;
using toolkit::Map;
using toolkit::Value;

constexpr std::int64_t kSpaceKeyCode = 49;

// The decoded messages the App received on one channel since the last look.
struct Inbox {
    std::vector<Value> messages;

    void install(toolkit::BinaryMessenger& app, std::string_view channel) {
        app.setHandler(channel, [this](toolkit::Bytes message, const toolkit::Reply&) {
            const auto envelope = toolkit::decodeEnvelope(message);
            FUZZ_CHECK(envelope.ok());
            const Value* value = std::get_if<Value>(&envelope.value());
            FUZZ_CHECK(value != nullptr);
            messages.push_back(*value);
        });
    }
    std::vector<Value> take() { return std::exchange(messages, {}); }
};

class Channels {
  public:
    Channels() {
        keys_.install(harness_.link.app(), host::kKeyEventsChannel);
        pointerEvents_.install(harness_.link.app(), host::kSystemEventsChannel);
        statuses_.install(harness_.link.app(), host::kRecordingEventsChannel);
        // The program has the focus and watches keys: the hold key is reported when anyone
        // subscribed.
        harness_.keyCapture.active = true;
        harness_.hotkeys.startKeyMonitor();
    }

    void step(const toolkit::List& call) {
        const std::int64_t* channel = call[0].asInt();
        const std::string* method = call[1].asString();
        if (channel == nullptr || method == nullptr) {
            return;
        }
        const Value& arguments = call[2];
        switch (((*channel % 3) + 3) % 3) {
            case 0:
                keyControl(*method, arguments);
                break;
            case 1:
                eventControl(host::kSystemEventsChannel, *method, arguments, pointerListening_);
                FUZZ_CHECK(pointerEvents_.take().empty());
                break;
            default:
                eventControl(host::kRecordingEventsChannel, *method, arguments, statusListening_);
                // A new listener hears the idle status at once.
                FUZZ_CHECK(statuses_.take().size() == (*method == "listen" ? 1U : 0U));
                break;
        }
        FUZZ_CHECK(keys_.take().empty());
        probe();
    }

  private:
    static std::optional<std::int64_t> positiveSubscription(const Value& arguments) {
        const Map* map = arguments.asMap();
        const std::int64_t* id = map != nullptr ? map->get("subscription").asInt() : nullptr;
        return id != nullptr && *id > 0 ? std::optional(*id) : std::nullopt;
    }

    void keyControl(const std::string& method, const Value& arguments) {
        const auto answer = harness_.call(host::kKeyEventsChannel, method, arguments);
        FUZZ_CHECK(answer.has_value());
        if (method != "listen" && method != "cancel") {
            FUZZ_CHECK(std::holds_alternative<toolkit::NotImplemented>(*answer));
            return;
        }
        const auto id = positiveSubscription(arguments);
        if (!id) {
            const auto* error = std::get_if<toolkit::ChannelError>(&*answer);
            FUZZ_CHECK(error != nullptr && error->code == "invalidConfig" &&
                       error->message == "Invalid key subscription." &&
                       toolkit::encode(error->details) == toolkit::encode(arguments));
            return;
        }
        // Nothing is held between probes, so no switch can be overtaken.
        FUZZ_CHECK(std::holds_alternative<Value>(*answer));
        if (method == "listen") {
            subscription_ = id;
        } else if (subscription_ == id) {
            subscription_.reset();
        }
    }

    void eventControl(std::string_view channel, const std::string& method, const Value& arguments,
                      bool& listening) {
        const auto answer = harness_.call(channel, method, arguments);
        FUZZ_CHECK(answer.has_value());
        if (method != "listen" && method != "cancel") {
            FUZZ_CHECK(std::holds_alternative<toolkit::NotImplemented>(*answer));
            return;
        }
        FUZZ_CHECK(std::holds_alternative<Value>(*answer));
        listening = method == "listen";
    }

    void press(host::KeyEventType type) {
        harness_.keyCapture.now += 1;
        harness_.hotkeys.handleKeyEvent(
            {type, kSpaceKeyCode, {}, 0, harness_.keyCapture.now, false});
        harness_.executor.runUntilIdle();
    }

    void probe() {
        press(host::KeyEventType::keyDown);
        press(host::KeyEventType::keyUp);
        const std::vector<Value> keyEvents = keys_.take();
        FUZZ_CHECK(keyEvents.size() == (subscription_ ? 2U : 0U));
        for (const Value& event : keyEvents) {
            FUZZ_CHECK(event.asMap() != nullptr);
            FUZZ_CHECK(event.asMap()->get("subscription") == Value(*subscription_));
        }

        FUZZ_CHECK((harness_.pointers.handler != nullptr) == pointerListening_);
        if (harness_.pointers.handler) {
            harness_.pointers.handler(host::PointerEvent{.screenX = 10, .screenY = 10});
            harness_.executor.runUntilIdle();
        }
        FUZZ_CHECK(pointerEvents_.take().size() == (pointerListening_ ? 1U : 0U));

        // A recording reports "recording" once started and its end once stopped.
        const Map start{{"outputPath", "/nonexistent/take.mp4"},
                        {"target", Map{{"displayId", "screen-7"}}}};
        harness_.call(host::kNativeMethodChannel, "startRecording", start);
        harness_.call(host::kNativeMethodChannel, "stopRecording", {});
        FUZZ_CHECK(statuses_.take().size() == (statusListening_ ? 2U : 0U));
    }

    // Before the host, so that they outlive its link.
    Inbox keys_;
    Inbox pointerEvents_;
    Inbox statuses_;
    host::fuzzing::HostUnderTest harness_{true};
    std::optional<std::int64_t> subscription_;
    bool pointerListening_ = false;
    bool statusListening_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded = toolkit::decode(std::span<const std::uint8_t>(data, size));
    if (!decoded || decoded.value().asList() == nullptr) {
        return 0;
    }
    Channels channels;
    for (const Value& step : *decoded.value().asList()) {
        const toolkit::List* call = step.asList();
        if (call != nullptr && call->size() == 3) {
            channels.step(*call);
        }
    }
    return 0;
}
