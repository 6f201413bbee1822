#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/controllers/RecordingController.h"
#include "app/controllers/RecordingOutputPathPlanner.h"
#include "app/controllers/RecordingStartOptions.h"
#include "app/controllers/RecordingStoragePreflight.h"
#include "app/controllers/RecordingTargetSelector.h"
#include "recording/RecordingConfig.h"
#include "toolkit/async/Future.h"

namespace corvane {

// One recording to start, before its display and file are known.
struct RecordingStartRequest {
    std::string outputDirectory;
    std::string nameStem = std::string(RecordingOutputPathPlanner::kDefaultNameStem);
    std::optional<std::string> displayId;
    RecordingVideoProfile videoProfile;
    bool includeMicrophone = false;
    bool includeSystemAudio = false;
    bool includeOverlay = true;
};

// Starts a recording step by step: the display, the file's path, the configuration, the room on
// its volume, then the controller. The first failure ends the start with a failed status; a
// start while a recording runs is refused at once and leaves that recording alone.
class RecordingStartCoordinator {
  public:
    using StatusResult = RecordingController::StatusResult;

    struct Collaborators {
        RecordingTargetSelector targetSelector;
        RecordingOutputPathPlanner pathPlanner;
        RecordingStoragePreflight storagePreflight;
        std::shared_ptr<RecordingController> controller;  // not null
    };

    explicit RecordingStartCoordinator(Collaborators collaborators)
        : state_(std::make_shared<const Collaborators>(std::move(collaborators))) {}

    toolkit::Future<StatusResult> start(RecordingStartRequest request) const;

  private:
    std::shared_ptr<const Collaborators> state_;
};

}  // namespace corvane
