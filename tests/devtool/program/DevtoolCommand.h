#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::devtool {

// Exit statuses shared by every subcommand.
enum ExitStatus : int {
    kSucceeded = 0,        // the operation succeeded; a status line and its data are on stdout
    kReportedFailure = 1,  // the operation reported a failure; its status line is on stdout
    kUsageError = 2,       // the command line was wrong; the message is on stderr
};

using Environment = std::map<std::string, std::string, std::less<>>;

// What a subcommand gets: its own arguments (after its name), the process environment as a
// value, and the two output streams.
struct CommandContext {
    std::vector<std::string> arguments;
    Environment environment;
    std::ostream& out;
    std::ostream& err;
};

struct Command {
    std::string_view name;
    std::string_view usage;  // one line per form, without the program name
    int (*run)(CommandContext& context);
};

// Prints "corvane-devtool: MESSAGE" and the command's usage to stderr; returns kUsageError.
int usageError(CommandContext& context, const Command& command, std::string_view message);

}  // namespace corvane::devtool
