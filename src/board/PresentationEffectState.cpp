/*
 * Keeps the effect switches and recent click highlights as immutable states, and computes how each
 * highlight looks at a given time. Radius, opacity and expiry all derive from one clamped age, so
 * they agree with each other. Changes build a new state through the constructor, which enforces
 * the highlight limit.
 */
#include "board/PresentationEffectState.h"

#include <algorithm>
#include <utility>

namespace corvane {
namespace {

std::vector<PresentationClickHighlight> newestHighlights(
    std::vector<PresentationClickHighlight> highlights) {
    if (highlights.size() > PresentationEffectState::kMaxClickHighlights) {
        // New highlights are added at the end, so the surplus is cut from the front: of 10
        // highlights the first 2 go.
        highlights.erase(highlights.begin(),
                         highlights.end() - static_cast<std::ptrdiff_t>(
                                                PresentationEffectState::kMaxClickHighlights));
    }
    return highlights;
}

}  // namespace

PresentationEffectSettings PresentationEffectSettings::copyWith(const Changes& changes) const {
    // An unset field keeps the current value, while an explicit false still switches the effect
    // off.
    return PresentationEffectSettings(
        changes.cursorHaloEnabled.value_or(cursorHaloEnabled_),
        changes.spotlightEnabled.value_or(spotlightEnabled_),
        changes.clickHighlightEnabled.value_or(clickHighlightEnabled_));
}

bool PresentationEffectSettings::showCursorHalo(InteractionMode mode) const {
    return cursorHaloEnabled_ && mode != InteractionMode::temporaryAnnotating;
}

bool PresentationEffectSettings::showSpotlight(InteractionMode mode) const {
    return spotlightEnabled_ && mode != InteractionMode::temporaryAnnotating;
}

Duration PresentationClickHighlight::ageAt(Instant now) const {
    // A click later than `now` counts as just made, which keeps progress from going negative.
    return std::max(elapsedBetween(timestamp_, now), Duration::zero());
}

bool PresentationClickHighlight::isExpiredAt(Instant now) const {
    // At exactly 650 ms a highlight is expired, the same moment its progress reaches 1 and its
    // opacity 0.
    return ageAt(now) >= kDuration;
}

double PresentationClickHighlight::progressAt(Instant now) const {
    // Both counts become doubles before dividing, as integer division would give 0 until the very
    // end.
    const double progress =
        static_cast<double>(ageAt(now).count()) / static_cast<double>(kDuration.count());
    return std::clamp(progress, 0.0, 1.0);
}

double PresentationClickHighlight::radiusAt(Instant now) const {
    // Halfway, at 325 ms, progress is 0.5 and the radius is 25.
    return 12.0 + 26.0 * progressAt(now);
}

double PresentationClickHighlight::opacityAt(Instant now) const {
    return 1.0 - progressAt(now);
}

PresentationEffectStatePtr PresentationEffectState::initial() {
    return std::make_shared<const PresentationEffectState>(
        Key{}, PresentationEffectSettings{}, std::vector<PresentationClickHighlight>{});
}

// The limit is applied here, so callers may pass a longer vector. `Key` is private to the class
// but lets `make_shared` reach this public constructor.
PresentationEffectState::PresentationEffectState(
    Key, PresentationEffectSettings settings,
    std::vector<PresentationClickHighlight> clickHighlights)
    : settings_(settings), clickHighlights_(newestHighlights(std::move(clickHighlights))) {}

PresentationEffectStatePtr PresentationEffectState::copyWith(const Changes& changes) const {
    return std::make_shared<const PresentationEffectState>(
        Key{}, changes.settings.value_or(settings_),
        changes.clickHighlights.value_or(clickHighlights_));
}

PresentationEffectStatePtr PresentationEffectState::registerClick(BoardPoint point,
                                                                  Instant now) const {
    if (!settings_.allowClickHighlight()) {
        // Returning the same object lets callers detect by identity that nothing changed; it
        // requires the state to be owned by a shared pointer.
        return shared_from_this();
    }
    std::vector<PresentationClickHighlight> highlights;
    highlights.reserve(clickHighlights_.size() + 1);
    highlights.insert(highlights.end(), clickHighlights_.begin(), clickHighlights_.end());
    // With eight highlights held this makes nine, and the constructor then drops the oldest.
    highlights.emplace_back(point, now);
    return std::make_shared<const PresentationEffectState>(Key{}, settings_, std::move(highlights));
}

bool PresentationEffectState::hasActiveClickHighlights(Instant now) const {
    return std::any_of(
        clickHighlights_.begin(), clickHighlights_.end(),
        [now](const PresentationClickHighlight& highlight) { return !highlight.isExpiredAt(now); });
}

PresentationEffectStatePtr PresentationEffectState::pruneExpired(Instant now) const {
    std::vector<PresentationClickHighlight> kept;
    kept.reserve(clickHighlights_.size());
    for (const PresentationClickHighlight& highlight : clickHighlights_) {
        if (!highlight.isExpiredAt(now)) {
            kept.push_back(highlight);
        }
    }
    // Items are only ever left out, so an equal count means nothing expired and the existing state
    // can be returned.
    if (kept.size() == clickHighlights_.size()) {
        return shared_from_this();
    }
    return std::make_shared<const PresentationEffectState>(Key{}, settings_, std::move(kept));
}

}  // namespace corvane
