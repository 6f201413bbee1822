/*
 * Plays the host end of the bridge: incoming bytes are decoded, logged, matched to a script by
 * channel and method, and answered according to the kind of the resulting HostAnswer. Scripted
 * calls pass through respond(), whether they are answered at once or released later, so envelopes
 * and the key subscription are handled in one place. The two event channels are left to
 * FakeEventSource objects, which keep the sink of the current listener and push events through it.
 * Handlers capture the object that registered them, so each destructor takes its own handlers off
 * the messenger.
 */
#include "native/support/FakeNativeHost.h"

#include <algorithm>
#include <utility>

#include "native/MacOSNativeChannels.h"

namespace corvane::testing {

using toolkit::Bytes;
using toolkit::ChannelError;
using toolkit::Map;
using toolkit::Value;

// Keeps the bare value; respond() adds the envelope, because its form depends on the channel the
// call came in on.
HostAnswer HostAnswer::success(Value value, std::string capability) {
    HostAnswer answer;
    answer.kind_ = Kind::success;
    answer.value_ = std::move(value);
    answer.capability_ = std::move(capability);
    return answer;
}

HostAnswer HostAnswer::failure(std::string service, std::string code, std::string capability,
                               bool recoverable, std::optional<std::string> message) {
    HostAnswer answer;
    answer.kind_ = Kind::failure;
    // "operation" is filled in with the method when the answer is sent.
    answer.value_ =
        Map{{"service", std::move(service)}, {"operation", Value()},
            {"code", std::move(code)},       {"capability", capability},
            {"recoverable", recoverable},    {"message", message ? Value(*message) : Value()}};
    answer.capability_ = std::move(capability);
    return answer;
}

HostAnswer HostAnswer::reply(Value whole) {
    HostAnswer answer;
    answer.kind_ = Kind::reply;
    answer.value_ = std::move(whole);
    return answer;
}

HostAnswer HostAnswer::channelError(std::string code, std::optional<std::string> message,
                                    Value details) {
    HostAnswer answer;
    answer.kind_ = Kind::channelError;
    answer.error_ = ChannelError{std::move(code), std::move(message), std::move(details)};
    return answer;
}

HostAnswer HostAnswer::notImplemented() {
    // A default-constructed answer already has the kind notImplemented.
    return HostAnswer();
}

HostAnswer HostAnswer::malformed() {
    HostAnswer answer;
    answer.kind_ = Kind::malformed;
    return answer;
}

HostAnswer HostAnswer::held() {
    HostAnswer answer;
    answer.kind_ = Kind::held;
    return answer;
}

FakeEventSource::FakeEventSource(toolkit::BinaryMessenger& host, std::string channel)
    : channel_(host, std::move(channel)) {
    // Both handlers use members through this, which is why the class cannot be copied.
    channel_.setStreamHandler(toolkit::StreamHandler{
        [this](const Value&, toolkit::EventSink sink) -> std::optional<ChannelError> {
            // Counted before the error check, so listenCount() includes refused attempts.
            ++listens_;
            if (listenError_) {
                return listenError_;
            }
            // The greeting leaves from inside the listen handler, so it comes before anything a
            // later send() passes to this sink.
            sink_ = sink;
            if (greeting_) {
                sink.success(*greeting_);
            }
            return std::nullopt;
        },
        [this](const Value&) -> std::optional<ChannelError> {
            ++cancels_;
            sink_.reset();
            return std::nullopt;
        }});
}

FakeEventSource::~FakeEventSource() {
    // Empty handlers replace the lambdas, which would otherwise point to a destroyed object.
    channel_.setStreamHandler({});
}

void FakeEventSource::failListen(std::optional<ChannelError> error) {
    listenError_ = std::move(error);
}

void FakeEventSource::greetWith(std::optional<Value> greeting) {
    greeting_ = std::move(greeting);
}

void FakeEventSource::send(const Value& event) {
    if (sink_) {
        sink_->success(event);
    }
}

void FakeEventSource::sendError(const ChannelError& error) {
    if (sink_) {
        sink_->error(error);
    }
}

void FakeEventSource::endOfStream() {
    // The sink is kept after the end of the stream, so isListening() also asks it whether it is
    // still active.
    if (sink_) {
        sink_->endOfStream();
    }
}

FakeNativeHost::FakeNativeHost(toolkit::BinaryMessenger& host)
    : host_(&host),
      systemEvents_(host, std::string(kMacOSNativeSystemEventsChannel)),
      recordingEvents_(host, std::string(kMacOSNativeRecordingEventsChannel)) {
    // These two channels are handled as raw messages, as the key channel carries calls from the
    // App one way and key events the other. Each handler owns a copy of its channel name, which
    // later selects the script and the reply form.
    for (const std::string_view channel :
         {kMacOSNativeMethodChannel, kMacOSNativeKeyEventsChannel}) {
        host_->setHandler(channel,
                          [this, name = std::string(channel)](Bytes message, toolkit::Reply reply) {
                              receive(name, message, reply);
                          });
    }
    // These defaults are ordinary scripts, so a later answerKeyControl() simply replaces them.
    answerKeyControl("listen", HostAnswer::success());
    answerKeyControl("cancel", HostAnswer::success());
}

FakeNativeHost::~FakeNativeHost() {
    // Only the raw handlers are removed here; the event sources clear theirs in their own
    // destructors.
    host_->setHandler(kMacOSNativeMethodChannel, {});
    host_->setHandler(kMacOSNativeKeyEventsChannel, {});
}

void FakeNativeHost::answer(std::string method, HostAnswer answer) {
    // The fixed answer becomes a script that ignores its arguments, so the lookup deals with one
    // kind of entry. The call needs this-> because the parameter hides the method's name.
    this->answer(std::move(method), [answer](const Value&) { return answer; });
}

void FakeNativeHost::answer(std::string method, Script script) {
    // The last script given for a method wins. Having the channel in the key keeps equal method
    // names on the two channels apart.
    scripts_.insert_or_assign({std::string(kMacOSNativeMethodChannel), std::move(method)},
                              std::move(script));
}

void FakeNativeHost::answerKeyControl(std::string method, HostAnswer answer) {
    scripts_.insert_or_assign({std::string(kMacOSNativeKeyEventsChannel), std::move(method)},
                              [answer](const Value&) { return answer; });
}

std::size_t FakeNativeHost::heldCount(std::string_view method) const {
    return static_cast<std::size_t>(std::count_if(
        held_.begin(), held_.end(), [method](const Held& held) { return held.method == method; }));
}

void FakeNativeHost::releaseHeld(std::string_view method, const HostAnswer& answer) {
    // The search goes by method name alone, across both channels, and takes the oldest match
    // because held calls are appended in arrival order. Without a match the release does nothing.
    const auto found = std::find_if(held_.begin(), held_.end(),
                                    [method](const Held& held) { return held.method == method; });
    if (found == held_.end()) {
        return;
    }
    // The call is moved out and erased before the answer is sent, since respond() may itself
    // append to the queue. Releasing with held(), for example, puts the call back at the end.
    Held held = std::move(*found);
    held_.erase(found);
    respond(held.channel, held.method, held.arguments, answer, held.reply);
}

void FakeNativeHost::sendKeyEvent(std::string type, std::int64_t registration, std::int64_t keyCode,
                                  std::int64_t modifierFlags,
                                  std::optional<std::int64_t> subscription) {
    // An explicit subscription id lets a test send an event for a period other than the current
    // one.
    sendKeyMessage(Map{{"type", std::move(type)},
                       {"keyCode", keyCode},
                       {"modifierFlags", modifierFlags},
                       {"subscription", subscription.value_or(keySubscription_.value_or(0))},
                       {"registration", registration}});
}

void FakeNativeHost::sendKeyMessage(const Value& message) {
    sendKeyBytes(toolkit::encodeSuccess(message));
}

void FakeNativeHost::sendKeyBytes(Bytes bytes) {
    host_->send(kMacOSNativeKeyEventsChannel, std::move(bytes));
}

std::vector<std::string> FakeNativeHost::methods() const {
    std::vector<std::string> names;
    for (const HostCall& call : calls_) {
        // Key control calls are left out, so "listen" and "cancel" on the key channel do not show
        // up here.
        if (call.channel == kMacOSNativeMethodChannel) {
            names.push_back(call.method);
        }
    }
    return names;
}

std::vector<HostCall> FakeNativeHost::callsOf(std::string_view method) const {
    std::vector<HostCall> found;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found),
                 [method](const HostCall& call) { return call.method == method; });
    return found;
}

