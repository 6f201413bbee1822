// corvane-devtool log: records events through the diagnostics stack the application builds at
// start-up, on a real logs folder, then flushes.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "devtool/program/ArgumentParser.h"
#include "devtool/program/Commands.h"
#include "devtool/program/DevtoolClock.h"
#include "devtool/program/DevtoolEventLoop.h"
#include "diagnostics/BackgroundLogFileWorker.h"
#include "diagnostics/DiagnosticLogStack.h"
#include "diagnostics/LogProfileResolver.h"
#include "json/JsonDocument.h"
#include "storage/PosixFileSystem.h"

namespace corvane::devtool {
namespace {

// Parses the command line into one event description, builds the diagnostics stack for it, records
// that event the requested number of times and waits for the flush. The option checks come before
// the stack is created, so a usage error returns without one. The event loop owns the executor
// that the stack and its file worker run on, which makes the final wait possible. A write failure
// is read from the file sink after the flush and turned into the status line and exit code.
constexpr std::array<OptionDeclaration, 8> kLogOptions{{
    {"--dir"},
    {"--arg", true, true},
    {"--count"},
    {"--category"},
    {"--severity"},
    {"--name"},
    {"--property", true, true},
    {"--now"},
}};
// The usage message for --count spells this limit out as text, so the two must change together.
constexpr long long kMaxCount = 1'000'000;

// "K=V" with V a JSON value; the message for a usage error otherwise.
std::variant<std::pair<std::string, DiagnosticValue>, std::string> parseProperty(
    const std::string& text) {
    // The first '=' is the separator, so V may hold more of them: a="x=y" gives the key a and the
    // JSON text "x=y" with its quotes.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        return "--property expects K=V with a non-empty K, got \"" + text + "\"";
    }
    const std::string key = text.substr(0, equals);
    // For "K=" the offset equals the text length, which substr accepts, so the parser gets an
    // empty view and reports it. Text values need their JSON quotes: n=3 is a number, n="3" is a
    // string.
    JsonDocument::ParseOutcome value =
        JsonDocument::parse(std::string_view(text).substr(equals + 1));
    if (!value.document) {
        return "--property " + key + ": the value is not a JSON value (" + value.message + ")";
    }
    return std::pair{key, std::move(*value.document)};
}

// The size test keeps the root folder: "/logs//" becomes "/logs", while "//" stops at "/".
std::string withoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

int runLog(CommandContext& context) {
    const auto usage = [&](std::string_view message) {
        return usageError(context, kLogCommand, message);
    };
    auto parsedOrError = parseOptions(context.arguments, kLogOptions);
    if (auto* message = std::get_if<std::string>(&parsedOrError)) {
        return usage(*message);
    }
    const auto& parsed = std::get<ParsedArguments>(parsedOrError);
    const auto dir = parsed.value("--dir");
    if (!dir || dir->empty()) {
        return usage("--dir DIR is required");
    }

    long long count = 1;
    if (const auto text = parsed.value("--count")) {
        // Zero is a valid count: the loop then records nothing, but the stack is still built and
        // flushed.
        const auto value = parseInteger(*text, 0, kMaxCount);
        if (!value) {
            return usage("--count expects a whole number from 0 to 1000000, got \"" + *text + "\"");
        }
        count = *value;
    }
    DiagnosticCategory category = DiagnosticCategory::appLifecycle;
    if (const auto text = parsed.value("--category")) {
        const auto value = parseDiagnosticCategory(*text);
        if (!value) {
            return usage("unknown category \"" + *text + "\"");
        }
        category = *value;
    }
    DiagnosticSeverity severity = DiagnosticSeverity::info;
    if (const auto text = parsed.value("--severity")) {
        const auto value = parseDiagnosticSeverity(*text);
        if (!value) {
            return usage("unknown severity \"" + *text + "\" (debug, info, warning, error)");
        }
        severity = *value;
    }
    const std::string name = parsed.value("--name").value_or("app.start");
    DiagnosticProperties properties;
    for (const std::string& text : parsed.values("--property")) {
        auto propertyOrError = parseProperty(text);
        if (auto* message = std::get_if<std::string>(&propertyOrError)) {
            return usage(*message);
        }
        // The binding refers into the variant, so the value can be moved out of it below without a
        // copy.
        auto& [key, value] = std::get<0>(propertyOrError);
        // A repeated key is refused here, so no value is dropped or replaced unnoticed.
        if (properties.find(key) != properties.end()) {
            return usage("--property " + key + " given more than once");
        }
        properties.emplace(key, std::move(value));
    }
    auto clockOrError = clockForNowOption(parsed.value("--now"));
    if (auto* message = std::get_if<std::string>(&clockOrError)) {
        return usage(*message);
    }
    auto& clock = std::get<Clock>(clockOrError);

    // Declared before the stack so that it is destroyed after it: the stack and the worker are
    // given this loop's executor.
    DevtoolEventLoop loop;
    const LogProfileResolution resolution =
        LogProfileResolver::resolve(parsed.values("--arg"), context.environment);
    auto stack =
        DiagnosticLogStack::create(resolution, withoutTrailingSlashes(*dir),
                                   {&loop.executor(), std::make_shared<PosixFileSystem>(),
                                    std::make_shared<BackgroundLogFileWorker>(loop.executor()),
                                    clock, LogTextRedaction::fromEnvironment(context.environment)});
    // The clock is read again for each event, while category, name, severity and properties stay
    // the same throughout.
    for (long long i = 0; i < count; ++i) {
        stack.logger->record(DiagnosticEvent(category, name, severity, clock(), properties));
    }
    // The dropped batch count below means something only once this wait is over, since a write
    // still pending would not be in it.
    loop.wait(stack.composite->flush());

    // A failed write is found by this count and not by an exception. The fallback text covers a
    // sink that holds no failure message.
    if (stack.fileSink->droppedBatchCount() > 0) {
        context.out << "failure writeFailed "
                    << stack.fileSink->lastWriteFailure().value_or("the log file was not written")
                    << "\n";
        return kReportedFailure;
    }
    context.out << "logged " << stack.logPath << "\n";
    return kSucceeded;
}

}  // namespace

const Command kLogCommand{
    "log",
    "log --dir DIR [--arg ARG]... [--count N] [--category C] [--severity S] [--name NAME] "
    "[--property K=V]... [--now YYYY-MM-DDTHH:MM:SS[.ffffff]]",
    runLog};

}  // namespace corvane::devtool
