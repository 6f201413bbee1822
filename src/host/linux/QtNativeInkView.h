#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "host/NativeInkView.h"

namespace corvane::host {

// The native ink layer as a child widget laid over the App's view: transparent, never taking
// pointer input, resizing with its parent. It draws nothing until submitted frames are drawn.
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

  private:
    // The parent deletes the widget with itself; the pointer then reads null.
    QPointer<QWidget> widget_;
    double contentsScale_ = 1;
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
