#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "time/Instant.h"

namespace corvane {

// The names of board session files: the sanitised title, "-", the save time as a compact UTC
// stamp and ".corvane-board.json", e.g. "Q3- plan-notes-20250301T130509Z.corvane-board.json".
class SessionFileName {
  public:
    static constexpr std::string_view kSuffix = ".corvane-board.json";
    static constexpr std::string_view kUntitled = "Untitled";
    // Keeps a whole name within the 255 bytes file systems allow, with room to spare.
    static constexpr std::size_t kMaxTitleBytes = 200;

    // The title as it may stand in a file name. A title is outside input, so nothing in it may
    // leave the sessions folder or end the name early: runs of path separators, the characters
    // file systems refuse (: * ? " < > |), control characters (NUL included) and bytes that are
    // not UTF-8 each become one "-"; runs of white space become one space; the ends are trimmed;
    // an overlong title is cut at a character boundary; nothing left gives "Untitled".
    static std::string sanitizeTitle(std::string_view title);

    // The file name of a session with that title saved at that instant.
    static std::string forTitle(std::string_view title, Instant savedAt);

    // The title of a session file the index does not know: the last path segment (split at "/"
    // and "\") without the suffix and without a final save stamp, trimmed; "Untitled" when
    // nothing is left.
    static std::string titleFromPath(std::string_view path);

    // True when the name ends with the suffix.
    static bool hasSessionSuffix(std::string_view name);
};

}  // namespace corvane
