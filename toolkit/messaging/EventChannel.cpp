/*
 * Carries a stream of values over a messenger by placing "listen" and "cancel" method calls and
 * plain event messages on the same channel name. On the listening side, IncomingStream reacts to
 * its controller's hooks by installing a message handler and calling "listen", then turns each
 * arriving envelope into a data or error event. On the host side, Outgoing gets those calls
 * through a MethodChannel handler and gives the stream handler a sink. All copies of that sink
 * share one State, whose flag silences them together when the period ends.
 */
#include "toolkit/messaging/EventChannel.h"

#include <cstdint>
#include <exception>
#include <utility>
#include <variant>

#include "toolkit/messaging/ChannelException.h"
#include "toolkit/messaging/MethodChannel.h"

namespace toolkit {

// Shared by all copies of one sink, so clearing active once silences them all. A new "listen" gets
// a fresh State and does not revive an old one.
struct EventSink::State {
    BinaryMessenger* messenger;
    std::string channel;
    bool active = true;

    void send(Bytes message) {
        if (active) {
            messenger->send(channel, std::move(message));
        }
    }
};

void EventSink::success(const Value& event) const {
    // Tested before encoding so that a dropped event costs no encoding work; send() tests again
    // because endOfStream() calls it directly.
    if (state_->active) {
        state_->send(encodeSuccess(event));
    }
}

void EventSink::error(const ChannelError& error) const {
    if (state_->active) {
        state_->send(encodeError(error));
    }
}

void EventSink::endOfStream() const {
    // The empty message must go out before active is cleared, since send() drops everything
    // afterwards. A second call, or one after a cancel, finds active false and sends nothing.
    state_->send({});
    state_->active = false;
}

bool EventSink::isActive() const {
    return state_->active;
}

namespace {

// The listening side of one stream from receiveBroadcastStream().
class IncomingStream : public std::enable_shared_from_this<IncomingStream> {
  public:
    IncomingStream(BinaryMessenger& messenger, std::string channel, Value arguments)
        : messenger_(&messenger),
          channel_(std::move(channel)),
          arguments_(std::move(arguments)),
          controller_(messenger.executor()) {}

    // Kept out of the constructor because weak_from_this() gives an empty pointer until a
    // shared_ptr owns the object. The hooks hold weak pointers because the controller that stores
    // them is a member: strong ones would form a cycle.
    void attachHooks() {
        std::weak_ptr<IncomingStream> weak = weak_from_this();
        controller_.setOnListen([weak] {
            if (auto self = weak.lock()) {
                self->start();
            }
        });
        controller_.setOnCancel([weak] {
            if (auto self = weak.lock()) {
                self->stop();
            }
        });
    }

    Subscription listen(StreamHandlers<Value> handlers) {
        return controller_.stream().listen(std::move(handlers.onData), std::move(handlers.onError),
                                           std::move(handlers.onDone));
    }

  private:
    void start() {
        running_ = true;
        // Identifies this listening period. stop() advances the counter too, so a late answer to
        // an earlier "listen" no longer matches: listen is period 1, cancel makes it 2, listening
        // again makes it 3, and the answer for 1 is dropped although running_ is true again.
        const std::uint64_t period = ++period_;
        std::weak_ptr<IncomingStream> weak = weak_from_this();
        // Installed before "listen" is called, so events the host sends from inside its onListen,
        // ahead of the call's answer, already find a handler.
        messenger_->setHandler(channel_, [weak](Bytes message, const Reply&) {
            if (auto self = weak.lock()) {
                self->receive(message);
            }
        });
        MethodChannel(*messenger_, channel_)
            .invoke("listen", arguments_)
            .whenComplete([weak, period](const Outcome<MethodResponse>& outcome) {
                auto self = weak.lock();
                if (self && self->running_ && self->period_ == period) {
                    self->listenAnswered(outcome);
                }
            });
    }

    // Ends the period on both sides: the handler goes and the other side hears "cancel".
    void stop() {
        // Reached from the cancel hook and from receive() after an empty message; the flag lets
        // only the first call in a period send "cancel".
        if (!running_) {
            return;
        }
        running_ = false;
        ++period_;
        messenger_->setHandler(channel_, {});
        MethodChannel(*messenger_, channel_).invoke("cancel", arguments_);
    }

    void receive(const Bytes& message) {
        if (message.empty()) {
            // Listeners learn of the end first. stop() then sends "cancel", and the host still
            // runs onCancel for it, because its listening flag outlives the sink's end.
            controller_.close();
            stop();
            return;
        }
        auto envelope = decodeEnvelope(message);
        if (!envelope) {
            // Bytes that do not decode become one error event and the stream goes on; the handler
            // stays installed for the next message.
            controller_.addError(
                std::make_exception_ptr(MalformedMessageException(envelope.error())));
            return;
        }
        if (const Value* event = std::get_if<Value>(&envelope.value())) {
            controller_.add(*event);
        } else {
            controller_.addError(std::make_exception_ptr(
                ChannelException(std::get<ChannelError>(envelope.value()))));
        }
    }

