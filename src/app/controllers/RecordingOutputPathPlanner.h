#pragma once

#include <string>
#include <string_view>

#include "recording/RecordingFailure.h"
#include "storage/FileSystem.h"
#include "time/Clock.h"

namespace corvane {

// Names a new movie file: <folder>/<name>-YYYYMMDD-HHMMSS.mp4 in UTC, and -2, -3, ... before
// ".mp4" when that file exists already, so a second recording within the same second does not
// replace the first.
class RecordingOutputPathPlanner {
  public:
    using PathResult = RecordingTransitionResult<std::string>;

    static constexpr std::string_view kDefaultNameStem = "Corvane Board";
    // Beyond this many files of one second something else is wrong.
    static constexpr int kMaxSuffix = 999;

    // `files` must outlive the planner.
    RecordingOutputPathPlanner(std::string separator, Clock clock, FileSystem& files)
        : separator_(std::move(separator)), clock_(std::move(clock)), files_(&files) {}

    PathResult create(std::string_view outputDirectory, std::string_view nameStem) const;

    // The stem without the characters file systems refuse, with white space runs as one
    // space; the default stem when nothing is left.
    static std::string sanitizedName(std::string_view nameStem);

  private:
    std::string separator_;
    Clock clock_;
    FileSystem* files_;
};

}  // namespace corvane
