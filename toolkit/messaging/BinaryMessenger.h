#pragma once

#include <functional>
#include <string_view>

#include "toolkit/async/Executor.h"
#include "toolkit/messaging/Value.h"

namespace toolkit {

// Answers one message. Empty bytes mean "no handler / not implemented". Only the first answer
// counts; a reply dropped unanswered answers empty bytes, so no sender waits forever.
using Reply = std::function<void(Bytes)>;
using MessageHandler = std::function<void(Bytes message, Reply reply)>;

// One side of a link that carries raw messages on named channels. UI thread only. Delivery and
// reply are each one job posted on executor(): nothing runs inside send().
class BinaryMessenger {
  public:
    virtual ~BinaryMessenger() = default;

    // Delivers `message` to the other side's handler for `channel`; `reply` (when given) gets
    // its answer, or empty bytes when the other side has no handler.
    virtual void send(std::string_view channel, Bytes message, Reply reply = {}) = 0;
    // Receives this side's messages on `channel`, replacing any earlier handler; an empty
    // handler removes it.
    virtual void setHandler(std::string_view channel, MessageHandler handler) = 0;
    virtual Executor& executor() const = 0;
};

}  // namespace toolkit
