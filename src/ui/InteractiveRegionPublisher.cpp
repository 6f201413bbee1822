/*
 * Sends region lists to the host and lets the answer to the newest one update the records of what
 * the host holds and what it refused. publish checks a request against those records and the one
 * in flight, then numbers what it sends. settle ignores an answer that bears an older number, so a
 * late reply to a superseded request changes nothing.
 */
#include "ui/InteractiveRegionPublisher.h"

#include <utility>

namespace corvane {

InteractiveRegionPublisher::InteractiveRegionPublisher(Send send,
                                                       PanelRevision currentPanelRevision,
                                                       OnOutcome onOutcome)
    : send_(std::move(send)),
      currentPanelRevision_(std::move(currentPanelRevision)),
      onOutcome_(std::move(onOutcome)) {}

InteractiveRegionPublisher::~InteractiveRegionPublisher() {
    dispose();
}

InteractiveRegionPublisher::Decision InteractiveRegionPublisher::publish(Request request,
                                                                         bool retryFailed) {
    if (inFlight_ && inFlight_->regions == request.regions &&
        inFlight_->devicePixelRatio == request.devicePixelRatio &&
        inFlight_->panelRevision == request.panelRevision) {
        return Decision::sameInFlight;
    }
    // Checked only with nothing in flight: if A is applied and B is on its way, a request for A
    // must be sent again or the host would end up with B. The ratio is unset until something is
    // accepted, so even an empty first list is sent.
    if (!inFlight_ && request.regions == applied_ && appliedRatio_ == request.devicePixelRatio) {
        return Decision::alreadyApplied;
    }
    // The panel revision is left out here, so a new revision alone does not get a refused list
    // sent again.
    if (!retryFailed && rejected_ && rejected_->regions == request.regions &&
        rejected_->devicePixelRatio == request.devicePixelRatio) {
        return Decision::knownRejected;
    }
    const std::int64_t serial = ++serial_;
    // Replaces an older request still in flight, whose answer will no longer match the serial.
    inFlight_ = request;
    const toolkit::Future<bool> answer = [&] {
        try {
            return send_(request.regions, request.devicePixelRatio);
        } catch (...) {
            // Told like any other failed answer: in a turn of its own.
            return toolkit::Future<bool>::failed(std::current_exception(),
                                                 toolkit::Executor::requireCurrent());
        }
    }();
    answer.whenComplete([watch = life_.watch(), serial](const toolkit::Outcome<bool>& outcome) {
        InteractiveRegionPublisher* self = watch.get();
        if (self == nullptr) {
            return;
        }
        if (!outcome.hasValue()) {
            self->settle(serial, false, "unexpected");
        } else if (outcome.value()) {
            self->settle(serial, true, {});
        } else {
            self->settle(serial, false, "rejected");
        }
    });
    return Decision::sent;
}

void InteractiveRegionPublisher::settle(std::int64_t serial, bool accepted,
                                        std::string failureCode) {
    if (serial != serial_ || !inFlight_) {
        return;
    }
    Outcome outcome{.request = std::move(*inFlight_),
                    .accepted = accepted,
                    .failureCode = std::move(failureCode),
                    .sameRevision = false};
    inFlight_.reset();
    outcome.sameRevision = outcome.request.panelRevision == currentPanelRevision_();
    if (accepted) {
        applied_ = outcome.request.regions;
        appliedRatio_ = outcome.request.devicePixelRatio;
        rejected_.reset();
    } else {
        // Nothing counts as held by the host any more.
        applied_.clear();
        appliedRatio_.reset();
        // A refusal that arrives after the panel state has moved on is not remembered, so the same
        // list may be sent for the new state.
        if (outcome.sameRevision) {
            rejected_ = outcome.request;
        }
    }
    // Told last, with the records updated and nothing in flight, so the callback can publish
    // again.
    onOutcome_(outcome);
}

void InteractiveRegionPublisher::dispose() {
    life_.end();
}

}  // namespace corvane
