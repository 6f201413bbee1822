#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace corvane::host {

// Where a recording's sound comes from: 48 kHz stereo float samples, interleaved, pushed from a
// thread of the source's own.
class AudioSource {
  public:
    static constexpr int kSampleRate = 48'000;
    static constexpr int kChannels = 2;

    struct Handlers {
        // `frames` frames just heard (interleaved, kChannels floats each). Must not block.
        std::function<void(const float* samples, std::size_t frames)> samples;
        // Capture broke for good; called at most once, and no samples follow.
        std::function<void(std::string reason)> failed;
    };

    virtual ~AudioSource() = default;

    // Connects and starts capturing; the reason when it cannot (then no handler ever runs).
    virtual std::optional<std::string> open(Handlers handlers) = 0;
    // Stops capturing; no handler runs once it returns. Never called from a handler.
    virtual void close() = 0;
};

}  // namespace corvane::host
