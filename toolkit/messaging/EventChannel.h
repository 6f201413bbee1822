#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/Stream.h"
#include "toolkit/messaging/BinaryMessenger.h"
#include "toolkit/messaging/MethodCodec.h"
#include "toolkit/messaging/Value.h"

namespace toolkit {

// Where the host side sends the events of one listening period (from the other side's "listen"
// to its "cancel"). Copies send through the same period; once the period ends (a cancel, a newer
// listen, endOfStream, or a new stream handler) every send is dropped.
class EventSink {
  public:
    void success(const Value& event) const;
    void error(const ChannelError& error) const;
    // Ends the stream on the listening side; nothing is sent after it.
    void endOfStream() const;
    bool isActive() const;

  private:
    friend class EventChannel;
    struct State;
    explicit EventSink(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
};

// The host side's answers to "listen" and "cancel". A returned error is the call's error answer
// (and, for onListen, ends the period at once); nothing means success.
struct StreamHandler {
    std::function<std::optional<ChannelError>(const Value& arguments, EventSink sink)> onListen;
    std::function<std::optional<ChannelError>(const Value& arguments)> onCancel;
};

// A stream of values from the other side of a messenger, controlled by the method calls
// "listen" and "cancel" on the channel name. A light handle like MethodChannel: the stream
// handler stays registered until replaced or removed. The messenger must outlive the channel,
// its streams and its sinks.
class EventChannel {
  public:
    EventChannel(BinaryMessenger& messenger, std::string name);

    const std::string& name() const { return name_; }

    // App side. A new broadcast stream: its first listener installs the channel's message
    // handler and calls "listen" with `arguments`; when the last listener leaves, the handler is
    // removed and "cancel" is called. Error events arrive as ChannelException errors; an error
    // or "not implemented" answer to "listen" arrives as a ChannelException or
    // NotImplementedException error; bytes that do not decode as a MalformedMessageException
    // error. An empty message ends the stream for good (and calls "cancel" so that the other side
    // closes its period too). Keep one stream per channel name: each one owns the name's handler
    // while it listens.
    Stream<Value> receiveBroadcastStream(Value arguments = {}) const;

    // Host side. Answers "listen" and "cancel" with `handler`; a "listen" during a period first
    // ends that period through onCancel (with null arguments). A "cancel" without a period is
    // answered with success. Other methods are not implemented. A handler without onListen
    // removes the channel's call handler.
    void setStreamHandler(StreamHandler handler) const;

  private:
    struct Outgoing;

    BinaryMessenger* messenger_;
    std::string name_;
};

}  // namespace toolkit
