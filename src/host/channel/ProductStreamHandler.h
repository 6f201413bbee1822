#pragma once

#include <functional>

#include "toolkit/messaging/EventChannel.h"

namespace corvane::host {

// The stream handler of the host's event channels: each "listen" hands its sink to one action,
// each "cancel" runs another; the arguments of both are not read and neither answers an error.
class ProductStreamHandler {
  public:
    ProductStreamHandler(std::function<void(toolkit::EventSink)> onListen,
                         std::function<void()> onCancel);

    toolkit::StreamHandler toStreamHandler() const;

  private:
    std::function<void(toolkit::EventSink)> onListen_;
    std::function<void()> onCancel_;
};

}  // namespace corvane::host
