#pragma once

#include "devtool/program/DevtoolCommand.h"

namespace corvane::devtool {

// One entry per subcommand group; each lives in its own <Group>Command.cpp.
extern const Command kLogCommand;
extern const Command kHotkeyCommand;
extern const Command kSettingsCommand;
extern const Command kRenderCommand;
extern const Command kSessionCommand;
extern const Command kInkCommand;

}  // namespace corvane::devtool
