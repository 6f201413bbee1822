#pragma once

#include <string>

namespace corvane::host {

// FFmpeg's description of one of its error codes.
std::string ffmpegError(int code);

}  // namespace corvane::host
