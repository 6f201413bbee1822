/*
 * Builds method calls on top of messages with replies. invoke() encodes a call and settles a
 * future from the reply bytes; setCallHandler() decodes arriving calls and hands the handler a
 * PendingReply, whose shared State lets one answer through. Both directions read an empty reply as
 * "not implemented", which is also what State sends when it dies unanswered.
 */
#include "toolkit/messaging/MethodChannel.h"

#include <exception>
#include <ostream>
#include <utility>

#include "toolkit/messaging/ChannelException.h"

namespace toolkit {

std::ostream& operator<<(std::ostream& out, NotImplemented) {
    return out << "NotImplemented";
}

class PendingReply::State {
  public:
    explicit State(Reply reply) : reply_(std::move(reply)) {}
    ~State() { answer({}); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    bool answer(Bytes message) {
        if (answered_) {
            return false;
        }
        // Set before the reply runs, so a nested attempt from inside it returns false. Moving the
        // reply out also releases its captures once it has run. With an empty Reply the result is
        // still true, though nothing is sent.
        answered_ = true;
        if (auto reply = std::exchange(reply_, {})) {
            reply(std::move(message));
        }
        return true;
    }
    bool isAnswered() const { return answered_; }

  private:
    Reply reply_;
    bool answered_ = false;
};

PendingReply::PendingReply(Reply reply) : state_(std::make_shared<State>(std::move(reply))) {}

bool PendingReply::success(const Value& result) const {
    // The test comes first so that a late answer is not encoded only to be refused.
    return !state_->isAnswered() && state_->answer(encodeSuccess(result));
}

bool PendingReply::error(const ChannelError& error) const {
    return !state_->isAnswered() && state_->answer(encodeError(error));
}

bool PendingReply::notImplemented() const {
    return state_->answer({});
}

bool PendingReply::isAnswered() const {
    return state_->isAnswered();
}

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(&messenger), name_(std::move(name)) {}

Future<MethodResponse> MethodChannel::invoke(std::string_view method,
                                             const Value& arguments) const {
    Promise<MethodResponse> promise(messenger_->executor());
    messenger_->send(name_, encodeMethodCall(method, arguments), [promise](Bytes reply) mutable {
        if (reply.empty()) {
            promise.setValue(NotImplemented{});
            return;
        }
        auto envelope = decodeEnvelope(reply);
        if (!envelope) {
            promise.setError(std::make_exception_ptr(MalformedMessageException(envelope.error())));
            return;
        }
        // A result and a ChannelError both settle the future as values; only a reply that does not
        // decode settles it as an error.
        std::visit(
            [&promise](auto&& answer) {
                promise.setValue(MethodResponse(std::forward<decltype(answer)>(answer)));
            },
            std::move(envelope).value());
    });
    return promise.future();
}

void MethodChannel::setCallHandler(CallHandler handler) const {
    if (!handler) {
        messenger_->setHandler(name_, {});
        return;
    }
    messenger_->setHandler(name_, [handler = std::move(handler)](Bytes message, Reply reply) {
        PendingReply pending(std::move(reply));
        auto call = decodeMethodCall(message);
        if (!call) {
            pending.error(ChannelError{std::string(kMalformedCallCode), call.error().text(), {}});
            return;
        }
        // This copy keeps the answer open while the handler unwinds, so a throwing handler is
        // answered with an error instead of "not implemented".
        const PendingReply keeper = pending;
        try {
            // If the handler returns without answering or keeping a copy, keeper is the last one
            // and its destruction sends the empty reply.
            handler(std::move(call).value(), std::move(pending));
        } catch (const std::exception& e) {
            // Has no effect when the handler answered before it threw, as that answer is already
            // spent.
            keeper.error(ChannelError{std::string(kHandlerFailedCode), e.what(), {}});
            throw;
        } catch (...) {
            // An exception of unknown type offers no text, so the message is left null.
            keeper.error(ChannelError{std::string(kHandlerFailedCode), std::nullopt, {}});
            throw;
        }
    });
}

}  // namespace toolkit
