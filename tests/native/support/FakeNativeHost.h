#pragma once

// A stand-in for the host on the host side of a real toolkit::LocalLink, for tests of the App's
// bridge and of everything built on it. Every call crosses the real codec.
//
//   toolkit::ManualExecutor executor;
//   toolkit::LocalLink link(executor);
//   corvane::testing::FakeNativeHost host(link.host());
//   host.answer("currentWindowState", HostAnswer::success(Value(Map{{"transparent", true}})));
//   MacOSNativeClient client(link.app());          // ... call a service, then:
//   executor.runUntilIdle();
//   host.methods();                                 // {"currentWindowState"}
//
// Method channel "corvane_board/macos_native": each method answers from its script; a method
// without one is answered "not implemented", as the real host answers names it does not know.
// HostAnswer::held() keeps the call open until releaseHeld().
//
// Key-event channel "corvane_board/macos_native/key_events": "listen" and "cancel" succeed by
// default and keep keySubscription() current; script them with answerKeyControl(). Key events go
// to the App as raw messages with sendKeyEvent(), sendKeyMessage() or sendKeyBytes().
//
// Event channels: systemEvents() and recordingEvents() answer "listen" and "cancel" through the
// toolkit's event-channel protocol and send events while the App listens.
//
// Every call on the method and key channels is logged with its decoded arguments, in arrival
// order. UI thread only, like the link. Destroying the fake removes its handlers.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/messaging/BinaryMessenger.h"
#include "toolkit/messaging/EventChannel.h"
#include "toolkit/messaging/MethodCodec.h"
#include "toolkit/messaging/Value.h"

namespace corvane::testing {

// One scripted answer to a call.
class HostAnswer {
  public:
    // {"ok": true, "capability", "value"}.
    static HostAnswer success(toolkit::Value value = {}, std::string capability = "supported");
    // {"ok": false, "capability", "failure": {"service", "operation" (the method), "code",
    // "capability", "recoverable", "message"}}; a missing message is sent as null.
    static HostAnswer failure(std::string service, std::string code, std::string capability,
                              bool recoverable = true,
                              std::optional<std::string> message = std::nullopt);
    // Any value as the whole reply: not a map, a map without "ok", an odd envelope.
    static HostAnswer reply(toolkit::Value whole);
    // An error envelope instead of a reply.
    static HostAnswer channelError(std::string code,
                                   std::optional<std::string> message = std::nullopt,
                                   toolkit::Value details = {});
    // The empty answer: no handler / not implemented.
    static HostAnswer notImplemented();
    // Bytes that do not decode as an envelope.
    static HostAnswer malformed();
    // No answer now: the call waits until releaseHeld().
    static HostAnswer held();

  private:
    friend class FakeNativeHost;
    enum class Kind { success, failure, reply, channelError, notImplemented, malformed, held };

    Kind kind_ = Kind::notImplemented;
    toolkit::Value value_;
    std::string capability_;
    toolkit::ChannelError error_;
};

// One call as it arrived.
struct HostCall {
    std::string channel;
    std::string method;
    toolkit::Value arguments;
};

// The host side of one event channel.
class FakeEventSource {
  public:
    FakeEventSource(toolkit::BinaryMessenger& host, std::string channel);
    ~FakeEventSource();
    FakeEventSource(const FakeEventSource&) = delete;
    FakeEventSource& operator=(const FakeEventSource&) = delete;

    // Answers the next "listen" calls with this error (the period ends at once); nullopt
    // accepts them again.
    void failListen(std::optional<toolkit::ChannelError> error);
    // Sent to each new listener first (the recording channel's idle status, for example).
    void greetWith(std::optional<toolkit::Value> greeting);

    bool isListening() const { return sink_.has_value() && sink_->isActive(); }
    int listenCount() const { return listens_; }
    int cancelCount() const { return cancels_; }

    // Each does nothing while nobody listens.
    void send(const toolkit::Value& event);
    void sendError(const toolkit::ChannelError& error);
    void endOfStream();

  private:
    toolkit::EventChannel channel_;
    std::optional<toolkit::EventSink> sink_;
    std::optional<toolkit::ChannelError> listenError_;
    std::optional<toolkit::Value> greeting_;
    int listens_ = 0;
    int cancels_ = 0;
};

class FakeNativeHost {
  public:
    using Script = std::function<HostAnswer(const toolkit::Value& arguments)>;

    explicit FakeNativeHost(toolkit::BinaryMessenger& host);
    ~FakeNativeHost();
    FakeNativeHost(const FakeNativeHost&) = delete;
    FakeNativeHost& operator=(const FakeNativeHost&) = delete;

    // Method channel: every later call of `method` gets this answer, or the script's answer for
    // its arguments.
    void answer(std::string method, HostAnswer answer);
    void answer(std::string method, Script script);
    // The number of calls of `method` held open, and the answer to the oldest of them.
    std::size_t heldCount(std::string_view method) const;
    void releaseHeld(std::string_view method, const HostAnswer& answer);

    // Key-event channel: "listen" or "cancel" answer like this from now on.
    void answerKeyControl(std::string method, HostAnswer answer);
    // The id of the last successful "listen" that no successful "cancel" of it ended.
    std::optional<std::int64_t> keySubscription() const { return keySubscription_; }
    // A key-event map {"type", "keyCode", "modifierFlags", "subscription", "registration"};
    // `subscription` defaults to the current one (0 without).
    void sendKeyEvent(std::string type, std::int64_t registration, std::int64_t keyCode = 49,
                      std::int64_t modifierFlags = 0,
                      std::optional<std::int64_t> subscription = std::nullopt);
    // Any value, in a success envelope.
    void sendKeyMessage(const toolkit::Value& message);
    // Raw bytes: empty, an error envelope, garbage.
    void sendKeyBytes(toolkit::Bytes bytes);

    FakeEventSource& systemEvents() { return systemEvents_; }
    FakeEventSource& recordingEvents() { return recordingEvents_; }

    // Every call on the method and key channels, in arrival order.
    const std::vector<HostCall>& calls() const { return calls_; }
    // The method names of the method channel's calls, in order.
    std::vector<std::string> methods() const;
    // The calls of one method (on either channel).
    std::vector<HostCall> callsOf(std::string_view method) const;
    void clearCalls() { calls_.clear(); }

  private:
    struct Held {
        std::string channel;
        std::string method;
        toolkit::Value arguments;
        toolkit::Reply reply;
    };

    void receive(const std::string& channel, const toolkit::Bytes& message,
                 const toolkit::Reply& reply);
    void respond(const std::string& channel, const std::string& method,
                 const toolkit::Value& arguments, const HostAnswer& answer,
                 const toolkit::Reply& reply);
    HostAnswer scripted(const std::string& channel, const std::string& method,
                        const toolkit::Value& arguments) const;

    toolkit::BinaryMessenger* host_;
    std::map<std::pair<std::string, std::string>, Script, std::less<>> scripts_;
    std::deque<Held> held_;
    std::vector<HostCall> calls_;
    std::optional<std::int64_t> keySubscription_;
    FakeEventSource systemEvents_;
    FakeEventSource recordingEvents_;
};

}  // namespace corvane::testing
