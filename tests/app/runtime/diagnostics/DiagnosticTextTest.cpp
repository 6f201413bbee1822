#include <gtest/gtest.h>

#include <array>
#include <random>
#include <regex>
#include <string>

#include "app/runtime/diagnostics/DiagnosticPathHint.h"
#include "app/runtime/diagnostics/LibraryPathRedaction.h"

namespace corvane {
namespace {

TEST(DiagnosticPathHintTest, KeepsTheLastTwoParts) {
    const std::pair<const char*, const char*> cases[] = {
        {"/Users/a/Library/Application Support/Corvane Board/logs/corvane-release.log",
         ".../logs/corvane-release.log"},
        {"/tmp/x/runtime-diagnostics.json", ".../x/runtime-diagnostics.json"},
        {"/logs/a.json", ".../logs/a.json"},
        {"a.json", "a.json"},
        {"/a.json/", "a.json"},
        {"C:\\Users\\b\\Documents\\s.json", ".../Documents/s.json"},
        {"//a//b//c", ".../b/c"},
        {"///", "///"},
        {"", ""},
        {"/home/\xFFu/notes/s\xE9.json", ".../notes/s\xEF\xBF\xBD.json"},
    };
    for (const auto& [path, hint] : cases) {
        EXPECT_EQ(diagnosticPathHint(path), hint) << '"' << path << '"';
    }
}

TEST(LibraryPathRedactionTest, ShortensLibraryPathsAsTheExpressionWould) {
    const std::pair<const char*, const char*> cases[] = {
        {"dlopen failed: /opt/corvane/Frameworks/libcorvane_ink.so: cannot open shared object",
         "dlopen failed: .../libcorvane_ink.so: cannot open shared object"},
        {"missing '/Applications/Corvane Board.app/Contents/Frameworks/libcorvane_ink.dylib'",
         "missing '.../libcorvane_ink.dylib'"},
        {"(/a/b/corvane_ink.dll)", "(.../corvane_ink.dll)"},
        // Greedy within one stretch: two paths without a comma between become one.
        {"/a/libcorvane_ink.so and /b/libcorvane_ink.so", ".../libcorvane_ink.so"},
        // A comma ends a path, so each is shortened on its own.
        {"/a/libcorvane_ink.so, /b/c/libcorvane_ink.so",
         ".../libcorvane_ink.so, .../libcorvane_ink.so"},
        // At least one character between the two slashes.
        {"//libcorvane_ink.so", "//libcorvane_ink.so"},
        {"/x/libcorvane_ink.so", ".../libcorvane_ink.so"},
        {"///libcorvane_ink.so", ".../libcorvane_ink.so"},
        {"/a/b/libcorvane_ink.dll/x/corvane_ink.dll", ".../corvane_ink.dll"},
        // The name must follow a slash directly; the match is the path up to the library only.
        {"/lib/mylibcorvane_ink.so", "/lib/mylibcorvane_ink.so"},
        {"/lib/libcorvane_ink.so.1 found", ".../libcorvane_ink.so.1 found"},
        {"line\n/a/b/libcorvane_ink.so", "line\n.../libcorvane_ink.so"},
        {"/a\n/b/libcorvane_ink.so", "/a\n.../libcorvane_ink.so"},
        {"libcorvane_ink.so is missing", "libcorvane_ink.so is missing"},
        {"", ""},
    };
    for (const auto& [message, redacted] : cases) {
        EXPECT_EQ(redactLibraryPaths(message), redacted) << '"' << message << '"';
    }
}

// The hand-written matcher against the expression itself, on short texts built from the
// pieces that matter (slashes, characters that end a path, the three names and near misses).
TEST(LibraryPathRedactionTest, AgreesWithTheRegularExpression) {
    const std::regex expression(
        "(/[^\\n'(),]+/)(libcorvane_ink\\.dylib|corvane_ink\\.dll|libcorvane_ink\\.so)");
    const std::array<std::string, 12> pieces = {"/",
                                                "a",
                                                " ",
                                                "\n",
                                                ",",
                                                "'",
                                                "(",
                                                "libcorvane_ink.so",
                                                "corvane_ink.dll",
                                                "libcorvane_ink.dylib",
                                                "lib",
                                                "libcorvane_ink.s"};
    std::mt19937 random(19);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    for (int round = 0; round < 20000; ++round) {
        std::string message;
        for (int i = length(random); i > 0; --i) {
            message += pieces[pick(random)];
        }
        const std::string expected = std::regex_replace(message, expression, ".../$2");
        ASSERT_EQ(redactLibraryPaths(message), expected) << '"' << message << '"';
    }
}

}  // namespace
}  // namespace corvane
