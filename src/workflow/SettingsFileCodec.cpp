#include "workflow/SettingsFileCodec.h"

#include <cmath>
#include <optional>
#include <vector>

#include "toolkit/text/Utf8.h"

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;

SettingsFailure failure(SettingsFailureCode code, std::string message) {
    return SettingsFailure{code, std::move(message)};
}

// nlohmann prefixes its messages with "[json.exception.<kind>.<id>] "; the rest is the text.
std::string parserMessage(const std::exception& error) {
    std::string_view text = error.what();
    if (text.starts_with("[json.exception.")) {
        const auto close = text.find("] ");
        if (close != std::string_view::npos) {
            text.remove_prefix(close + 2);
        }
    }
    return std::string(text);
}

// The byte offset at which arrays and objects first nest deeper than the limit. Runs before
// parsing so that no later step (copying, comparing, writing) recurses without bound.
std::optional<std::size_t> firstTooDeep(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return i;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

// The location of the first real that JSON cannot hold, as a JSON pointer.
std::optional<std::string> firstNonFinite(const Json& root) {
    struct Pending {
        const Json* value;
        std::string path;
    };
    std::vector<Pending> stack = {{&root, ""}};
    while (!stack.empty()) {
        Pending next = std::move(stack.back());
        stack.pop_back();
        if (next.value->is_number_float() && !std::isfinite(next.value->get<double>())) {
            return next.path.empty() ? "/" : next.path;
        }
        if (next.value->is_object()) {
            for (auto it = next.value->begin(); it != next.value->end(); ++it) {
                stack.push_back({&it.value(), next.path + "/" + it.key()});
            }
        } else if (next.value->is_array()) {
            for (std::size_t i = 0; i < next.value->size(); ++i) {
                stack.push_back({&(*next.value)[i], next.path + "/" + std::to_string(i)});
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::variant<std::string, SettingsFailure> SettingsFileCodec::encode(
    const BoardSettings& settings) {
    try {
        const Json map = settings.toJsonMap();
        // The JSON writer would turn such a real into null without a word.
        if (const auto where = firstNonFinite(map)) {
            return failure(
                SettingsFailureCode::writeFailed,
                "Cannot encode the settings as JSON: the number at " + *where + " is not finite.");
        }
        return map.dump(2, ' ', false, Json::error_handler_t::strict);
    } catch (const std::exception& error) {
        return failure(SettingsFailureCode::writeFailed,
                       "Cannot encode the settings as JSON: " + parserMessage(error));
    }
}

std::variant<BoardSettings, SettingsFailure> SettingsFileCodec::decode(std::string_view bytes) {
    if (const auto offset = toolkit::firstInvalidUtf8(bytes)) {
        return failure(SettingsFailureCode::readFailed,
                       "Settings file is not valid UTF-8 (byte " + std::to_string(*offset) + ").");
    }
    if (const auto offset = firstTooDeep(bytes, kMaxNestingDepth)) {
        return failure(SettingsFailureCode::invalidJson,
                       "JSON nesting deeper than " + std::to_string(kMaxNestingDepth) +
                           " levels at byte " + std::to_string(*offset) + ".");
    }
    Json root;
    try {
        root = Json::parse(bytes);
    } catch (const Json::parse_error& error) {
        return failure(SettingsFailureCode::invalidJson, parserMessage(error));
    } catch (const std::exception& error) {
        // A number literal beyond the range of a real has no value to read.
        return failure(SettingsFailureCode::readFailed,
                       "Settings file holds an unreadable number: " + parserMessage(error));
    }
    if (!root.is_object()) {
        return failure(SettingsFailureCode::invalidJson, kRootNotObjectMessage);
    }
    try {
        return BoardSettings::fromJsonMap(root);
    } catch (const std::exception& error) {
        return failure(SettingsFailureCode::readFailed, error.what());
    }
}

}  // namespace corvane
