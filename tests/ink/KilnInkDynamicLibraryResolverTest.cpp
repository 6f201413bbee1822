/*
 * Checks where the ink library is looked for: first the candidate path worked out from the
 * executable's path, then the lookup, which takes that candidate only if a regular file is there
 * and otherwise hands back the bare file name for the dynamic loader to search. The lookup test
 * takes one scratch folder through three states in order: nothing, a directory, a file.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ink/KilnInkDynamicLibraryResolver.h"
#include "support/ScratchFolder.h"

namespace corvane {
namespace {

using testing::ScratchFolder;
using testing::writeText;

TEST(KilnInkDynamicLibraryResolverTest, FrameworksFolderIsTwoLevelsAboveTheExecutable) {
    // The folder is found by depth, not by looking for Contents/MacOS, as the path holding that
    // pair twice shows. Going up from / stays at /, and going up from a bare name gives ., so
    // short paths still have an answer.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/board/bin/board", "/opt/board/Frameworks/libcorvane_ink.so"},
        {"/Applications/Example.app/Contents/MacOS/Example",
         "/Applications/Example.app/Contents/Frameworks/libcorvane_ink.so"},
        {"/a/Contents/MacOS/b/Contents/MacOS/c",
         "/a/Contents/MacOS/b/Contents/Frameworks/libcorvane_ink.so"},
        {"/opt/board/bin/board/", "/opt/board/Frameworks/libcorvane_ink.so"},
        {"/board", "/Frameworks/libcorvane_ink.so"},
        {"/", "/Frameworks/libcorvane_ink.so"},
        {"bin/board", "./Frameworks/libcorvane_ink.so"},
        {"board", "./Frameworks/libcorvane_ink.so"},
        // Backslashes are ordinary name characters here.
        {R"(C:\Tools\Example.app\Contents\MacOS\Example)", "./Frameworks/libcorvane_ink.so"},
    };
    for (const auto& [executable, expected] : cases) {
        EXPECT_EQ(KilnInkDynamicLibraryResolver::frameworksPath(executable), expected)
            << executable;
    }
}

TEST(KilnInkDynamicLibraryResolverTest, OnlyARegularFileAtTheCandidateCounts) {
    ScratchFolder folder;
    std::filesystem::create_directories(folder / "app/bin");
    std::filesystem::create_directories(folder / "app/Frameworks");
    // This file is never created: the lookup needs only the path's text and the candidate beside
    // it.
    const std::string executable = (folder / "app/bin/corvane-board").string();

    const auto bare = KilnInkDynamicLibraryResolver::resolve(executable);
    EXPECT_EQ(bare.path, "libcorvane_ink.so");
    EXPECT_EQ(bare.fileName, "libcorvane_ink.so");
    EXPECT_EQ(bare.source, KilnInkDynamicLibrarySource::dynamicLoaderSearchPath);
    EXPECT_EQ(bare.sourceText(), "KilnInkDynamicLibrarySource.dynamicLoaderSearchPath");

    std::filesystem::create_directory(folder / "app/Frameworks/libcorvane_ink.so");
    EXPECT_EQ(KilnInkDynamicLibraryResolver::resolve(executable).source,
              KilnInkDynamicLibrarySource::dynamicLoaderSearchPath);

    // The directory has to go first, because a file cannot be written under a name that a
    // directory holds.
    std::filesystem::remove(folder / "app/Frameworks/libcorvane_ink.so");
    writeText(folder / "app/Frameworks/libcorvane_ink.so", "not really a library");
    const auto found = KilnInkDynamicLibraryResolver::resolve(executable);
    EXPECT_EQ(found.path, (folder / "app/Frameworks/libcorvane_ink.so").string());
    EXPECT_EQ(found.fileName, "libcorvane_ink.so");
    EXPECT_EQ(found.source, KilnInkDynamicLibrarySource::appBundleFrameworks);
    EXPECT_EQ(found.sourceText(), "KilnInkDynamicLibrarySource.appBundleFrameworks");
}

TEST(KilnInkDynamicLibraryResolverTest, RunningExecutableFindsTheBuiltLibrary) {
    // The tests run from bin/ of the build tree, whose Frameworks/ holds the built library.
    const auto resolution = KilnInkDynamicLibraryResolver::resolveCurrent();
    EXPECT_EQ(resolution.source, KilnInkDynamicLibrarySource::appBundleFrameworks);
    // Compared as paths, so that a doubled separator would not count as a difference.
    EXPECT_EQ(std::filesystem::path(resolution.path), std::filesystem::path(CORVANE_INK_LIBRARY));
}

}  // namespace
}  // namespace corvane
