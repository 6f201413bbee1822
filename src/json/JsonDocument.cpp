#include "json/JsonDocument.h"

#include <cmath>
#include <cstddef>
#include <exception>
#include <vector>

#include "toolkit/text/Utf8.h"

namespace corvane {

namespace {

struct TooDeep {};

bool isNonFiniteNumber(const JsonDocument::Json& value) {
    return value.is_number_float() && !std::isfinite(value.get<double>());
}

}  // namespace

JsonDocument::ParseOutcome JsonDocument::parse(std::string_view bytes, int maxDepth) {
    if (!toolkit::isValidUtf8(bytes)) {
        return {std::nullopt, ParseError::notUtf8, "The text is not valid UTF-8."};
    }
    const auto limitDepth = [maxDepth](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= maxDepth) {
            throw TooDeep{};
        }
        return true;
    };
    try {
        return {Json::parse(bytes, limitDepth), std::nullopt, {}};
    } catch (const TooDeep&) {
        return {std::nullopt, ParseError::tooDeep,
                "JSON nesting is deeper than " + std::to_string(maxDepth) + " levels."};
    } catch (const Json::out_of_range& error) {
        return {std::nullopt, ParseError::numberOutOfRange, error.what()};
    } catch (const Json::exception& error) {
        return {std::nullopt, ParseError::syntax, error.what()};
    }
}

std::string JsonDocument::encode(const Json& value, InvalidText invalidText) {
    return value.dump(2, ' ', false,
                      invalidText == InvalidText::replace ? Json::error_handler_t::replace
                                                          : Json::error_handler_t::strict);
}

std::optional<std::string> JsonDocument::findNonFiniteNumber(const Json& value) {
    if (isNonFiniteNumber(value)) {
        return "/";
    }
    // Iterative, so that no depth of nesting can exhaust the stack; the path is spelled out only
    // once such a number is found. Members are visited from the last to the first.
    struct Level {
        const Json* container;
        Json::const_reverse_iterator next;
        std::size_t index;  // of `next`, in an array
    };
    std::vector<Level> levels;
    const auto enter = [&levels](const Json& container) {
        levels.push_back({&container, container.crbegin(), container.size() - 1});
    };
    if (value.is_structured()) {
        enter(value);
    }
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.container->crend()) {
            levels.pop_back();
            if (!levels.empty()) {
                ++levels.back().next;
                --levels.back().index;
            }
            continue;
        }
        const Json& member = *level.next;
        if (isNonFiniteNumber(member)) {
            std::string path;
            for (const Level& outer : levels) {
                path += '/';
                path +=
                    outer.container->is_object() ? outer.next.key() : std::to_string(outer.index);
            }
            return path;
        }
        if (member.is_structured()) {
            enter(member);
        } else {
            ++level.next;
            --level.index;
        }
    }
    return std::nullopt;
}

}  // namespace corvane
