/*
 * Builds file names from session titles and recovers a title from a path. Sanitizing runs in
 * passes over the decoded text: forbidden characters first, then white space, then the length
 * limit. Going back removes the folder, the suffix and the stamp, in that order, but cannot
 * restore characters that were replaced: a title with ":" comes back with "-".
 */
#include "workflow/SessionFileName.h"

#include "time/IsoTime.h"
#include "toolkit/text/Utf8.h"
#include "toolkit/text/WhiteSpace.h"

namespace corvane {

namespace {

bool isForbiddenInName(char32_t codePoint) {
    switch (codePoint) {
        case U'\\':
        case U'/':
        case U':':
        case U'*':
        case U'?':
        case U'"':
        case U'<':
        case U'>':
        case U'|':
            return true;
        default:
            break;
    }
    // Controls that count as white space, such as a tab, are let through here so that the later
    // pass turns them into a space instead of "-".
    const bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
    return control && !toolkit::isWhiteSpace(codePoint);
}

// Every run of decoding steps for which `inRun` holds becomes one `replacement`.
std::string replaceRuns(std::string_view text, bool (*inRun)(const toolkit::Utf8Step&),
                        char replacement) {
    std::string out;
    out.reserve(text.size());
    bool wasInRun = false;
    std::size_t position = 0;
    while (position < text.size()) {
        const toolkit::Utf8Step step = toolkit::decodeUtf8At(text, position);
        const bool isInRun = inRun(step);
        // Only the first step of a run writes the replacement, so "a//b" becomes "a-b". Kept
        // characters are copied as their original bytes.
        if (!isInRun) {
            out.append(text.substr(position, step.length));
        } else if (!wasInRun) {
            out += replacement;
        }
        wasInRun = isInRun;
        position += step.length;
    }
    return out;
}

// Every run of forbidden characters (or invalid bytes) becomes one "-".
std::string replaceForbiddenRuns(std::string_view text) {
    return replaceRuns(
        text,
        [](const toolkit::Utf8Step& step) {
            // Validity is tested first, so the code point of an invalid step is never looked at.
            return !step.valid || isForbiddenInName(step.codePoint);
        },
        '-');
}

// Every run of white space becomes one space.
std::string collapseWhiteSpace(std::string_view text) {
    return replaceRuns(
        text,
        [](const toolkit::Utf8Step& step) {
            return step.valid && toolkit::isWhiteSpace(step.codePoint);
        },
        ' ');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// True when `text` ends with "-YYYYMMDDTHHMMSSZ".
bool endsWithStamp(std::string_view text) {
    constexpr std::size_t kLength = 17;  // "-" 8 digits "T" 6 digits "Z"
    if (text.size() < kLength) {
        return false;
    }
    const std::string_view stamp = text.substr(text.size() - kLength);
    if (stamp[0] != '-' || stamp[9] != 'T' || stamp[16] != 'Z') {
        return false;
    }
    // Index 0 is "-", 1 to 8 the date, 9 the "T", 10 to 15 the time and 16 the "Z". Only the shape
    // is checked, not whether the date exists.
    for (std::size_t i = 1; i < 16; ++i) {
        if (i != 9 && !isDigit(stamp[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string SessionFileName::sanitizeTitle(std::string_view title) {
    const std::string_view trimmed = toolkit::trimWhiteSpace(title);
    if (trimmed.empty()) {
        return std::string(kUntitled);
    }
    // "Q3: plan/notes" becomes "Q3- plan-notes" here. Invalid bytes are gone after this pass, so
    // the next ones work on valid text.
    const std::string replaced = replaceForbiddenRuns(trimmed);
    const std::string collapsed = collapseWhiteSpace(replaced);
    // Trimmed again after the cut, which may fall just behind a space. The result is a view into
    // `collapsed` and is copied before that goes out of scope.
    const std::string_view result = toolkit::trimWhiteSpace(
        toolkit::utf8Prefix(toolkit::trimWhiteSpace(collapsed), kMaxTitleBytes));
    return result.empty() ? std::string(kUntitled) : std::string(result);
}

std::string SessionFileName::forTitle(std::string_view title, Instant savedAt) {
    return sanitizeTitle(title) + "-" + formatCompactUtcStamp(savedAt) + std::string(kSuffix);
}

std::string SessionFileName::titleFromPath(std::string_view path) {
    std::string_view name = path;
    const std::size_t lastSeparator = name.find_last_of("/\\");
    if (lastSeparator != std::string_view::npos) {
        name.remove_prefix(lastSeparator + 1);
    }
    // The suffix has to go first, because the stamp is recognised only at the very end:
    // "Plan-20250301T130509Z.corvane-board.json" loses the suffix, then the stamp, and leaves
    // "Plan".
    if (hasSessionSuffix(name)) {
        name.remove_suffix(kSuffix.size());
    }
    if (endsWithStamp(name)) {
        // The same 17 characters that `endsWithStamp` has just matched.
        name.remove_suffix(17);
    }
    const std::string_view title = toolkit::trimWhiteSpace(name);
    return title.empty() ? std::string(kUntitled) : std::string(title);
}

bool SessionFileName::hasSessionSuffix(std::string_view name) {
    // The size test guards the subtraction, which would wrap around for a shorter name and make
    // substr throw. The comparison is case-sensitive.
    return name.size() >= kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix;
}

}  // namespace corvane
