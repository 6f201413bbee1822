#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::host {

// One captured screen image, packed rows of `stride` bytes in an FFmpeg pixel format.
struct CapturedFrame {
    int width = 0;
    int height = 0;
    int stride = 0;
    int pixelFormat = -1;  // an AVPixelFormat
    std::vector<std::uint8_t> pixels;
};

// Where a recording's images come from. Used by the capture thread only.
class FrameSource {
  public:
    virtual ~FrameSource() = default;

    // Connects to the screen; the reason when it cannot.
    virtual std::optional<std::string> open() = 0;
    // Waits for the next image (paced by the source) into `frame`. Nothing with `frame` filled;
    // the reason when capture broke for good. Returns soon after `stopping` is set, possibly
    // without a frame (then `frame.pixels` is empty).
    virtual std::optional<std::string> next(CapturedFrame& frame,
                                            const std::atomic<bool>& stopping) = 0;
};

}  // namespace corvane::host
