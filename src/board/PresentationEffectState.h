#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "board/BoardPoint.h"
#include "board/BoardState.h"
#include "time/Instant.h"

namespace corvane {

// Which presentation effects are switched on. Compares by value.
class PresentationEffectSettings {
  public:
    struct Changes {
        std::optional<bool> cursorHaloEnabled{};
        std::optional<bool> spotlightEnabled{};
        std::optional<bool> clickHighlightEnabled{};
    };

    constexpr PresentationEffectSettings() = default;
    constexpr PresentationEffectSettings(bool cursorHaloEnabled, bool spotlightEnabled,
                                         bool clickHighlightEnabled)
        : cursorHaloEnabled_(cursorHaloEnabled),
          spotlightEnabled_(spotlightEnabled),
          clickHighlightEnabled_(clickHighlightEnabled) {}

    bool cursorHaloEnabled() const { return cursorHaloEnabled_; }
    bool spotlightEnabled() const { return spotlightEnabled_; }
    bool clickHighlightEnabled() const { return clickHighlightEnabled_; }

    PresentationEffectSettings copyWith(const Changes& changes) const;

    // The halo and the spotlight stay out of the way while temporary annotating.
    bool showCursorHalo(InteractionMode mode) const;
    bool showSpotlight(InteractionMode mode) const;
    // Click highlights follow their flag in every mode.
    bool allowClickHighlight() const { return clickHighlightEnabled_; }

    friend bool operator==(const PresentationEffectSettings&,
                           const PresentationEffectSettings&) = default;

  private:
    bool cursorHaloEnabled_ = true;
    bool spotlightEnabled_ = false;
    bool clickHighlightEnabled_ = true;
};

// An expanding ring at a click, animating for 650 ms.
class PresentationClickHighlight {
  public:
    static constexpr Duration kDuration = std::chrono::milliseconds(650);

    PresentationClickHighlight(BoardPoint point, Instant timestamp)
        : point_(point), timestamp_(timestamp) {}

    BoardPoint point() const { return point_; }
    Instant timestamp() const { return timestamp_; }
    Duration duration() const { return kDuration; }

    // now − timestamp, or zero when the click lies after `now`.
    Duration ageAt(Instant now) const;
    // Expired once the age has reached the duration.
    bool isExpiredAt(Instant now) const;
    // age / duration clamped to 0..1.
    double progressAt(Instant now) const;
    // Grows from 12 to 38 logical pixels.
    double radiusAt(Instant now) const;
    // 1 − progress.
    double opacityAt(Instant now) const;

  private:
    BoardPoint point_;
    Instant timestamp_;
};

class PresentationEffectState;
using PresentationEffectStatePtr = std::shared_ptr<const PresentationEffectState>;

// The switched-on effects and the click highlights still animating (the oldest first, at most
// eight). Immutable and compared by identity: `registerClick` and `pruneExpired` return the very
// state they were called on when nothing changes. Always held as `PresentationEffectStatePtr`.
class PresentationEffectState : public std::enable_shared_from_this<PresentationEffectState> {
    struct Key {
        explicit Key() = default;
    };

  public:
    static constexpr std::size_t kMaxClickHighlights = 8;

    struct Changes {
        std::optional<PresentationEffectSettings> settings{};
        std::optional<std::vector<PresentationClickHighlight>> clickHighlights{};
    };

    // The default settings and no highlights.
    static PresentationEffectStatePtr initial();

    PresentationEffectState(Key, PresentationEffectSettings settings,
                            std::vector<PresentationClickHighlight> clickHighlights);

    const PresentationEffectSettings& settings() const { return settings_; }
    const std::vector<PresentationClickHighlight>& clickHighlights() const {
        return clickHighlights_;
    }

    // Always a new state; given highlights beyond the newest eight are dropped.
    PresentationEffectStatePtr copyWith(const Changes& changes) const;

    // A new highlight at `point`, dropping the oldest beyond eight; the same state when click
    // highlights are switched off.
    PresentationEffectStatePtr registerClick(BoardPoint point, Instant now) const;
    bool hasActiveClickHighlights(Instant now) const;
    // The highlights not expired at `now`; the same state when none has expired.
    PresentationEffectStatePtr pruneExpired(Instant now) const;

  private:
    PresentationEffectSettings settings_;
    std::vector<PresentationClickHighlight> clickHighlights_;
};

}  // namespace corvane
