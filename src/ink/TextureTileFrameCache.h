#pragma once

#include <map>
#include <string>

#include "ink/InkTileFrame.h"

namespace corvane {

// A cache of ink tile frames by key. Nothing stores into it yet; the runtime clears it whenever
// it clears the host's native ink layer, so a later user starts from a clean cache.
class TextureTileFrameCache {
  public:
    bool empty() const { return frames_.empty(); }
    void clear() { frames_.clear(); }

  private:
    std::map<std::string, InkTileFrame, std::less<>> frames_;
};

}  // namespace corvane
