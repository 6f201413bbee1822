// The host's native method channel, every row of it (the window, the native ink layer, the
// hotkeys, the recording methods), driven through the real window over fakes. The input is one
// channel value: a list of calls, each a list of the method name and its arguments.
//
// Every call is answered, never with an error answer; a reply is a well-formed envelope of the
// words the App knows, naming the method in a failure, with finite numbers only; a hotkey the
// host says it registered has a registration number. The window keeps a frame of at least one
// pixel and an input shape of non-empty rectangles within the window system's coordinates; the
// recording events are status maps.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "FuzzCheck.h"
#include "HostUnderTest.h"
#include "host/channel/HostChannels.h"
#include "platform/PlatformWords.h"
#include "toolkit/messaging/Codec.h"
#include "toolkit/messaging/MethodCodec.h"

namespace {

using namespace corvane;
using toolkit::Map;
using toolkit::Value;

bool allFinite(const Value& value) {
    if (const double* number = value.asDouble()) {
        return std::isfinite(*number);
    }
    if (const toolkit::List* list = value.asList()) {
        for (const Value& element : *list) {
            if (!allFinite(element)) {
                return false;
            }
        }
    }
    if (const Map* map = value.asMap()) {
        for (const auto& [key, element] : *map) {
            if (!allFinite(element)) {
                return false;
            }
        }
    }
    return true;
}

// A word the App reads as itself, not as its fallback.
template <class Read, class Name>
bool isWord(const Value& value, Read read, Name name) {
    const std::string* text = value.asString();
    return text != nullptr && name(read(*text)) == *text;
}

bool isCapability(const Value& value) {
    return isWord(value, capabilityStateFromName, capabilityStateName);
}

void checkEnvelope(const Value& reply, const std::string& method) {
    const Map* map = reply.asMap();
    FUZZ_CHECK(map != nullptr);
    const bool* ok = map->get("ok").asBool();
    FUZZ_CHECK(ok != nullptr);
    FUZZ_CHECK(isCapability(map->get("capability")));
    FUZZ_CHECK(allFinite(reply));
    if (*ok) {
        FUZZ_CHECK(map->contains("value"));
        // The App counts a binding only with a registration number to match its events by.
        const Map* value = map->get("value").asMap();
        if (method == "registerGlobalHotkey" && value != nullptr &&
            value->get("registered") == Value(true)) {
            const std::int64_t* registration = value->get("registration").asInt();
            FUZZ_CHECK(registration != nullptr && *registration > 0);
        }
        return;
    }
    const Map* failure = map->get("failure").asMap();
    FUZZ_CHECK(failure != nullptr);
    FUZZ_CHECK(
        isWord(failure->get("service"), platformServiceKindFromName, platformServiceKindName));
    FUZZ_CHECK(failure->get("operation") == Value(method));
    FUZZ_CHECK(isWord(failure->get("code"), nativeFailureCodeFromName, nativeFailureCodeName));
    FUZZ_CHECK(isCapability(failure->get("capability")));
    FUZZ_CHECK(failure->get("recoverable").asBool() != nullptr);
    const Value& message = failure->get("message");
    FUZZ_CHECK(message.isNull() || message.asString() != nullptr);
}

void checkWindow(const host::testing::FakeOverlayWindowPort& port) {
    FUZZ_CHECK(port.windowFrame.width >= 1 && port.windowFrame.height >= 1);
    if (port.inputShape) {
        for (const host::PixelRect& rect : *port.inputShape) {
            FUZZ_CHECK(rect.width > 0 && rect.height > 0);
            FUZZ_CHECK(rect.x >= -32768 && rect.x + rect.width <= 32767);
            FUZZ_CHECK(rect.y >= -32768 && rect.y + rect.height <= 32767);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded = toolkit::decode(std::span<const std::uint8_t>(data, size));
    if (!decoded || decoded.value().asList() == nullptr) {
        return 0;
    }
    host::fuzzing::HostUnderTest harness;
    int statuses = 0;
    harness.link.app().setHandler(
        host::kRecordingEventsChannel, [&statuses](toolkit::Bytes message, const toolkit::Reply&) {
            const auto envelope = toolkit::decodeEnvelope(message);
            FUZZ_CHECK(envelope.ok());
            const Value* status = std::get_if<Value>(&envelope.value());
            FUZZ_CHECK(status != nullptr && status->asMap() != nullptr);
            FUZZ_CHECK(status->asMap()->get("phase").asString() != nullptr);
            ++statuses;
        });
    harness.call(host::kRecordingEventsChannel, "listen", {});
    FUZZ_CHECK(statuses == 1);

    for (const Value& step : *decoded.value().asList()) {
        const toolkit::List* call = step.asList();
        if (call == nullptr || call->size() != 2 || call->front().asString() == nullptr) {
            continue;
        }
        const std::string& method = *call->front().asString();
        const auto answer = harness.call(host::kNativeMethodChannel, method, call->back());
        FUZZ_CHECK(answer.has_value());
        FUZZ_CHECK(!std::holds_alternative<toolkit::ChannelError>(*answer));
        if (const Value* reply = std::get_if<Value>(&*answer)) {
            checkEnvelope(*reply, method);
        }
        checkWindow(harness.port);
    }
    return 0;
}
