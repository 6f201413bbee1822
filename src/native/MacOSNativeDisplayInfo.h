#pragma once

#include <string>
#include <vector>

#include "platform/DisplayInfo.h"
#include "toolkit/messaging/Value.h"

namespace corvane {

// The read form of one display map of "getDisplayTopology". "name" and "nativeDisplayId" are
// not read.
struct MacOSNativeDisplayInfo {
    std::string id;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double visibleX = 0.0;
    double visibleY = 0.0;
    double visibleWidth = 0.0;
    double visibleHeight = 0.0;
    double scaleFactor = 1.0;
    bool primary = false;

    // Malformed entries never fail: they read with these defaults and are not usable.
    static MacOSNativeDisplayInfo fromObject(const toolkit::Value& object);
    // One entry per list element in the host's order; a value that is not a list reads empty.
    static std::vector<MacOSNativeDisplayInfo> listFromObject(const toolkit::Value& object);

    DisplayInfo toDisplayInfo() const;
};

}  // namespace corvane