void FakeNativeHost::receive(const std::string& channel, const Bytes& message,
                             const toolkit::Reply& reply) {
    auto call = toolkit::decodeMethodCall(message);
    // A call that cannot be decoded gets an error reply and is not logged.
    if (!call) {
        reply(toolkit::encodeError(ChannelError{"malformedCall", call.error().text(), {}}));
        return;
    }
    const toolkit::MethodCall& decoded = call.value();
    // Logged before the answer is chosen, so held, failed and unscripted calls are listed too.
    calls_.push_back(HostCall{channel, decoded.method, decoded.arguments});
    respond(channel, decoded.method, decoded.arguments,
            scripted(channel, decoded.method, decoded.arguments), reply);
}

HostAnswer FakeNativeHost::scripted(const std::string& channel, const std::string& method,
                                    const Value& arguments) const {
    const auto found = scripts_.find(std::pair(channel, method));
    return found == scripts_.end() ? HostAnswer::notImplemented() : found->second(arguments);
}

void FakeNativeHost::respond(const std::string& channel, const std::string& method,
                             const Value& arguments, const HostAnswer& answer,
                             const toolkit::Reply& reply) {
    // The channel matters only for success; the other kinds are answered alike on both.
    const bool keyControl = channel == kMacOSNativeKeyEventsChannel;
    switch (answer.kind_) {
        case HostAnswer::Kind::held:
            // The arguments are stored with the call so that a successful release can still update
            // the key subscription from them.
            held_.push_back(Held{channel, method, arguments, reply});
            return;
        case HostAnswer::Kind::notImplemented:
            reply({});
            return;
        case HostAnswer::Kind::malformed:
            // A success envelope whose value has a tag that the format does not know.
            reply(Bytes{0x00, 0xFF});
            return;
        case HostAnswer::Kind::channelError:
            reply(toolkit::encodeError(answer.error_));
            return;
        case HostAnswer::Kind::reply:
            reply(toolkit::encodeSuccess(answer.value_));
            return;
        case HostAnswer::Kind::failure: {
            // Works on a copy because one answer may serve many calls. The map is present, as
            // failure() builds one for this kind.
            Map failure = *answer.value_.asMap();
            failure.set("operation", method);
            reply(toolkit::encodeSuccess(
                Map{{"ok", false}, {"capability", answer.capability_}, {"failure", failure}}));
            return;
        }
        case HostAnswer::Kind::success:
            break;
    }
    if (!keyControl) {
        reply(toolkit::encodeSuccess(
            Map{{"ok", true}, {"capability", answer.capability_}, {"value", answer.value_}}));
        return;
    }
    // The key channel answers plainly, without the reply envelope of the method channel.
    const std::int64_t* id = nullptr;
    // The id stays null when the arguments are no map or hold no integer subscription; the call
    // then still succeeds but leaves keySubscription_ alone.
    if (const Map* map = arguments.asMap()) {
        id = map->get("subscription").asInt();
    }
    // Reached only on success, and done before the reply so that its receiver already sees the new
    // state. A cancel must name the current id: after listens with 3 and then 4, cancelling 3
    // leaves 4 in place.
    if (method == "listen" && id != nullptr) {
        keySubscription_ = *id;
    } else if (method == "cancel" && id != nullptr && keySubscription_ == *id) {
        keySubscription_.reset();
    }
    reply(toolkit::encodeSuccess(answer.value_));
}

}  // namespace corvane::testing
