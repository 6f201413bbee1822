#pragma once

#include <string>

#include "host/recording/linux/FrameSource.h"
#include "host/window/HostGeometry.h"

struct AVFormatContext;
struct AVPacket;

namespace corvane::host {

// A rectangle of an X11 screen, grabbed by FFmpeg's x11grab device at a fixed rate, the pointer
// drawn in.
class X11GrabFrameSource final : public FrameSource {
  public:
    // `display`: the X11 display name (DISPLAY); `area` in the screen's pixels.
    X11GrabFrameSource(std::string display, const PixelRect& area, int fps);
    ~X11GrabFrameSource() override;
    X11GrabFrameSource(const X11GrabFrameSource&) = delete;
    X11GrabFrameSource& operator=(const X11GrabFrameSource&) = delete;

    std::optional<std::string> open() override;
    std::optional<std::string> next(CapturedFrame& frame,
                                    const std::atomic<bool>& stopping) override;

  private:
    std::string display_;
    PixelRect area_;
    int fps_;
    AVFormatContext* input_ = nullptr;
    AVPacket* packet_ = nullptr;
};

}  // namespace corvane::host
