/*
 * Classifies code points as white space and trims UTF-8 text by decoding it once from front to
 * back, noting where the first and last other characters lie.
 */
#include "toolkit/text/WhiteSpace.h"

#include <algorithm>
#include <cstddef>

#include "toolkit/text/Utf8.h"

namespace toolkit {

bool isWhiteSpace(char32_t codePoint) {
    return (codePoint >= 0x09 && codePoint <= 0x0D) || codePoint == 0x20 || codePoint == 0x85 ||
           codePoint == 0xA0 || codePoint == 0x1680 ||
           (codePoint >= 0x2000 && codePoint <= 0x200A) || codePoint == 0x2028 ||
           codePoint == 0x2029 || codePoint == 0x202F || codePoint == 0x205F ||
           codePoint == 0x3000 || codePoint == 0xFEFF;
}

std::string_view trimWhiteSpace(std::string_view text) {
    // Starting values that leave begin past or equal to end, so empty or all-space text yields an
    // empty view.
    std::size_t begin = text.size();
    std::size_t end = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        const Utf8Step step = decodeUtf8At(text, position);
        if (!(step.valid && isWhiteSpace(step.codePoint))) {
            begin = std::min(begin, position);
            // Moves on with each character kept, so inner spaces survive: " a b " ends with begin
            // 1 and end 4, giving "a b".
            end = position + step.length;
        }
        position += step.length;
    }
    return begin < end ? text.substr(begin, end - begin) : std::string_view{};
}

}  // namespace toolkit
