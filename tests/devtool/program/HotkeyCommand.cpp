// corvane-devtool hotkey parse TEXT: the shortcut editor's text parser and the forms of the
// binding it yields.

#include <string>

#include "devtool/program/Commands.h"
#include "settings/HotkeyBindingParser.h"

namespace corvane::devtool {
namespace {

std::string modifierList(const HotkeyBinding& binding) {
    std::string list;
    for (const auto modifier : kAllHotkeyModifiers) {
        if (binding.has(modifier)) {
            if (!list.empty()) {
                list += ',';
            }
            list += hotkeyModifierName(modifier);
        }
    }
    return list;
}

int runHotkey(CommandContext& context) {
    // The text is taken verbatim, so that texts starting with "--" or holding only "+" can be
    // tried too.
    if (context.arguments.empty() || context.arguments.front() != "parse") {
        return usageError(context, kHotkeyCommand, "expected the subcommand \"parse\"");
    }
    if (context.arguments.size() != 2) {
        return usageError(context, kHotkeyCommand, "hotkey parse takes exactly one TEXT");
    }
    const auto result = HotkeyBindingParser::parseString(context.arguments[1]);
    if (!result.binding()) {
        context.out << "error " << hotkeyParseErrorName(*result.error()) << "\n";
        return kReportedFailure;
    }
    const HotkeyBinding& binding = *result.binding();
    const auto legacy = binding.legacyKeyCode();
    context.out << "parsed\n"
                << "key=" << binding.key() << " mods=" << modifierList(binding)
                << " display=" << binding.format(HotkeyPlatform::macos)
                << " legacy=" << (legacy ? std::to_string(*legacy) : std::string("none"))
                << " canonical=" << binding.canonicalKey() << "\n";
    return kSucceeded;
}

}  // namespace

const Command kHotkeyCommand{"hotkey", "hotkey parse TEXT", runHotkey};

}  // namespace corvane::devtool
