/*
 * Writes a command-line error and the command's usage to context.err, then returns the status to
 * exit with.
 */
#include "devtool/program/DevtoolCommand.h"

namespace corvane::devtool {

int usageError(CommandContext& context, const Command& command, std::string_view message) {
    context.err << "corvane-devtool: " << message << "\nusage: corvane-devtool " << command.usage
                << "\n";
    return kUsageError;
}

}  // namespace corvane::devtool