    // A success answer needs no action, since events arrive as messages of their own. The other
    // answers become error events and leave running_ set, so a later stop() still removes the
    // handler and sends "cancel".
    void listenAnswered(const Outcome<MethodResponse>& outcome) {
        if (!outcome.hasValue()) {
            controller_.addError(outcome.error());
            return;
        }
        const MethodResponse& response = outcome.value();
        if (const auto* error = std::get_if<ChannelError>(&response)) {
            controller_.addError(std::make_exception_ptr(ChannelException(*error)));
        } else if (std::holds_alternative<NotImplemented>(response)) {
            controller_.addError(std::make_exception_ptr(NotImplementedException(channel_)));
        }
    }

    BinaryMessenger* messenger_;
    std::string channel_;
    Value arguments_;
    StreamController<Value> controller_;
    bool running_ = false;
    std::uint64_t period_ = 0;
};

}  // namespace

// The host side of one stream handler and its current listening period, if any.
struct EventChannel::Outgoing {
    Outgoing(BinaryMessenger& messengerRef, std::string channelName, StreamHandler streamHandler)
        : messenger(&messengerRef),
          channel(std::move(channelName)),
          handler(std::move(streamHandler)) {}
    // A copy would share the sink's State, and its destructor would end the period the original is
    // still serving.
    Outgoing(const Outgoing&) = delete;
    Outgoing& operator=(const Outgoing&) = delete;
    // A replaced stream handler's sink must not keep sending.
    ~Outgoing() { endSink(); }

    // Reaches the copies the stream handler kept, through the shared State. sink itself stays set,
    // so a repeated call is harmless.
    void endSink() {
        if (sink) {
            sink->state_->active = false;
        }
    }

    void handle(const MethodCall& call, const PendingReply& reply) {
        if (call.method == "listen") {
            listen(call.arguments, reply);
        } else if (call.method == "cancel") {
            cancel(call.arguments, reply);
        } else {
            reply.notImplemented();
        }
    }

    void listen(const Value& arguments, const PendingReply& reply) {
        // The listening flag decides, not the sink's: a stream that already ended itself is still
        // owed its onCancel before the next onListen. The old sink is silenced first, so whatever
        // onCancel sends through it cannot reach the new listener.
        if (listening) {
            endSink();
            listening = false;
            if (handler.onCancel) {
                handler.onCancel(Value());
            }
        }
        sink = EventSink(std::make_shared<EventSink::State>(EventSink::State{messenger, channel}));
        listening = true;
        // Events sent from within onListen leave before the call's answer. On an error the period
        // is undone without onCancel, and sink copies the handler kept go silent before the answer
        // is sent.
        if (auto error = handler.onListen(arguments, *sink)) {
            endSink();
            listening = false;
            reply.error(*error);
        } else {
            reply.success();
        }
    }

    void cancel(const Value& arguments, const PendingReply& reply) {
        if (!listening) {
            reply.success();
            return;
        }
        // The period is closed before onCancel runs, so sends from there are dropped and an error
        // it returns changes only the answer, not the outcome.
        endSink();
        listening = false;
        std::optional<ChannelError> error;
        if (handler.onCancel) {
            error = handler.onCancel(arguments);
        }
        if (error) {
            reply.error(*error);
        } else {
            reply.success();
        }
    }

    BinaryMessenger* messenger;
    std::string channel;
    StreamHandler handler;
    std::optional<EventSink> sink;
    // From "listen" to "cancel", even after the sink ended its stream, so that onCancel always
    // pairs with onListen.
    bool listening = false;
};

EventChannel::EventChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(&messenger), name_(std::move(name)) {}

Stream<Value> EventChannel::receiveBroadcastStream(Value arguments) const {
    auto incoming = std::make_shared<IncomingStream>(*messenger_, name_, std::move(arguments));
    incoming->attachHooks();
    // Every subscription keeps the stream's state alive, so a listener does not depend on the
    // caller keeping the Stream object.
    return Stream<Value>([incoming](StreamHandlers<Value> handlers) {
        auto inner = std::make_shared<Subscription>(incoming->listen(std::move(handlers)));
        // An inner subscription that is already inactive is swapped for an empty one, which holds
        // no reference to incoming.
        if (!inner->isActive()) {
            return Subscription();
        }
        return Subscription([incoming, inner] { inner->cancel(); });
    });
}

void EventChannel::setStreamHandler(StreamHandler handler) const {
    const MethodChannel control(*messenger_, name_);
    if (!handler.onListen) {
        control.setCallHandler({});
        return;
    }
    // Once this function returns, only the call handler's closure owns this object. Replacing or
    // removing that handler therefore destroys it, and its destructor ends the current sink.
    auto outgoing = std::make_shared<Outgoing>(*messenger_, name_, std::move(handler));
    control.setCallHandler([outgoing](const MethodCall& call, const PendingReply& reply) {
        outgoing->handle(call, reply);
    });
}

}  // namespace toolkit
