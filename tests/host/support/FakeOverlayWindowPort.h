#pragma once

#include <optional>
#include <vector>

#include "host/window/OverlayWindowPort.h"

namespace corvane::host::testing {

// The window system as a record: every request changes a field the test reads, and the test
// sets what the window system would report (pointer, pixel ratio, compositing manager, focus).
class FakeOverlayWindowPort final : public OverlayWindowPort {
  public:
    void setObserver(Observer* observer) override { observer_ = observer; }
    Observer* observer() const { return observer_; }

    bool isVisible() const override { return visible; }
    void orderFrontRegardless() override {
        visible = true;
        ++raises;
    }
    void orderOut() override { visible = false; }
    void setKeptAbove(bool above) override { keptAbove = above; }
    void setDecorated(bool value) override { decorated = value; }
    void setOpaque(bool value) override { opaque = value; }
    void joinAllDesktops() override { ++desktopJoins; }
    PixelRect frame() const override { return windowFrame; }
    void setFrame(const PixelRect& value) override { windowFrame = value; }
    double devicePixelRatio() const override { return pixelRatio; }
    std::optional<Point> pointerLocation() const override { return pointer; }
    void setInputShape(const std::optional<std::vector<PixelRect>>& shape) override {
        inputShape = shape;
        ++shapeChanges;
    }
    bool compositingManagerRunning() const override { return compositing; }
    void activateForTextInput() override {
        visible = true;
        ++activations;
    }
    void endTextInput() override { ++textInputEnds; }
    // Focus arrives once the test has asked hasKeyboardFocus `focusAfterQueries` times.
    bool hasKeyboardFocus() const override {
        ++focusQueries;
        return focusAfterQueries && focusQueries > *focusAfterQueries;
    }
    void focusContentView() override { ++contentFocusRequests; }

    // What the window system holds.
    bool visible = false;
    bool keptAbove = false;
    bool decorated = true;
    bool opaque = true;
    int desktopJoins = 0;
    int raises = 0;
    PixelRect windowFrame{0, 0, 800, 600};
    std::optional<std::vector<PixelRect>> inputShape;
    int shapeChanges = 0;
    int activations = 0;
    int textInputEnds = 0;
    int contentFocusRequests = 0;

    // What the window system reports.
    double pixelRatio = 1;
    std::optional<Point> pointer;
    bool compositing = true;
    std::optional<int> focusAfterQueries = 0;
    mutable int focusQueries = 0;

  private:
    Observer* observer_ = nullptr;
};

}  // namespace corvane::host::testing
