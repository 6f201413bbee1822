/*
 * Fetches the host's displays, sets aside those that cannot be recorded, and answers with the id
 * of one of the rest or with a failure giving the reason. `resolveTarget` deals with the host's
 * answer and hands a good list to `chooseFrom`, which picks from it without calling the host. The
 * selector keeps no list between requests.
 */
#include "app/controllers/RecordingTargetSelector.h"

#include <algorithm>
#include <vector>

#include "app/controllers/RecordingController.h"
#include "toolkit/text/WhiteSpace.h"

namespace corvane {

namespace {

using TargetResult = RecordingTargetSelector::TargetResult;

// A display a recording can capture: named, with an area and a positive scale.
bool isRecordable(const DisplayInfo& display) {
    return !toolkit::trimWhiteSpace(display.displayId).empty() && display.bounds.width > 0.0 &&
           display.bounds.height > 0.0 && display.scaleFactor > 0.0;
}

TargetResult chooseFrom(const std::vector<DisplayInfo>& displays,
                        const std::optional<std::string>& displayId) {
    // Pointers into `displays`, which is not changed while they are in use. They keep the host's
    // order, and that order settles the choice between several primaries or none.
    std::vector<const DisplayInfo*> usable;
    for (const DisplayInfo& display : displays) {
        if (isRecordable(display)) {
            usable.push_back(&display);
        }
    }
    if (usable.empty()) {
        return TargetResult::failed(
            {RecordingFailureReason::unsupported, "No recordable display is available."});
    }
    const std::string requested =
        displayId ? std::string(toolkit::trimWhiteSpace(*displayId)) : std::string();
    // A named display that is missing is a failure, not a reason to fall back, so the recording
    // does not silently capture another screen.
    if (!requested.empty()) {
        const auto found = std::find_if(usable.begin(), usable.end(), [&](const DisplayInfo* d) {
            return d->displayId == requested;
        });
        if (found == usable.end()) {
            return TargetResult::failed(
                {RecordingFailureReason::invalidConfig,
                 "Recording target display is unavailable: " + requested + "."});
        }
        return TargetResult::success({(*found)->displayId});
    }
    const auto primary =
        std::find_if(usable.begin(), usable.end(), [](const DisplayInfo* d) { return d->primary; });
    // With usable displays A, B (primary) and C (primary) the answer is B; with no primary among
    // them it is A.
    return TargetResult::success(
        {(primary != usable.end() ? *primary : usable.front())->displayId});
}

}  // namespace

toolkit::Future<TargetResult> RecordingTargetSelector::resolveTarget(
    std::optional<std::string> displayId) const {
    // The id moves into the callback because the host may answer after this call has returned.
    return displays_->getDisplays().then(
        [displayId =
             std::move(displayId)](const PlatformCallResult<std::vector<DisplayInfo>>& answer) {
            // A success that carries no list counts as a failure too, so the dereference below has
            // a value.
            if (!answer.isSuccess() || !answer.value()) {
                return TargetResult::failed(RecordingController::failureFromHost(
                    answer.failure(), RecordingFailureReader::targetSelector));
            }
            return chooseFrom(*answer.value(), displayId);
        });
}

}  // namespace corvane
