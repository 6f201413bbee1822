/*
 * Splits a subcommand's arguments into options and positionals, checked against the options the
 * caller declares. parseArguments makes one pass from left to right and returns a message at the
 * first problem; parseOptions runs that same pass and then refuses positionals. Values stay text
 * until a caller hands them to parseInteger.
 */
#include "devtool/program/ArgumentParser.h"

#include <algorithm>
#include <charconv>

namespace corvane::devtool {

std::optional<std::string> ParsedArguments::value(std::string_view name) const {
    const auto found = options_.find(name);
    if (found == options_.end() || found->second.empty()) {
        return std::nullopt;
    }
    return found->second.back();
}

const std::vector<std::string>& ParsedArguments::values(std::string_view name) const {
    // Static, because the returned reference must stay valid after the call.
    static const std::vector<std::string> none;
    const auto found = options_.find(name);
    return found == options_.end() ? none : found->second;
}

std::variant<ParsedArguments, std::string> parseArguments(
    const std::vector<std::string>& arguments, std::span<const OptionDeclaration> options) {
    ParsedArguments parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!argument.starts_with("--")) {
            parsed.positionals_.push_back(argument);
            continue;
        }
        const std::size_t equals = argument.find('=');
        // Without "=", equals is npos and substr yields the whole argument; "--seed=5" gives
        // "--seed".
        const std::string name = argument.substr(0, equals);
        const auto option =
            std::find_if(options.begin(), options.end(),
                         [&](const OptionDeclaration& declared) { return declared.name == name; });
        if (option == options.end()) {
            return "unknown option " + name;
        }
        // Stays empty for an option without a value, but is still stored, so that has() finds it
        // and a repeat is noticed.
        std::string value;
        if (!option->takesValue) {
            if (equals != std::string::npos) {
                return "option " + name + " takes no value";
            }
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // Moves i past the value, so the loop does not read it again as an argument.
            value = arguments[++i];
        } else {
            return "option " + name + " needs a value";
        }
        auto& slot = parsed.options_[name];
        if (!slot.empty() && !option->repeatable) {
            return "option " + name + " given more than once";
        }
        slot.push_back(std::move(value));
    }
    return parsed;
}

std::variant<ParsedArguments, std::string> parseOptions(
    const std::vector<std::string>& arguments, std::span<const OptionDeclaration> options) {
    auto parsed = parseArguments(arguments, options);
    if (const auto* given = std::get_if<ParsedArguments>(&parsed);
        given != nullptr && !given->positionals().empty()) {
        return "unexpected argument \"" + given->positionals().front() + "\"";
    }
    return parsed;
}

std::optional<long long> parseInteger(std::string_view text, long long min, long long max) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be consumed: "12x" stops before the end and is refused, and a number too
    // large for long long sets error.
    if (text.empty() || error != std::errc{} || stop != end || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

}  // namespace corvane::devtool
