#pragma once

#include "board/InkInputSample.h"
#include "toolkit/async/Stream.h"

namespace corvane {

// Why a temporary interaction (a held hold key) must break off.
enum class InputCancelReason { focusLost, displayChanged, timeout };

struct InputCancelEvent {
    InputCancelReason reason = InputCancelReason::focusLost;

    bool operator==(const InputCancelEvent&) const = default;
};

// What the host sees of input on its own: pen and pointer samples, and the reasons to cancel.
class InputService {
  public:
    virtual ~InputService() = default;

    // The host's samples, checked and without repeats or late ones.
    virtual toolkit::Stream<InkInputSample> inkSamples() = 0;
    virtual toolkit::Stream<InputCancelEvent> cancellations() = 0;
};

}  // namespace corvane
