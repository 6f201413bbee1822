#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "toolkit/messaging/Codec.h"
#include "toolkit/messaging/MethodCodec.h"

namespace toolkit {

// The errors that futures and streams of the channels carry.

// The other side sent an error event, or answered a stream's "listen" with an error.
class ChannelException : public std::runtime_error {
  public:
    explicit ChannelException(ChannelError error)
        : std::runtime_error(describe(error)), error_(std::move(error)) {}
    const ChannelError& error() const { return error_; }

  private:
    static std::string describe(const ChannelError& error) {
        return "channel error " + error.code + (error.message ? ": " + *error.message : "");
    }

    ChannelError error_;
};

// The other side sent bytes that do not decode.
class MalformedMessageException : public std::runtime_error {
  public:
    explicit MalformedMessageException(CodecError error)
        : std::runtime_error(error.text()), error_(std::move(error)) {}
    const CodecError& error() const { return error_; }

  private:
    CodecError error_;
};

// The other side has no handler for a stream's channel.
class NotImplementedException : public std::runtime_error {
  public:
    explicit NotImplementedException(const std::string& channel)
        : std::runtime_error("no handler on the other side for " + channel) {}
};

}  // namespace toolkit
