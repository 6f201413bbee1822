#pragma once

#include "host/window/ScreenSource.h"

namespace corvane::host {

// The toolkit's screens, each with its RandR output number (matched by output name), and the
// screen of the window that has the keyboard focus.
class QtScreenSource final : public ScreenSource {
  public:
    std::vector<ScreenDescription> screens() const override;
    std::optional<std::size_t> mainScreenIndex() const override;
};

}  // namespace corvane::host
