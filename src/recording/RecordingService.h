#pragma once

#include <cstdint>
#include <string>

#include "platform/PlatformCallResult.h"
#include "recording/RecordingCapabilities.h"
#include "recording/RecordingConfig.h"
#include "recording/RecordingStatus.h"
#include "toolkit/async/Future.h"
#include "toolkit/async/Stream.h"

namespace corvane {

// Screen recording by the host.
class RecordingService {
  public:
    template <class T>
    using Answer = toolkit::Future<PlatformCallResult<T>>;

    virtual ~RecordingService() = default;

    // The host's status reports; a new listener hears the current (idle) status first.
    virtual toolkit::Stream<RecordingStatus> status() = 0;
    // The screen-recording permission, asked without a prompt.
    virtual Answer<RecordingPermissionState> permissionState() = 0;
    virtual Answer<RecordingCapabilities> getCapabilities() = 0;
    // Starts recording into the configuration's output path.
    virtual Answer<RecordingStatus> start(const RecordingConfig& config) = 0;
    // Stops and finishes the file.
    virtual Answer<RecordingResult> stop() = 0;
    // Free bytes on the volume that holds the path.
    virtual Answer<std::int64_t> availableBytesForOutputPath(const std::string& outputPath) = 0;
};

}  // namespace corvane
