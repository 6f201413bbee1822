// corvane-devtool ink as a program: the ink engine pipeline the application builds, over the
// pen-dynamics library it finds beside the executable.

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devtool/DevtoolProcess.h"
#include "support/ScratchFolder.h"

namespace corvane {
namespace {

using testing::runDevtool;
using testing::ScratchFolder;
using testing::writeText;

// Two samples 10 units and 10 ms apart, which makes the second one's velocity 10 / 0.010 = 1000
// per second. The maximum radius is given as the text "4" to check that settings are read
// leniently, and the first sample leaves out its pressure.
constexpr const char* kMarkerStroke = R"({
  "stroke_id": "s1",
  "sequence": 3,
  "argb_color": 4278190335,
  "settings": {"brush_kind": "marker", "min_radius": 1, "max_radius": "4"},
  "samples": [
    {"x": 10, "y": 10, "timestamp": "2025-01-01T10:00:00.000"},
    {"x": 20, "y": 10, "timestamp": "2025-01-01T10:00:00.010", "pressure": 0.5}
  ]
})";

// Switches the library off to force the fallback. The fixed time zone keeps the local timestamps
// in stroke files from depending on the machine.
const std::vector<std::string> kLibraryOff = {"CORVANE_KILN_INK=Off", "TZ=UTC"};

// Runs the same command with and without the library. Both outputs are compared whole, so the
// degraded case also shows that asking for the state adds no event line.
TEST(InkCommandTest, EngineReportsWhetherTheLibraryServes) {
    const auto available = runDevtool({"ink", "engine"}, {});
    EXPECT_EQ(available.exitStatus, 0) << available.err;
    EXPECT_EQ(available.out, "available\n");

    const auto off = runDevtool({"ink", "engine"}, kLibraryOff);
    EXPECT_EQ(off.exitStatus, 1);
    EXPECT_EQ(off.out, "degraded Kiln ink engine is disabled; using Vellum fallback.\n");
}

TEST(InkCommandTest, ResolveFindsTheLibraryBesideTheExecutable) {
    const auto current = runDevtool({"ink", "resolve"}, {});
    EXPECT_EQ(current.exitStatus, 0) << current.err;
    // The macro is joined to the literals beside it, so it must expand to a string literal: the
    // full path of the built library.
    EXPECT_EQ(current.out, "resolved appBundleFrameworks " CORVANE_INK_LIBRARY "\n");

    ScratchFolder folder;
    // Neither this executable nor a library beside it exists in the scratch folder, so the answer
    // is the bare file name, left to the dynamic loader's search path.
    const auto elsewhere =
        runDevtool({"ink", "resolve", "--exe", (folder / "bin/board").string()}, {});
    EXPECT_EQ(elsewhere.exitStatus, 0);
    EXPECT_EQ(elsewhere.out, "resolved dynamicLoaderSearchPath libcorvane_ink.so\n");
}

TEST(InkCommandTest, FramePrintsTheCommandTheDabsAndTheFallbackEvents) {
    ScratchFolder folder;
    writeText(folder / "stroke.json", kMarkerStroke);
    const auto result =
        runDevtool({"ink", "frame", (folder / "stroke.json").string()}, kLibraryOff);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The bounds are the dabs' extent plus 1 on each side: 10 - 4 - 1 = 5 at the left and top, 20
    // + 4 + 1 = 25 at the right and 10 + 4 + 1 = 15 at the bottom. The elapsed time differs from
    // run to run, so it is matched as any digits. The last raw string ends with a real line break,
    // which matches the end of the event line.
    const std::regex expected(
        "frame s1 sequence=3 commands=1 kind=marker blendMode=marker strokeCap=square "
        "strokeJoin=bevel argbColor=4278190335 opacity=1 dabs=2 dirtyBounds=5,5,25,15 "
        "ownership=loomSessionNativeFrameCache\n"
        "dab 10 10 4 1 0 0 1 1 0\n"
        "dab 20 10 4 1 1000 0 1 1 0\n"
        R"(\{"reason":"kilnDisabled","sampleCount":2,"coordinateSpace":"boardLogical",)"
        R"("elapsedMicros":[0-9]+,"message":"Kiln ink engine is disabled by environment."\}
)");
    // regex_match needs the pattern to cover the whole output, so an extra dab or event fails.
    EXPECT_TRUE(std::regex_match(result.out, expected)) << result.out;

    // Through the library: the same command, the library's dabs, no events.
    const auto library = runDevtool({"ink", "frame", (folder / "stroke.json").string()}, {});
    ASSERT_EQ(library.exitStatus, 0) << library.err;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The dab values are left open, since they are the library's own.
    EXPECT_EQ(library.out.rfind("frame s1 sequence=3 commands=1 kind=marker ", 0), 0u)
        << library.out;
    // Each event line has a "reason" key, so its absence shows that no fallback took place.
    EXPECT_EQ(library.out.find("reason"), std::string::npos);
}

