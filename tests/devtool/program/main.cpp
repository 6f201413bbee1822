// corvane-devtool: the test-support command line. It drives the application's own code on real
// files; it only parses arguments and prints. Add a subcommand group by writing its
// <Group>Command.cpp, declaring its Command in Commands.h and listing it below.

#include <unistd.h>
#include <array>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "devtool/program/Commands.h"

namespace corvane::devtool {
namespace {

// Finds the command named by the first argument and passes it the remaining arguments, a copy of
// the environment and the standard streams; its result becomes the exit status. The table drives
// both this lookup and the usage text, which lists the commands in table order.
constexpr std::array kCommands{
    &kLogCommand,    &kHotkeyCommand,  &kSettingsCommand,
    &kRenderCommand, &kSessionCommand, &kInkCommand,
};

Environment processEnvironment() {
    Environment environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // Splits at the first '=', so A=b=c gives A the value b=c. Entries without one are
        // skipped.
        const std::size_t equals = text.find('=');
        if (equals != std::string_view::npos) {
            environment.emplace(std::string(text.substr(0, equals)),
                                std::string(text.substr(equals + 1)));
        }
    }
    return environment;
}

int printUsage(std::ostream& stream, int status) {
    stream << "usage:\n";
    for (const Command* command : kCommands) {
        stream << "  corvane-devtool " << command->usage << "\n";
    }
    return status;
}

}  // namespace
}  // namespace corvane::devtool

int main(int argc, char** argv) {
    using namespace corvane::devtool;
    // With an argc of zero the range is empty; starting at argv + 1 would put its begin past its
    // end.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (arguments.empty()) {
        std::cerr << "corvane-devtool: no subcommand given\n";
        return printUsage(std::cerr, kUsageError);
    }
    if (arguments.front() == "--help" || arguments.front() == "help") {
        return printUsage(std::cout, kSucceeded);
    }
    for (const Command* command : kCommands) {
        if (command->name == arguments.front()) {
            // The command's own name is dropped: "session load a" arrives as "load" and "a".
            CommandContext context{{arguments.begin() + 1, arguments.end()},
                                   processEnvironment(),
                                   std::cout,
                                   std::cerr};
            return command->run(context);
        }
    }
    std::cerr << "corvane-devtool: unknown subcommand \"" << arguments.front() << "\"\n";
    return printUsage(std::cerr, kUsageError);
}
