/*
 * Turns an FFmpeg error code into text by way of a zero-filled stack buffer.
 */
#include "host/recording/linux/FfmpegError.h"

extern "C" {
#include <libavutil/error.h>
}

namespace corvane::host {

std::string ffmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace corvane::host
