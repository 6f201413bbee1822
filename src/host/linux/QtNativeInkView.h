#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <memory>

#include "host/ink/NativeInkView.h"

namespace corvane::host {

class NativeInkLayerWidget;

// The native ink layer as a child widget laid over the App's view: transparent, never taking
// pointer input, resizing with its parent. The ink is drawn into an image of the layer's own at
// the contents scale, which is then laid over the App's pixels: an erase mask clears the ink,
// never the board beneath it.
class QtNativeInkView final : public NativeInkView {
  public:
    explicit QtNativeInkView(QWidget& parent);
    ~QtNativeInkView() override;

    void bringToFront() override;
    void setFrame(const Rect& frame) override;
    void setContentsScale(double scale) override;
    void setHidden(bool hidden) override;
    bool isHidden() const override;
    bool hasBackingSurface() const override;
    void clearContents() override;
    void replaceContent(std::vector<NativeProcessedInkFrame> frames,
                        std::vector<NativeInkTileFrame> tileFrames) override;
    void appendContent(std::vector<NativeProcessedInkFrame> frames,
                       std::vector<NativeInkTileFrame> tileFrames,
                       std::optional<Rect> dirty) override;

    // The bytes of the layer's own image: none while it has no ink to show.
    std::size_t heldImageBytes() const;

  private:
    // The parent deletes the widget with itself; the pointer then reads null.
    QPointer<NativeInkLayerWidget> widget_;
};

// The window's content view as the parent of the ink layer.
class ContentViewInkParent final : public NativeInkViewParent {
  public:
    explicit ContentViewInkParent(QWidget& contentView) : contentView_(&contentView) {}

    Rect bounds() const override;
    std::unique_ptr<NativeInkView> createInkView() override;

  private:
    QPointer<QWidget> contentView_;
};

}  // namespace corvane::host
