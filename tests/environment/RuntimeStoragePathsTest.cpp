/*
 * Builds RuntimeStoragePaths from invented environments and compares the resulting paths as plain
 * strings, without creating any folder. The first table covers how HOME, XDG_DATA_HOME,
 * USERPROFILE and the current folder decide each location; the later tests tie the session folder
 * to the storage policy and follow a typed export path to its target. Unset and blank variables
 * are separate inputs throughout, because they can lead to different folders.
 */
#include "environment/RuntimeStoragePaths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace corvane {
namespace {

using std::nullopt;
using Text = std::optional<std::string>;

// A nullopt leaves the variable out of the map, while an empty or blank text puts it in as given.
// The current folder is fixed, so a result starting with "/work/cwd" shows that no variable
// supplied the root.
RuntimeStoragePaths pathsFor(Text home, Text dataHome, Text userProfile) {
    ProcessEnvironment environment;
    environment.currentFolder = "/work/cwd";
    if (home)
        environment.variables.emplace("HOME", *home);
    if (dataHome)
        environment.variables.emplace("XDG_DATA_HOME", *dataHome);
    if (userProfile)
        environment.variables.emplace("USERPROFILE", *userProfile);
    return RuntimeStoragePaths(std::move(environment));
}

TEST(RuntimeStoragePathsTest, EnvironmentGivesTheFoldersAndFiles) {
    struct Case {
        const char* label;
        Text home, dataHome, userProfile;
        std::string settingsFile, logsFolder, sessionsFolder, exportPath, recordings;
    };
    // The locations follow different rules. Settings and logs take HOME, then XDG_DATA_HOME, then
    // the current folder, passing over blank values. Sessions and exports look at USERPROFILE
    // first, and once it is set, even to a blank, HOME is not asked. Recordings use HOME alone and
    // untrimmed: "/Users/a " gives "/Users/a /Movies/...", and a missing or blank HOME leaves the
    // bare relative name, not one under the current folder.
    const Case cases[] = {
        {"ordinary account", "/Users/a", nullopt, nullopt,
         "/Users/a/Library/Application Support/Corvane Board/settings/settings.json",
         "/Users/a/Library/Application Support/Corvane Board/logs",
         "/Users/a/Documents/Corvane Board/Sessions",
         "/Users/a/Documents/Corvane Board/Exports/corvane-board.png",
         "/Users/a/Movies/Corvane Board Recordings"},
        {"XDG_DATA_HOME only counts without HOME", nullopt, "/data", nullopt,
         "/data/Corvane Board/settings/settings.json", "/data/Corvane Board/logs",
         "/work/cwd/Corvane Board/Sessions", "/work/cwd/Corvane Board/Exports/corvane-board.png",
         "Corvane Board Recordings"},
        {"HOME wins over XDG_DATA_HOME", "/Users/a", "/data", nullopt,
         "/Users/a/Library/Application Support/Corvane Board/settings/settings.json",
         "/Users/a/Library/Application Support/Corvane Board/logs",
         "/Users/a/Documents/Corvane Board/Sessions",
         "/Users/a/Documents/Corvane Board/Exports/corvane-board.png",
         "/Users/a/Movies/Corvane Board Recordings"},
        {"a trailing blank in HOME stays only in the recordings folder", "/Users/a ", nullopt,
         nullopt, "/Users/a/Library/Application Support/Corvane Board/settings/settings.json",
         "/Users/a/Library/Application Support/Corvane Board/logs",
         "/Users/a/Documents/Corvane Board/Sessions",
         "/Users/a/Documents/Corvane Board/Exports/corvane-board.png",
         "/Users/a /Movies/Corvane Board Recordings"},
        {"blank HOME and blank XDG_DATA_HOME", " \t", "  ", nullopt,
         "/work/cwd/Corvane Board/settings/settings.json", "/work/cwd/Corvane Board/logs",
         "/work/cwd/Corvane Board/Sessions", "/work/cwd/Corvane Board/Exports/corvane-board.png",
         "Corvane Board Recordings"},
        {"nothing set", nullopt, nullopt, nullopt, "/work/cwd/Corvane Board/settings/settings.json",
         "/work/cwd/Corvane Board/logs", "/work/cwd/Corvane Board/Sessions",
         "/work/cwd/Corvane Board/Exports/corvane-board.png", "Corvane Board Recordings"},
        {"USERPROFILE decides the documents", "/Users/a", nullopt, " C:/Users/b ",
         "/Users/a/Library/Application Support/Corvane Board/settings/settings.json",
         "/Users/a/Library/Application Support/Corvane Board/logs",
         "C:/Users/b/Documents/Corvane Board/Sessions",
         "C:/Users/b/Documents/Corvane Board/Exports/corvane-board.png",
         "/Users/a/Movies/Corvane Board Recordings"},
        {"a blank USERPROFILE gives the current folder, not HOME", "/Users/a", nullopt, " ",
         "/Users/a/Library/Application Support/Corvane Board/settings/settings.json",
         "/Users/a/Library/Application Support/Corvane Board/logs",
         "/work/cwd/Corvane Board/Sessions", "/work/cwd/Corvane Board/Exports/corvane-board.png",
         "/Users/a/Movies/Corvane Board Recordings"},
        {"white space beyond ASCII is trimmed too", "\u00a0/Users/a\u3000", nullopt, nullopt,
         "/Users/a/Library/Application Support/Corvane Board/settings/settings.json",
         "/Users/a/Library/Application Support/Corvane Board/logs",
         "/Users/a/Documents/Corvane Board/Sessions",
         "/Users/a/Documents/Corvane Board/Exports/corvane-board.png",
         "\u00a0/Users/a\u3000/Movies/Corvane Board Recordings"},
        {"a root that ends with a separator is not doubled", "/", nullopt, nullopt,
         "/Library/Application Support/Corvane Board/settings/settings.json",
         "/Library/Application Support/Corvane Board/logs", "/Documents/Corvane Board/Sessions",
         "/Documents/Corvane Board/Exports/corvane-board.png", "/Movies/Corvane Board Recordings"},
    };
    for (const auto& c : cases) {
        const auto paths = pathsFor(c.home, c.dataHome, c.userProfile);
        EXPECT_EQ(paths.settingsFile(), c.settingsFile) << c.label;
        EXPECT_EQ(paths.localStorageDirectory(LocalDataKind::diagnosticsLog), c.logsFolder)
            << c.label;
        EXPECT_EQ(paths.boardSessionDirectory(), c.sessionsFolder) << c.label;
        // The index has no column of its own, as it is expected directly inside the row's session
        // folder.
        EXPECT_EQ(paths.recentSessionIndexFile(), c.sessionsFolder + "/recent-sessions.json")
            << c.label;
        EXPECT_EQ(paths.defaultBoardExportPath(), c.exportPath) << c.label;
        EXPECT_EQ(paths.defaultRecordingDirectory(), c.recordings) << c.label;
    }
}

TEST(RuntimeStoragePathsTest, TheSessionsFolderIsThePolicysSessionTarget) {
    // The three values take the three ways to a documents root: unset uses HOME, "/p" is used
    // itself, and a blank gives the current folder. Both methods must agree in each.
    for (const Text& userProfile : {Text{}, Text{"/p"}, Text{" "}}) {
        const auto paths = pathsFor("/Users/a", nullopt, userProfile);
        EXPECT_EQ(paths.boardSessionDirectory(),
                  paths.localStorageDirectory(LocalDataKind::boardSession));
    }
}

TEST(RuntimeStoragePathsTest, ATypedExportPathLandsWhereThePresenterMeansIt) {
    const std::string exports = "/Users/a/Documents/Corvane Board/Exports/";
    struct Case {
        const char* typed;
        std::string written;
    };
    // After trimming, an absolute path is kept, a leading "~/" becomes the home folder, and
    // anything else goes under the exports folder. "~bob/talk.png" counts as relative because its
    // tilde is not followed by a slash. A blank text comes back exactly as typed, spaces included,
    // instead of turning into the exports folder.
    const Case cases[] = {
        {"/tmp/talk.png", "/tmp/talk.png"},
        {"  /tmp/talk.png ", "/tmp/talk.png"},
        {"~/talk.png", "/Users/a/talk.png"},
        {"~/Pictures/talk.png", "/Users/a/Pictures/talk.png"},
        {"~", "/Users/a/"},
        {"talk.png", exports + "talk.png"},
        {"Monday/talk.png", exports + "Monday/talk.png"},
        {"~bob/talk.png", exports + "~bob/talk.png"},
        {"", ""},
        {"   ", "   "},
    };
    // The blank before the path shows that HOME is trimmed both for the exports folder and where
    // it replaces the tilde.
    const auto paths = pathsFor(" /Users/a", nullopt, nullopt);
    for (const auto& c : cases) {
        EXPECT_EQ(paths.exportTargetPath(c.typed), c.written) << '"' << c.typed << '"';
    }
    // With no home the tilde is an ordinary folder name, so the text is treated as relative and
    // lands under the exports folder of the current folder.
    EXPECT_EQ(pathsFor(nullopt, nullopt, nullopt).exportTargetPath("~/talk.png"),
              "/work/cwd/Corvane Board/Exports/~/talk.png")
        << "without a home, nothing stands for it";
}

}  // namespace
}  // namespace corvane
