#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "host/ink/NativeProcessedInkSubmission.h"
#include "host/window/HostGeometry.h"

namespace corvane::host {

// The transparent layer the native ink is drawn into, laid over the App's view. It never takes
// pointer input. Destroying it removes it from its parent along with what it draws.
class NativeInkView {
  public:
    virtual ~NativeInkView() = default;

    // Puts the view back on top of everything else its parent holds.
    virtual void bringToFront() = 0;
    // In the parent's logical pixels.
    virtual void setFrame(const Rect& frame) = 0;
    // Backing pixels per logical pixel.
    virtual void setContentsScale(double scale) = 0;
    virtual void setHidden(bool hidden) = 0;
    virtual bool isHidden() const = 0;
    // The view has a surface to draw into.
    virtual bool hasBackingSurface() const = 0;
    // Drops everything drawn: nothing stale shows until the next draw.
    virtual void clearContents() = 0;
    // What the view draws becomes these frames; the whole view is redrawn.
    virtual void replaceContent(std::vector<NativeProcessedInkFrame> frames,
                                std::vector<NativeInkTileFrame> tileFrames) = 0;
    // These frames are drawn after what the view holds; `dirty` (the whole view when none) is
    // redrawn.
    virtual void appendContent(std::vector<NativeProcessedInkFrame> frames,
                               std::vector<NativeInkTileFrame> tileFrames,
                               std::optional<Rect> dirty) = 0;
};

// The view the ink layer is laid over (the window's content view).
class NativeInkViewParent {
  public:
    virtual ~NativeInkViewParent() = default;

    virtual Rect bounds() const = 0;
    // A new ink view over the whole parent, resizing with it.
    virtual std::unique_ptr<NativeInkView> createInkView() = 0;
};

}  // namespace corvane::host
