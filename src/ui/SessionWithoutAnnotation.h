#pragma once

#include <optional>
#include <string>

#include "board/BoardSession.h"

namespace corvane {

// The session the board surface paints while a text annotation is edited in place: the editor
// shows its text, so the board leaves that one item out rather than draw it twice. The last
// result is kept, so frames that change neither the session nor the annotation hand the surface
// the same session, which it can tell by identity.
class SessionWithoutAnnotation {
  public:
    // `current` without the text annotation `omitted`; `current` itself when none is omitted or
    // the board does not hold it.
    BoardSessionPtr of(const BoardSessionPtr& current, const std::optional<std::string>& omitted);

  private:
    BoardSessionPtr source_;
    std::string omits_;
    BoardSessionPtr result_;
};

}  // namespace corvane
