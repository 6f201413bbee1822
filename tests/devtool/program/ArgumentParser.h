#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane::devtool {

struct OptionDeclaration {
    std::string_view name;  // with the leading "--"
    bool takesValue = true;
    bool repeatable = false;
};

// Options as given: "--name value" or "--name=value"; a value is taken verbatim even when it
// starts with "--" (so "--arg --corvane-log-profile=dev" works). Anything not starting with
// "--" is positional.
class ParsedArguments {
  public:
    std::optional<std::string> value(std::string_view name) const;
    const std::vector<std::string>& values(std::string_view name) const;
    bool has(std::string_view name) const { return options_.contains(std::string(name)); }
    const std::vector<std::string>& positionals() const { return positionals_; }

  private:
    friend std::variant<ParsedArguments, std::string> parseArguments(
        const std::vector<std::string>&, std::span<const OptionDeclaration>);

    std::map<std::string, std::vector<std::string>, std::less<>> options_;
    std::vector<std::string> positionals_;
};

// The parsed arguments, or the usage message for the first problem.
std::variant<ParsedArguments, std::string> parseArguments(
    const std::vector<std::string>& arguments, std::span<const OptionDeclaration> options);

// Like parseArguments, for commands that take options alone: a positional argument is a problem.
std::variant<ParsedArguments, std::string> parseOptions(const std::vector<std::string>& arguments,
                                                        std::span<const OptionDeclaration> options);

// A whole decimal number within [min, max], read without regard to the locale.
std::optional<long long> parseInteger(std::string_view text, long long min, long long max);

}  // namespace corvane::devtool
