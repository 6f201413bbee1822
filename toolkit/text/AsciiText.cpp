/*
 * Trims and compares text by fixed ASCII tables and ranges, returning views into the caller's text
 * rather than copies.
 */
#include "toolkit/text/AsciiText.h"

#include <algorithm>

namespace toolkit {

std::string_view trimAsciiSpace(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    // For " ab " first is 1 and the last other character is at 2, giving length 2.
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return std::ranges::equal(a, b, {}, lower, lower);
}

}  // namespace toolkit
