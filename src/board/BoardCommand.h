#pragma once

#include <memory>
#include <string>
#include <utility>

#include "board/BoardItem.h"
#include "board/BoardPoint.h"
#include "board/BoardSession.h"
#include "time/Instant.h"

namespace corvane {

// An operation on the board content. `apply` returns the resulting session, or the very session
// it was given when there is nothing to change. Every command but the fading-ink expiry takes
// its undo snapshot through `BoardSession::replaceItems`.
class BoardCommand {
  public:
    virtual ~BoardCommand() = default;
    virtual BoardSessionPtr apply(const BoardSessionPtr& session) const = 0;

  protected:
    BoardCommand() = default;
    BoardCommand(const BoardCommand&) = default;
    BoardCommand& operator=(const BoardCommand&) = default;
};

// Appends `item` after the current items through `replaceItems`; a null item changes nothing.
BoardSessionPtr appendBoardItem(const BoardSessionPtr& session, const BoardItemPtr& item);

// Adds one finished item of its kind; the runtime makes one per committed drawing.
template <class Item>
class AddItemCommand final : public BoardCommand {
  public:
    explicit AddItemCommand(std::shared_ptr<const Item> item) : item_(std::move(item)) {}

    const std::shared_ptr<const Item>& item() const { return item_; }

    BoardSessionPtr apply(const BoardSessionPtr& session) const override {
        return appendBoardItem(session, item_);
    }

  private:
    std::shared_ptr<const Item> item_;
};

using AddStrokeCommand = AddItemCommand<StrokeItem>;
using AddShapeCommand = AddItemCommand<ShapeItem>;
using AddTextAnnotationCommand = AddItemCommand<TextAnnotationItem>;
using AddNumberedMarkerCommand = AddItemCommand<NumberedMarkerItem>;

// Replaces the text of every text annotation with this id whose text differs, in one undo step;
// the same session when no text changes.
class UpdateTextAnnotationCommand final : public BoardCommand {
  public:
    UpdateTextAnnotationCommand(std::string id, std::string text)
        : id_(std::move(id)), text_(std::move(text)) {}

    const std::string& id() const { return id_; }
    const std::string& text() const { return text_; }

    BoardSessionPtr apply(const BoardSessionPtr& session) const override;

  private:
    std::string id_;
    std::string text_;
};

// Removes every item; the same session when the board is already empty.
class ClearBoardCommand final : public BoardCommand {
  public:
    // The one shared instance.
    static const std::shared_ptr<const ClearBoardCommand>& instance();

    ClearBoardCommand() = default;

    BoardSessionPtr apply(const BoardSessionPtr& session) const override;
};

// Removes every item an eraser of `radius` at `point` touches, in one undo step; the same
// session when it touches nothing.
class EraseAtCommand final : public BoardCommand {
  public:
    EraseAtCommand(BoardPoint point, double radius) : point_(point), radius_(radius) {}

    BoardPoint point() const { return point_; }
    double radius() const { return radius_; }

    BoardSessionPtr apply(const BoardSessionPtr& session) const override;

  private:
    BoardPoint point_;
    double radius_;
};

// Removes the fading-pen strokes that have expired at `now`. The one content change without an
// undo snapshot: both histories stay as they are, so undo can bring an expired stroke back until
// the next expiry removes it again. The same session when nothing has expired.
class ExpireFadingInkCommand final : public BoardCommand {
  public:
    ExpireFadingInkCommand(Instant now, Duration lifetime) : now_(now), lifetime_(lifetime) {}

    Instant now() const { return now_; }
    Duration lifetime() const { return lifetime_; }

    BoardSessionPtr apply(const BoardSessionPtr& session) const override;

  private:
    Instant now_;
    Duration lifetime_;
};

}  // namespace corvane
