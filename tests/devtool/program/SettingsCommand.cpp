// corvane-devtool settings defaults | settings load FILE: the settings store on a real file, and
// the exact bytes it writes.

#include <memory>
#include <string>
#include <variant>

#include "devtool/program/Commands.h"
#include "devtool/program/DevtoolEventLoop.h"
#include "diagnostics/InMemoryDiagnosticLogger.h"
#include "workflow/FileBoardSettingsStore.h"
#include "workflow/SettingsFileCodec.h"

namespace corvane::devtool {
namespace {

// The file text the store writes for `settings`; false (with a message on stderr) when the value
// cannot be written.
bool printSettings(CommandContext& context, const BoardSettings& settings) {
    const auto encoded = SettingsFileCodec::encode(settings);
    if (const auto* failure = std::get_if<SettingsFailure>(&encoded)) {
        context.err << "corvane-devtool: the settings cannot be written: " << failure->message
                    << "\n";
        return false;
    }
    context.out << std::get<std::string>(encoded);
    return true;
}

int runDefaults(CommandContext& context) {
    if (context.arguments.size() != 1) {
        return usageError(context, kSettingsCommand, "settings defaults takes no argument");
    }
    context.out << "defaults\n";
    return printSettings(context, BoardSettings()) ? kSucceeded : kReportedFailure;
}

int runSettingsLoad(CommandContext& context) {
    if (context.arguments.size() != 2 || context.arguments[1].empty()) {
        return usageError(context, kSettingsCommand, "settings load takes exactly one FILE");
    }
    DevtoolEventLoop loop;
    // The store records its failures; the status line already reports them.
    FileBoardSettingsStore store(context.arguments[1],
                                 std::make_shared<InMemoryDiagnosticLogger>(100));
    const auto outcome = loop.wait(store.load());
    if (!outcome.hasValue()) {
        context.err << "corvane-devtool: the settings store raised an error\n";
        return kReportedFailure;
    }
    const SettingsLoadResult& result = outcome.value();
    context.out << settingsLoadStatusName(result.status);
    if (result.failure) {
        context.out << " " << settingsFailureCodeName(result.failure->code) << " "
                    << result.failure->message;
    }
    context.out << "\n";
    const bool printed = printSettings(context, result.settings);
    return printed && result.status != SettingsLoadStatus::failure ? kSucceeded : kReportedFailure;
}

int runSettings(CommandContext& context) {
    if (!context.arguments.empty() && context.arguments.front() == "defaults") {
        return runDefaults(context);
    }
    if (!context.arguments.empty() && context.arguments.front() == "load") {
        return runSettingsLoad(context);
    }
    return usageError(context, kSettingsCommand, "expected \"defaults\" or \"load FILE\"");
}

}  // namespace

const Command kSettingsCommand{
    "settings", "settings defaults\n  corvane-devtool settings load FILE", runSettings};

}  // namespace corvane::devtool
