// The board page's split of the ink between the host's native ink layer and the in-app surface:
// the native layer paints every item it can, the surface only the rest, so that each item is
// drawn exactly once.
#include <cmath>

#include "rendering/BoardRenderCommandBuilder.h"
#include "settings/SettingsHash.h"
#include "ui/BoardShellPage.h"

namespace corvane {

namespace {

// Decides which ink the native layer paints and what is left to the surface. Paintability checks
// build a render command list from a session and pass it to the host callback
// canNativeInkPaintFrame; the answers are kept under a signature, or under the session and
// viewport, to spare repeated host calls. The suppression queries combine routing eligibility with
// nativeInkPaintingActive_ and nativeInkFramePaintable_. Their result, passed on as `hides`,
// selects the session and the current item handed to the surface.
void addStyle(SettingsHash& hash, const ToolStyle& style) {
    // Each of these values separates one cached answer from another, so a style property that can
    // change the host's answer has to be added here as well.
    hash.add(style.argbColor())
        .add(style.thickness())
        .add(style.opacity())
        .add(style.brushPresetId())
        .add(style.brushKind())
        .add(style.startTaper())
        .add(style.endTaper())
        .add(style.velocityOpacity())
        .add(style.footprintAspectRatio())
        .add(style.rotationDegrees())
        .add(style.hardness())
        .add(style.grain());
}

// What sets one item of a kind apart from another of the same style for the native layer;
// never its geometry.
void addKindValue(SettingsHash& hash, const BoardItem& item) {
    // A stroke adds just a fixed word: with one style, a stroke of 2 samples and one of 200 share
    // a cached answer. A kind without a branch adds nothing and is told apart by the item kind
    // that the caller hashes.
    if (item.asStroke() != nullptr) {
        hash.add(std::string_view("stroke"));
    } else if (const ShapeItem* shape = item.asShape()) {
        hash.add(shape->shapeKind());
    } else if (const NumberedMarkerItem* marker = item.asNumberedMarker()) {
        hash.add(marker->radius());
    } else if (const TextAnnotationItem* text = item.asTextAnnotation()) {
        hash.add(text->fontSize());
    }
}

bool isPositiveFinite(double value) {
    // The finite test is needed for infinity, which would pass the comparison with zero; NaN fails
    // both.
    return std::isfinite(value) && value > 0.0;
}

}  // namespace

bool BoardShellPage::nativeInkRoutingEligible(QSizeF size) const {
    const BoardSession& current = *session();
    return bootstrap_->nativeCompositorInk && current.visibility() == BoardVisibility::visible &&
           current.backgroundMode() == BoardBackgroundMode::transparent &&
           isPositiveFinite(size.width()) && isPositiveFinite(size.height());
}

// Asks the host about one item by itself and remembers the answer by signature, so the next item
// with the same look, role and viewport costs no command build. Without an item or an eligible
// board the answer is false and nothing is cached.
bool BoardShellPage::canNativeInkPaintSingleItem(const BoardItemPtr& item, bool asPreview) {
    const bool eligible = nativeInkRoutingEligible(viewportSize_);
    if (!item || !eligible) {
        return false;
    }
    SettingsHash signature;
    // The role is part of the key because the same item is built differently as a preview and as a
    // stored item.
    signature.add(asPreview)
        .add(item->kind())
        .add(item->tool())
        .add(eligible)
        .add(session()->backgroundMode())
        .add(viewportSize_.width())
        .add(viewportSize_.height());
    addStyle(signature, *item->style());
    addKindValue(signature, *item);
    if (const auto cached = itemPaintability_.find(signature.value());
        cached != itemPaintability_.end()) {
        return cached->second;
    }
    // As a preview the item goes in as the current item over an empty list; as a stored item it is
    // the whole list and there is no current item. The host thus judges the commands of the role
    // the item would be painted in.
    const BoardSessionPtr alone =
        session()->copyWith({.items = makeItemList(asPreview ? ItemList{} : ItemList{item})});
    const bool paintable = canNativeInkPaintCommands(*alone, asPreview ? item : nullptr);
    itemPaintability_.emplace(signature.value(), paintable);
    // A newly asked preview answer also fills the single slot read by
    // canNativeInkPaintCurrentPreview. Both use the same signature function, so that method finds
    // the answer for this item and viewport without asking again.
    if (asPreview) {
        currentPreviewSignature_ = currentPreviewSignature(viewportSize_, item);
        currentPreviewPaintable_ = paintable;
    }
    return paintable;
}

BoardItemPtr BoardShellPage::nativeInkRoutableCurrentItem() {
    const BoardItemPtr& item = drawingDraft_.item();
    return item && canRouteItemAsNativePreview(item) ? item : nullptr;
}

bool BoardShellPage::shouldDeferNativeCurrentPreview(const BoardItemPtr& item) {
    // A pen whose look depends on its direction has nothing the native layer could draw the
    // same way before the second sample; the surface keeps it until then.
    const StrokeItem* stroke = item ? item->asStroke() : nullptr;
    // A brush pen stroke with one sample is deferred, with two it no longer is. Items that are not
    // strokes, and a missing item, are never deferred.
    if (stroke == nullptr || stroke->samples().size() >= 2) {
        return false;
    }
    const BrushKind kind = item->style()->brushKind();
    return kind == BrushKind::brushPen || kind == BrushKind::calligraphyPen;
}

bool BoardShellPage::canNativeInkPaintCommands(const BoardSession& frameSession,
                                               const BoardItemPtr& currentItem) {
    // The callback is optional; without one the native layer counts as unable to paint, and the
    // ink stays with the surface.
    if (!bootstrap_->canNativeInkPaintFrame) {
        return false;
    }
    // The lifetimes and the current time go into the build, so the command list describes the ink
    // as it stands at this moment.
    const BoardRenderCommandList commands = BoardRenderCommandBuilder::instance().build(
        frameSession, FadingInkLifetime(fadingInkLifetime_),
        LaserTrailLifetime(laserTrailLifetime_), now(), currentItem);
    return bootstrap_->canNativeInkPaintFrame(commands);
}

bool BoardShellPage::canNativeInkPaintStoredFrame(QSizeF size) {
    // The session is compared as a pointer, so replacing it makes the next call ask the host
    // again, as does a new size.
    if (paintabilitySession_ == session() && paintabilityViewport_ == size &&
        storedFramePaintable_) {
        return *storedFramePaintable_;
    }
    const bool paintable = canNativeInkPaintCommands(*nativeInkSplit().native, nullptr);
    paintabilitySession_ = session();
    paintabilityViewport_ = size;
    storedFramePaintable_ = paintable;
    return paintable;
}

std::size_t BoardShellPage::currentPreviewSignature(QSizeF size, const BoardItemPtr& item) const {
    SettingsHash signature;
    // The samples of the item are left out on purpose of the key: a stroke growing from 2 to 200
    // samples in an unchanged session and viewport keeps its signature, and the host is not asked
    // for every sample.
    signature.add(session()).add(size.width()).add(size.height());
    if (item) {
        signature.add(item->kind()).add(item->tool());
        addStyle(signature, *item->style());
    }
    return signature.add(fadingInkLifetime_.count()).value();
}

bool BoardShellPage::canNativeInkPaintCurrentPreview(QSizeF size, const BoardItemPtr& item) {
    const std::size_t signature = currentPreviewSignature(size, item);
    // There is one slot, not a table: an answer for another signature replaces the previous one.
    if (currentPreviewSignature_ == signature && currentPreviewPaintable_) {
        return *currentPreviewPaintable_;
    }
    const bool paintable = canNativeInkPaintCommands(*nativeInkSplit().native, item);
    currentPreviewSignature_ = signature;
    currentPreviewPaintable_ = paintable;
    return paintable;
}

bool BoardShellPage::canNativeInkOwnCurrentFrame(QSizeF size) {
    if (nativeInkOptimisticSuppressionDisabled_ || !nativeInkRoutingEligible(size)) {
        return false;
    }
    // With a routable item being drawn, the frame to judge is the native share of the session plus
    // that item. Without one, or when the item belongs to the surface, the stored native share
    // alone decides.
    if (const BoardItemPtr item = nativeInkRoutableCurrentItem()) {
        return canNativeInkPaintCurrentPreview(size, item);
    }
    return canNativeInkPaintStoredFrame(size);
}

bool BoardShellPage::nativeInkCommitPreviewRequiresStoredPreflight() const {
    const BoardItemPtr& preview = nativeInkCommitState_.commitPreview();
    // All conditions must hold: a highlighter stroke with a brush other than the marker gives
    // false, as does having no commit preview.
    return preview && preview->asStroke() != nullptr && preview->tool() == ToolKind::highlighter &&
           preview->style()->brushKind() == BrushKind::marker;
}

bool BoardShellPage::nativeInkSuppressionAllowed() const {
    return session()->backgroundMode() == BoardBackgroundMode::transparent &&
           !nativeInkOptimisticSuppressionDisabled_ && nativeInkRoutingEligible(viewportSize_) &&
           nativeInkPaintingActive_;
}

bool BoardShellPage::nativeInkCurrentPreviewPaintable() {
    const BoardItemPtr item = nativeInkRoutableCurrentItem();
    return item && !shouldDeferNativeCurrentPreview(item) && nativeInkSuppressionAllowed() &&
           nativeInkFramePaintable_;
}

bool BoardShellPage::nativeInkHidesRoutableVellumInk() {
    const BoardItemPtr item = nativeInkRoutableCurrentItem();
    // A routable item that is not deferred must itself be paintable before the surface ink is
    // hidden. A deferred pen, or no routable item, leaves the decision to the stored ink.
    if (item && !shouldDeferNativeCurrentPreview(item)) {
        return nativeInkPaintingActive_ && nativeInkCurrentPreviewPaintable();
    }
    return nativeInkSuppressionAllowed() && nativeInkFramePaintable_;
}

bool BoardShellPage::canFullySuppressVellumInk() {
    const BoardItemPtr& item = drawingDraft_.item();
    // An item that cannot be routed has to be drawn by the surface, which therefore stays in use
    // even when the split leaves it no stored items.
    if (item && !canRouteItemAsNativePreview(item)) {
        return false;
    }
    return nativeInkSplit().vellum->items().empty();
}

BoardSessionPtr BoardShellPage::sessionForVellumSurface(bool hides) {
    // When the native ink is not hiding anything, the surface takes the whole session, not its
    // share, or the native share would be drawn by neither.
    return hides ? nativeInkSplit().vellum : session();
}

BoardItemPtr BoardShellPage::currentItemForVellumSurface(bool hides) {
    // An item being drawn takes precedence over a commit preview, and goes to the surface unless
    // the native layer is painting it now.
    if (const BoardItemPtr& item = drawingDraft_.item()) {
        const bool nativePaintsIt =
            nativeInkCurrentPreviewPaintable() && canRouteItemAsNativePreview(item);
        return nativePaintsIt ? nullptr : item;
    }
    const BoardItemPtr& preview = nativeInkCommitState_.commitPreview();
    // The preview is passed just when the surface shows its reduced session and the native layer
    // cannot route the item. Without hiding, the surface already has the full session.
    if (hides && preview && !canRouteItemAsNativePreview(preview)) {
        return preview;
    }
    return nullptr;
}

void BoardShellPage::forgetCurrentPreviewPaintability() {
    // The next preview check asks the host again, even if its signature has not changed.
    currentPreviewSignature_.reset();
    currentPreviewPaintable_.reset();
}

}  // namespace corvane
