/*
 * Turns a folder and a free-form name into the path of a movie file that does not exist yet. The
 * name is cleaned first, then joined with the folder and a UTC time stamp, and the result is tried
 * with rising suffixes until the file system reports a free path. Nothing is created or reserved
 * on disk.
 */
#include "app/controllers/RecordingOutputPathPlanner.h"

#include <cstdio>

#include "time/CivilTime.h"
#include "toolkit/text/Utf8.h"
#include "toolkit/text/WhiteSpace.h"

namespace corvane {

namespace {

bool isRefusedInNames(char c) {
    switch (c) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '/':
        case '\\':
        case '|':
        case '?':
        case '*':
            return true;
        default:
            return false;
    }
}

std::string utcStamp(Instant now) {
    const CivilTime t = utcCivilTime(now);
    char buffer[40];
    // Fixed widths keep the stamps of one name in time order when sorted as text: hour 9, minute
    // 5, second 7 gives 090507.
    std::snprintf(buffer, sizeof buffer, "%04lld%02d%02d-%02d%02d%02d",
                  static_cast<long long>(t.year), t.month, t.day, t.hour, t.minute, t.second);
    return buffer;
}

std::string withoutTrailingSeparators(std::string_view folder) {
    // A root folder "/" becomes empty here, and the separator added by create restores it, giving
    // "/name" and not "//name".
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) {
        folder.remove_suffix(1);
    }
    return std::string(folder);
}

}  // namespace

std::string RecordingOutputPathPlanner::sanitizedName(std::string_view nameStem) {
    const std::string_view trimmed = toolkit::trimWhiteSpace(nameStem);
    std::string name;
    bool inSpace = false;
    for (std::size_t i = 0; i < trimmed.size();) {
        const toolkit::Utf8Step step = toolkit::decodeUtf8At(trimmed, i);
        // Refused characters count as white space, so "a/b:  c" becomes "a b c". Bytes that are
        // not valid UTF-8 are copied unchanged.
        const bool space =
            isRefusedInNames(trimmed[i]) || (step.valid && toolkit::isWhiteSpace(step.codePoint));
        if (space) {
            inSpace = true;
        } else {
            // The space is written only when another character follows, so the name neither starts
            // nor ends with one.
            if (inSpace && !name.empty()) {
                name += ' ';
            }
            inSpace = false;
            name.append(trimmed.substr(i, step.length));
        }
        i += step.length;
    }
    return name.empty() ? std::string(kDefaultNameStem) : name;
}

RecordingOutputPathPlanner::PathResult RecordingOutputPathPlanner::create(
    std::string_view outputDirectory, std::string_view nameStem) const {
    const std::string_view folder = toolkit::trimWhiteSpace(outputDirectory);
    if (folder.empty()) {
        return PathResult::failed(
            {RecordingFailureReason::invalidConfig, "Recording output directory is required."});
    }
    const std::string base = withoutTrailingSeparators(folder) + separator_ +
                             sanitizedName(nameStem) + "-" + utcStamp(clock_());
    for (int suffix = 1; suffix <= kMaxSuffix; ++suffix) {
        const std::string path =
            base + (suffix == 1 ? std::string() : "-" + std::to_string(suffix)) + ".mp4";
        // Links are not followed, so a link whose target is gone still counts as taken. A path
        // whose status cannot be read is skipped as well, never taken for free.
        const FileStatus status = files_->status(path, Links::doNotFollow);
        if (!status.error && !status.exists()) {
            return PathResult::success(path);
        }
    }
    return PathResult::failed(
        {RecordingFailureReason::invalidConfig, "Recording output path could not be resolved."});
}

}  // namespace corvane
