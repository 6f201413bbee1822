/*
 * Captures the real environment and working folder of the test process, so each test changes
 * process-wide state and puts it back before its expectations run.
 */
#include "environment/ProcessEnvironment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace corvane {
namespace {

TEST(ProcessEnvironmentTest, CaptureCopiesTheVariablesAndTheWorkingFolder) {
    ::setenv("CORVANE_TEST_CAPTURED", "a=b", 1);
    ::setenv("CORVANE_TEST_EMPTY", "", 1);
    // The variables are removed right after the capture, so the checks below pass only if the
    // values were copied.
    const auto environment = ProcessEnvironment::capture();
    ::unsetenv("CORVANE_TEST_CAPTURED");
    ::unsetenv("CORVANE_TEST_EMPTY");

    // Only the first "=" separates the name; an empty value is still present.
    EXPECT_EQ(environment.value("CORVANE_TEST_CAPTURED"), "a=b");
    EXPECT_EQ(environment.value("CORVANE_TEST_EMPTY"), "");
    EXPECT_EQ(environment.value("CORVANE_TEST_NEVER_SET"), std::nullopt);
    EXPECT_EQ(environment.currentFolder, std::filesystem::current_path().string());
}

// Removing the folder the process stands in leaves it without a valid path, so asking for the
// current folder fails and "." stands in.
TEST(ProcessEnvironmentTest, AWorkingFolderThatWasRemovedGivesDot) {
    const auto before = std::filesystem::current_path();
    // A writable array, since mkdtemp puts the generated name in place of the X characters.
    char pattern[] = "/tmp/corvane-cwd-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    ASSERT_EQ(::chdir(pattern), 0);
    ASSERT_EQ(::rmdir(pattern), 0);

    const auto environment = ProcessEnvironment::capture();
    std::filesystem::current_path(before);
    EXPECT_EQ(environment.currentFolder, ".");
}

}  // namespace
}  // namespace corvane
