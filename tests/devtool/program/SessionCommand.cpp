// corvane-devtool session load | save | recent: the board session store on real files, and the
// exact bytes it writes.

#include <array>
#include <string>
#include <string_view>

#include "devtool/program/ArgumentParser.h"
#include "devtool/program/Commands.h"
#include "devtool/program/DevtoolClock.h"
#include "json/JsonDocument.h"
#include "time/IsoTime.h"
#include "workflow/BoardSessionCodec.h"
#include "workflow/FileBoardSessionStore.h"

namespace corvane::devtool {
namespace {

// Picks load, save or recent from the first argument and runs the board session store on the given
// paths. Load prints a status line and the session encoded again, save reads a session from one
// file and stores it under a title in a folder, and recent lists that folder's index. Store
// failures go through printFailure and return kReportedFailure, while bad arguments go to
// usageError. Text from titles, paths and messages is escaped before it is printed, so that the
// output can be split by line and tab.
constexpr std::array<OptionDeclaration, 4> kSaveOptions{
    {{"--dir"}, {"--title"}, {"--from"}, {"--now"}}};
constexpr std::array<OptionDeclaration, 1> kRecentOptions{{{"--dir"}}};

// A store over DIR with its index in DIR, as the application keeps them.
FileBoardSessionStore storeIn(const std::string& directory, Clock clock) {
    return FileBoardSessionStore(
        directory, std::filesystem::path(directory) / FileBoardSessionStore::kRecentIndexFileName,
        std::move(clock));
}

// Only load reads files here, so the clock of a load-only store is never asked.
FileBoardSessionStore readingStore() {
    // The folder only fills the constructor's parameter; callers pass the file they want to load
    // themselves.
    return storeIn(".", systemClock());
}

// Keeps one entry per line whatever a title holds.
std::string escapedField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // The backslash is escaped as well, so the output stays unambiguous: a real tab prints as
        // \t, while a typed backslash followed by t prints as \\t. Other bytes pass through
        // unchanged, which keeps UTF-8 text intact.
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The code name comes first and the message is escaped, so a failure takes exactly one line even
// if its message contains line breaks.
void printFailure(CommandContext& context, const BoardSessionStoreFailure& failure) {
    context.out << "failure " << boardSessionStoreFailureCodeName(failure.code()) << " "
                << escapedField(failure.message()) << "\n";
}

int runLoad(CommandContext& context) {
    // The verb is still the first argument, so one FILE makes a size of two.
    if (context.arguments.size() != 2 || context.arguments[1].empty()) {
        return usageError(context, kSessionCommand, "session load takes exactly one FILE");
    }
    const BoardSessionLoadResult result = readingStore().load(context.arguments[1]);
    if (result.failure()) {
        printFailure(context, *result.failure());
        return kReportedFailure;
    }
    const BoardSession& session = *result.session();
    // The text after the status line is encoded from the loaded session, so it may differ from the
    // bytes of FILE.
    context.out << boardSessionLoadStatusName(result.status())
                << " items=" << session.items().size()
                << " background=" << boardBackgroundModeName(session.backgroundMode())
                << " tool=" << toolKindName(session.currentTool()) << "\n"
                << BoardSessionCodec::encode(session).value_or("");
    return kSucceeded;
}

int runSave(CommandContext& context) {
    const auto usage = [&](std::string_view message) {
        return usageError(context, kSessionCommand, message);
    };
    // Skips the verb. This needs a non-empty list, which runSession ensures by calling here only
    // after it has matched the first argument.
    const std::vector<std::string> options(context.arguments.begin() + 1, context.arguments.end());
    auto parsedOrError = parseOptions(options, kSaveOptions);
    if (auto* message = std::get_if<std::string>(&parsedOrError)) {
        return usage(*message);
    }
    const auto& parsed = std::get<ParsedArguments>(parsedOrError);
    const auto dir = parsed.value("--dir");
    const auto title = parsed.value("--title");
    const auto from = parsed.value("--from");
    // The title has to be given but may be empty, unlike the folder and the source file.
    if (!dir || dir->empty() || !title || !from || from->empty()) {
        return usage("session save needs --dir DIR, --title TITLE and --from FILE");
    }
    // The clock is settled before the source is loaded, so a bad --now is a usage error and
    // nothing is read or written.
    auto clockOrError = clockForNowOption(parsed.value("--now"));
    if (auto* message = std::get_if<std::string>(&clockOrError)) {
        return usage(*message);
    }
    auto& clock = std::get<Clock>(clockOrError);

    // Source and target use separate stores, so FILE need not lie in DIR.
    const BoardSessionLoadResult loaded = readingStore().load(*from);
    if (loaded.failure()) {
        printFailure(context, *loaded.failure());
        return kReportedFailure;
    }
    const BoardSessionSaveResult saved =
        storeIn(*dir, std::move(clock)).save(*loaded.session(), *title);
    if (saved.failure()) {
        printFailure(context, *saved.failure());
        return kReportedFailure;
    }
    context.out << "saved " << escapedField(saved.file()) << "\n";
    // The session file is already saved at this point. A failure to update the index therefore
    // adds a second line but leaves the exit code at success.
    if (saved.indexFailure()) {
        context.out << "indexFailure " << escapedField(saved.indexFailure()->message()) << "\n";
    }
    return kSucceeded;
}

int runRecent(CommandContext& context) {
    const auto usage = [&](std::string_view message) {
        return usageError(context, kSessionCommand, message);
    };
    const std::vector<std::string> options(context.arguments.begin() + 1, context.arguments.end());
    auto parsedOrError = parseArguments(options, kRecentOptions);
    if (auto* message = std::get_if<std::string>(&parsedOrError)) {
        return usage(*message);
    }
    const auto& parsed = std::get<ParsedArguments>(parsedOrError);
    const auto dir = parsed.value("--dir");
    // Positional arguments get through the parser here and are turned down by this check, with the
    // same message as a missing folder.
    if (!parsed.positionals().empty() || !dir || dir->empty()) {
        return usage("session recent takes exactly --dir DIR");
    }
    const RecentSessionsResult result = storeIn(*dir, systemClock()).recentSessions();
    if (result.failure()) {
        printFailure(context, *result.failure());
        return kReportedFailure;
    }
    context.out << "recent " << result.index().entries().size() << "\n";
    for (const RecentSessionEntry& entry : result.index().entries()) {
        // Escaping keeps the tabs between fields the only real ones, so each line splits into
        // title, path and time. The time is printed in the notation held by the entry.
        context.out << escapedField(entry.title()) << "\t" << escapedField(entry.path()) << "\t"
                    << formatIsoTime(entry.savedAt(), entry.savedAtNotation()) << "\n";
    }
    return kSucceeded;
}

// With no arguments the verb matches none of the three and ends in the usage error, so the
// functions called here can rely on a first argument.
int runSession(CommandContext& context) {
    // A view of the argument itself, not of a temporary string made to match "".
    const std::string_view verb = context.arguments.empty()
                                      ? std::string_view()
                                      : std::string_view(context.arguments.front());
    if (verb == "load") {
        return runLoad(context);
    }
    if (verb == "save") {
        return runSave(context);
    }
    if (verb == "recent") {
        return runRecent(context);
    }
    return usageError(context, kSessionCommand, "expected \"load\", \"save\" or \"recent\"");
}

}  // namespace

// printUsage puts the indent and program name before the first line only, so the later lines carry
// their own.
const Command kSessionCommand{"session",
                              "session load FILE\n"
                              "  corvane-devtool session save --dir DIR --title TITLE --from FILE "
                              "[--now YYYY-MM-DDTHH:MM:SS[.ffffff]]\n"
                              "  corvane-devtool session recent --dir DIR",
                              runSession};

}  // namespace corvane::devtool
