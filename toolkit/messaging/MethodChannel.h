#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "toolkit/async/Future.h"
#include "toolkit/messaging/BinaryMessenger.h"
#include "toolkit/messaging/MethodCodec.h"
#include "toolkit/messaging/Value.h"

namespace toolkit {

// The other side has no handler for the channel, or its handler does not know the method.
struct NotImplemented {
    bool operator==(const NotImplemented&) const = default;
};
std::ostream& operator<<(std::ostream& out, NotImplemented);

// The answer to a method call: a result value, an error, or "not implemented".
using MethodResponse = std::variant<Value, ChannelError, NotImplemented>;

// Error codes this side answers with when a call never reached a handler's own answer.
inline constexpr std::string_view kMalformedCallCode = "malformedCall";
inline constexpr std::string_view kHandlerFailedCode = "handlerFailed";

// The answer a call handler owes. Copies share one answer: only the first one counts, and when
// the last copy goes unanswered the caller hears "not implemented", so no caller waits forever.
// A handler may keep it and answer later.
class PendingReply {
  public:
    explicit PendingReply(Reply reply);

    // Each returns false (and sends nothing) when the call was already answered.
    bool success(const Value& result = {}) const;
    bool error(const ChannelError& error) const;
    bool notImplemented() const;
    bool isAnswered() const;

  private:
    class State;
    std::shared_ptr<State> state_;
};

// Calls methods on the other side of a messenger and answers the calls that arrive on this side.
// A light handle: copies talk on the same channel, and the call handler stays registered on the
// messenger until replaced or removed, whatever happens to this object. The messenger must
// outlive every channel built on it.
class MethodChannel {
  public:
    using CallHandler = std::function<void(MethodCall call, PendingReply reply)>;

    MethodChannel(BinaryMessenger& messenger, std::string name);

    const std::string& name() const { return name_; }

    // Settles with the answer, or with a MalformedMessageException when the answer does not
    // decode.
    Future<MethodResponse> invoke(std::string_view method, const Value& arguments = {}) const;

    // Replaces the handler of this side's calls; an empty handler removes it (calls are then
    // answered "not implemented"). A call that does not decode is answered with the error
    // kMalformedCallCode; a handler that throws answers kHandlerFailedCode when it had not
    // answered yet, and the exception goes on to the executor's guard.
    void setCallHandler(CallHandler handler) const;

  private:
    BinaryMessenger* messenger_;
    std::string name_;
};

}  // namespace toolkit
