#pragma once

#include <optional>

#include "settings/BoardSettings.h"
#include "tools/ToolKind.h"

namespace corvane {

// Which settings field holds the width a tool draws with. Tools of one family share a field:
// the pen, text, markers and fading ink the pen thickness; the four shapes the shape thickness.
// The laser has none: it always draws 2 wide.
struct ToolWidthRule {
    enum class Field { pen, highlighter, shape, eraser, none };

    Field field;
    double defaultWidth;

    static ToolWidthRule forTool(ToolKind tool);

    // The stored width when it is finite and above 0, else the default.
    double widthIn(const BoardSettings& settings) const;
};

}  // namespace corvane
