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

const std::vector<std::string> kLibraryOff = {"CORVANE_KILN_INK=Off", "TZ=UTC"};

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
    EXPECT_EQ(current.out, "resolved appBundleFrameworks " CORVANE_INK_LIBRARY "\n");

    ScratchFolder folder;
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
    const std::regex expected(
        "frame s1 sequence=3 commands=1 kind=marker blendMode=marker strokeCap=square "
        "strokeJoin=bevel argbColor=4278190335 opacity=1 dabs=2 dirtyBounds=5,5,25,15 "
        "ownership=loomSessionNativeFrameCache\n"
        "dab 10 10 4 1 0 0 1 1 0\n"
        "dab 20 10 4 1 1000 0 1 1 0\n"
        R"(\{"reason":"kilnDisabled","sampleCount":2,"coordinateSpace":"boardLogical",)"
        R"("elapsedMicros":[0-9]+,"message":"Kiln ink engine is disabled by environment."\}
)");
    EXPECT_TRUE(std::regex_match(result.out, expected)) << result.out;

    // Through the library: the same command, the library's dabs, no events.
    const auto library = runDevtool({"ink", "frame", (folder / "stroke.json").string()}, {});
    ASSERT_EQ(library.exitStatus, 0) << library.err;
    EXPECT_EQ(library.out.rfind("frame s1 sequence=3 commands=1 kind=marker ", 0), 0u)
        << library.out;
    EXPECT_EQ(library.out.find("reason"), std::string::npos);
}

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
        EXPECT_EQ(result.out.rfind(status, 0), 0u) << result.out;
    }
}

TEST(InkCommandTest, WrongCommandLinesAreUsageErrors) {
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"ink"},
                                               {"ink", "paint"},
                                               {"ink", "engine", "x"},
                                               {"ink", "frame"},
                                               {"ink", "resolve", "stray"},
                                               {"ink", "resolve", "--exe"}}) {
        const auto result = runDevtool(arguments, {});
        EXPECT_EQ(result.exitStatus, 2) << arguments.back();
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace corvane