TEST(InkCommandTest, TilesPrintsTheGridTheTileHashesAndAskedPixels) {
    ScratchFolder folder;
    writeText(folder / "dot.json", R"({"argb_color": 4278190080,
      "settings": {"brush_kind": "pencil", "max_radius": 1},
      "samples": [{"x": 10.5, "y": 10.5, "timestamp": "2025-01-01T10:00:00"}]})");
    // Mixes both spellings of the option, --pixel X,Y and --pixel=X,Y, and includes a value that
    // begins with a minus sign.
    const auto dot = runDevtool({"ink", "tiles", (folder / "dot.json").string(), "--pixel", "10,10",
                                 "--pixel=11,10", "--pixel", "12,10", "--pixel", "-5,3"},
                                {"TZ=UTC"});
    ASSERT_EQ(dot.exitStatus, 0) << dot.err;
    EXPECT_TRUE(std::regex_match(dot.out, std::regex("tiles 1 memoryBytes 262144\n"
                                                     "0 0 [0-9a-f]{64}\n"
                                                     "10,10 0 0 0 153\n"
                                                     "11,10 0 0 0 112\n"
                                                     "12,10 0 0 0 0\n"
                                                     "-5,3 0 0 0 0\n")))
        << dot.out;

    writeText(folder / "pencil.json", R"({"settings": {"brush_kind": "pencil", "grain": 0.8},
      "samples": [{"x": 10, "y": 10, "timestamp": "2025-01-01T10:00:00"},
                  {"x": 60, "y": 30, "timestamp": "2025-01-01T10:00:00.020"},
                  {"x": 90, "y": 15, "timestamp": "2025-01-01T10:00:00.040"}]})");
    // Only the seed changes between runs, so the comparisons below expect equal output for equal
    // seeds and different output for different ones.
    const auto hashOf = [&](const char* seed) {
        return runDevtool({"ink", "tiles", (folder / "pencil.json").string(), "--seed", seed},
                          {"TZ=UTC"})
            .out;
    };
    EXPECT_EQ(hashOf("5"), hashOf("5"));
    EXPECT_NE(hashOf("5"), hashOf("6"));

    writeText(folder / "long.json", R"({"settings": {"brush_kind": "inkBrush", "max_radius": 2},
      "samples": [{"x": 0, "y": 0, "timestamp": "2025-01-01T10:00:00"},
                  {"x": 1e9, "y": 1e9, "timestamp": "2025-01-01T10:00:01"}]})");
    const auto huge = runDevtool({"ink", "tiles", (folder / "long.json").string()}, {"TZ=UTC"});
    EXPECT_EQ(huge.exitStatus, 0);
    // The expected number is 3906252 x 3906252 times 262144, the memoryBytes of the single tile
    // above. It is far beyond 32 bits but fits a signed 64-bit integer.
    EXPECT_EQ(huge.out, "memoryBudgetExceeded 4000004096001048576\n");

    writeText(folder / "marker.json", R"({"settings": {"brush_kind": "marker"},
      "samples": [{"x": 1, "y": 1, "timestamp": "2025-01-01T10:00:00"}]})");
    const auto marker = runDevtool({"ink", "tiles", (folder / "marker.json").string()}, {});
    EXPECT_EQ(marker.exitStatus, 1);
    EXPECT_EQ(marker.out, "failure invalid The brush kind marker is not textured\n");
}

// Each file breaks a different step of reading: absent.json is not written at all, the next has no
// sample list, the next has a sample without a timestamp, and the last is cut off after its
// opening brace.
TEST(InkCommandTest, UnusableStrokeFilesAreReportedFailures) {
    ScratchFolder folder;
    writeText(folder / "no-samples.json", R"({"settings": {}})");
    writeText(folder / "bad-sample.json", R"({"samples": [{"x": 1, "y": 2}]})");
    writeText(folder / "not-json.json", "{");
    const std::pair<std::string, std::string> cases[] = {
        {"absent.json", "failure missing "},
        {"no-samples.json", "failure invalid The stroke file has no \"samples\" list\n"},
        {"bad-sample.json", "failure invalid Sample 0 is not readable\n"},
        {"not-json.json", "failure invalid The stroke file is not a JSON object"},
    };
    for (const auto& [name, status] : cases) {
        const auto result = runDevtool({"ink", "frame", (folder / name).string()}, {});
        EXPECT_EQ(result.exitStatus, 1) << name;
        // Compared as a prefix, because two of the messages go on with a path or the parser's own
        // words.
        EXPECT_EQ(result.out.rfind(status, 0), 0u) << result.out;
    }
}

// Covers no verb, an unknown verb, an argument too many, a missing file name, a stray word and an
// option without its value.
TEST(InkCommandTest, WrongCommandLinesAreUsageErrors) {
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"ink"},
                                               {"ink", "paint"},
                                               {"ink", "engine", "x"},
                                               {"ink", "frame"},
                                               {"ink", "resolve", "stray"},
                                               {"ink", "resolve", "--exe"}}) {
        const auto result = runDevtool(arguments, {});
        // back() is valid because every list holds at least "ink"; it names the failing case.
        EXPECT_EQ(result.exitStatus, 2) << arguments.back();
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace corvane
