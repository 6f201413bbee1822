/*
 * Replaces the screen, permission, pointer and ink view services with objects a test can steer and
 * inspect. What a service reports comes from public fields the test sets, and requests are counted
 * or stored in public fields it reads afterwards. For ink, the parent creates a view together with
 * a shared record, the view writes its state there, and the test reads it through the parent.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ink/NativeInkView.h"
#include "host/window/PermissionProbe.h"
#include "host/window/PointerCapture.h"
#include "host/window/ScreenSource.h"

namespace corvane::host::testing {

// Starts with no screens and no main one. The two fields are not checked against each other, so a
// test that sets main must keep it within list.
class FakeScreenSource final : public ScreenSource {
  public:
    std::vector<ScreenDescription> screens() const override { return list; }
    std::optional<std::size_t> mainScreenIndex() const override { return main; }

    std::vector<ScreenDescription> list;
    std::optional<std::size_t> main;
};

class FakePermissionProbe final : public PermissionProbe {
  public:
    PermissionState current() const override { return state; }
    // Only counts the request; the state stays as it is until the test changes it.
    void requestAccessibility() override { ++requests; }

    PermissionState state{true, "granted"};
    int requests = 0;
};

// Pointer events come when the test sends them, while watched.
class FakePointerCapture final : public PointerCapture {
  public:
    void start(Handler newHandler) override {
        handler = std::move(newHandler);
        ++starts;
    }
    // Emptying the handler lets a test see that watching has ended, and it must not send events
    // then. The count of starts is kept.
    void stop() override { handler = nullptr; }

    Handler handler;
    int starts = 0;
};

// What the ink layer's view was last told; shared with the test so it outlives the view.
struct FakeInkViewRecord {
    bool alive = false;
    Rect frame;
    double contentsScale = 0;
    bool hidden = false;
    int clears = 0;
    int raises = 0;
    // What the view would draw, and the region last marked for redrawing (none: the whole view).
    std::vector<NativeProcessedInkFrame> frames;
    std::vector<NativeInkTileFrame> tileFrames;
    std::optional<Rect> dirty;
};

class FakeNativeInkView final : public NativeInkView {
  public:
    explicit FakeNativeInkView(std::shared_ptr<FakeInkViewRecord> record)
        : record_(std::move(record)) {
        record_->alive = true;
    }
    ~FakeNativeInkView() override { record_->alive = false; }

    void bringToFront() override { ++record_->raises; }
    void setFrame(const Rect& frame) override { record_->frame = frame; }
    void setContentsScale(double scale) override { record_->contentsScale = scale; }
    void setHidden(bool hidden) override { record_->hidden = hidden; }
    bool isHidden() const override { return record_->hidden; }
    bool hasBackingSurface() const override { return true; }
    // Drops what would be drawn but leaves the frame, scale and visibility alone.
    void clearContents() override {
        ++record_->clears;
        record_->frames.clear();
        record_->tileFrames.clear();
        record_->dirty.reset();
    }
    void replaceContent(std::vector<NativeProcessedInkFrame> frames,
                        std::vector<NativeInkTileFrame> tileFrames) override {
        record_->frames = std::move(frames);
        record_->tileFrames = std::move(tileFrames);
        // The new content replaces all of the old, so no partial region applies.
        record_->dirty.reset();
    }
    void appendContent(std::vector<NativeProcessedInkFrame> frames,
                       std::vector<NativeInkTileFrame> tileFrames,
                       std::optional<Rect> dirty) override {
        record_->frames.insert(record_->frames.end(), frames.begin(), frames.end());
        record_->tileFrames.insert(record_->tileFrames.end(), tileFrames.begin(), tileFrames.end());
        // Frames add up over several appends, but the region is that of the latest call, not a
        // union.
        record_->dirty = dirty;
    }

  private:
    std::shared_ptr<FakeInkViewRecord> record_;
};

class FakeInkViewParent final : public NativeInkViewParent {
  public:
    Rect bounds() const override { return parentBounds; }
    std::unique_ptr<NativeInkView> createInkView() override {
        ++created;
        // Each view gets a fresh record, so a test that kept the earlier pointer still sees the
        // earlier view's last state.
        view = std::make_shared<FakeInkViewRecord>();
        view->frame = parentBounds;
        return std::make_unique<FakeNativeInkView>(view);
    }

    Rect parentBounds{0, 0, 800, 600};
    int created = 0;
    // Null until the first view is made.
    std::shared_ptr<FakeInkViewRecord> view;  // the last view made
};

}  // namespace corvane::host::testing
