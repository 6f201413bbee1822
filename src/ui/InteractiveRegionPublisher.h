#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/runtime/AppBootstrap.h"
#include "toolkit/async/Future.h"
#include "toolkit/async/Lifeline.h"
#include "ui/DockedPanel.h"

namespace corvane {

// Sends the board page's interactive regions to the host, one request at a time as far as the
// outcome goes: a newer request supersedes the outcome of an older one. It does not resend what
// the host already holds or what is on its way, and a list the host refused is sent again only
// when asked to retry. What a refusal does to the page (rolling the panel back, suspending the
// board) is the page's business, told through the outcome.
class InteractiveRegionPublisher {
  public:
    struct Request {
        std::vector<OverlayInteractiveRegion> regions{};
        double devicePixelRatio = 1.0;
        // The docked panel the list was made for, and the revision of the panel state then.
        std::optional<DockedPanel> panel{};
        std::int64_t panelRevision = 0;
    };

    struct Outcome {
        Request request;
        bool accepted = false;
        // "rejected" for a refusal, "unexpected" for a failed call; empty when accepted.
        std::string failureCode;
        // The panel state did not change while the host answered.
        bool sameRevision = false;
    };

    enum class Decision : std::uint8_t {
        sent,
        // The same list, ratio and panel revision are on their way already.
        sameInFlight,
        // The host holds this list and ratio already.
        alreadyApplied,
        // The host refused this list and ratio last time; not retried.
        knownRejected,
    };

    using Send = std::function<toolkit::Future<bool>(std::vector<OverlayInteractiveRegion>,
                                                     double devicePixelRatio)>;
    using OnOutcome = std::function<void(const Outcome&)>;
    using PanelRevision = std::function<std::int64_t()>;

    InteractiveRegionPublisher(Send send, PanelRevision currentPanelRevision, OnOutcome onOutcome);
    ~InteractiveRegionPublisher();
    InteractiveRegionPublisher(const InteractiveRegionPublisher&) = delete;
    InteractiveRegionPublisher& operator=(const InteractiveRegionPublisher&) = delete;

    Decision publish(Request request, bool retryFailed);

    const std::optional<Request>& inFlight() const { return inFlight_; }
    const std::vector<OverlayInteractiveRegion>& appliedRegions() const { return applied_; }
    std::optional<double> appliedDevicePixelRatio() const { return appliedRatio_; }
    const std::optional<Request>& rejected() const { return rejected_; }
    std::int64_t serial() const { return serial_; }

    // No outcome is reported after this.
    void dispose();

  private:
    void settle(std::int64_t serial, bool accepted, std::string failureCode);

    Send send_;
    PanelRevision currentPanelRevision_;
    OnOutcome onOutcome_;
    toolkit::Lifeline<InteractiveRegionPublisher> life_{this};
    std::int64_t serial_ = 0;
    std::optional<Request> inFlight_;
    std::vector<OverlayInteractiveRegion> applied_;
    std::optional<double> appliedRatio_;
    std::optional<Request> rejected_;
};

}  // namespace corvane
