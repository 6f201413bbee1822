/*
 * Grabs a screen rectangle through an FFmpeg input and copies each packet into the caller's frame.
 * open() must succeed before next(), which reads through the input and the packet made there. Both
 * return an error text on failure and nothing otherwise, so next() shows by empty pixels that no
 * frame came.
 */
#include "host/recording/linux/X11GrabFrameSource.h"

#include <utility>

#include "host/recording/linux/FfmpegError.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace corvane::host {

X11GrabFrameSource::X11GrabFrameSource(std::string display, const PixelRect& area, int fps)
    : display_(std::move(display)), area_(area), fps_(fps) {}

X11GrabFrameSource::~X11GrabFrameSource() {
    // Both calls accept null, so an object never opened, or opened only in part, is released the
    // same way.
    av_packet_free(&packet_);
    avformat_close_input(&input_);
}

std::optional<std::string> X11GrabFrameSource::open() {
    // Devices are found by name only once registered.
    avdevice_register_all();
    const AVInputFormat* grab = av_find_input_format("x11grab");
    if (grab == nullptr) {
        return std::string("the x11grab device is missing");
    }
    AVDictionary* options = nullptr;
    const std::string size = std::to_string(area_.width) + "x" + std::to_string(area_.height);
    av_dict_set(&options, "video_size", size.c_str(), 0);
    av_dict_set(&options, "framerate", std::to_string(fps_).c_str(), 0);
    av_dict_set(&options, "draw_mouse", "1", 0);
    // The offset follows the display name: ":0" with x 100 and y 50 gives ":0+100,50".
    const std::string url =
        display_ + "+" + std::to_string(area_.x) + "," + std::to_string(area_.y);
    const int opened = avformat_open_input(&input_, url.c_str(), grab, &options);
    // Opening leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (opened < 0) {
        return ffmpegError(opened);
    }
    packet_ = av_packet_alloc();
    if (packet_ == nullptr || input_->nb_streams < 1) {
        return std::string("the screen offers no image");
    }
    return std::nullopt;
}

std::optional<std::string> X11GrabFrameSource::next(CapturedFrame& frame,
                                                    const std::atomic<bool>& stopping) {
    frame.pixels.clear();
    if (stopping) {
        return std::nullopt;
    }
    // The device sleeps until the next frame is due, so a stop waits at most one interval.
    const int read = av_read_frame(input_, packet_);
    // No frame is ready yet: not an error, and the caller may ask again.
    if (read == AVERROR(EAGAIN)) {
        return std::nullopt;
    }
    if (read < 0) {
        return ffmpegError(read);
    }
    const AVCodecParameters* parameters = input_->streams[0]->codecpar;
    frame.width = parameters->width;
    frame.height = parameters->height;
    frame.pixelFormat = parameters->format;
    // Bytes per row, taken from the packet: 8294400 bytes over 1080 rows give 7680.
    frame.stride = frame.height > 0 ? packet_->size / frame.height : 0;
    frame.pixels.assign(packet_->data, packet_->data + packet_->size);
    // The pixels are copied by now; without this, the next read would overwrite the reference and
    // leak its buffer.
    av_packet_unref(packet_);
    return std::nullopt;
}

}  // namespace corvane::host
