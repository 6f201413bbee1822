// corvane-devtool render as a program: a session file in, a PNG file out, through the session
// store and the PNG export service.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <QImage>

#include "devtool/DevtoolProcess.h"
#include "support/ScratchFolder.h"
#include "support/TestData.h"

namespace corvane {
namespace {

using testing::runDevtool;
using testing::ScratchFolder;
using testing::writeText;

// Runs the render command on session files in a scratch folder and checks the status line, the
// exit status and the PNG itself, decoded again with Qt. This one-line board is the input that can
// be exported; the empty board below loads but has nothing to draw. Success exits with 0, a failed
// load or export with 1 and a wrong command line with 2.
const std::string kOneLine = testing::readTestData("sessions/one-line.corvane-board.json");

// A valid session without items. Its blackboard background alone does not make it exportable, so
// rendering it ends in emptyBoard.
constexpr const char* kEmptyBoard =
    R"({"schema_version": 1, "background_mode": "blackboard", "current_tool": "pen", "items": []})";

// An unreadable file gives a null image of width and height 0, so the callers' size checks fail on
// it.
QImage load(const std::filesystem::path& file) {
    return QImage(QString::fromStdString(file.string()), "PNG");
}

// The pixel size is the given size times the ratio: 200 x 2 = 400 and 100.5 x 2 = 201. Rounding
// the height before scaling would give 200 or 202 instead.
TEST(RenderCommandTest, ExportsTheSessionAtTheGivenSizeAndRatio) {
    ScratchFolder folder;
    writeText(folder / "board.corvane-board.json", kOneLine);
    // The "exports" folder does not exist yet; the command has to create it.
    const auto out = folder / "exports" / "board.png";
    const auto result =
        runDevtool({"render", folder / "board.corvane-board.json", out, "--width", "200",
                    "--height", "100.5", "--ratio", "2", "--now", "2025-01-01T12:00:00"},
                   {});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "exported " + out.string() + " 400x201\n");
    const QImage image = load(out);
    // These must stop the test on a mismatch, since reading a pixel outside the image is not
    // valid.
    ASSERT_EQ(image.width(), 400);
    ASSERT_EQ(image.height(), 201);
    // The mask drops the alpha byte, so only the colour is compared. Pixel (200, 100) is point
    // (100, 50) on the board.
    EXPECT_EQ(image.pixel(200, 100) & 0xFFFFFFu, 0u);  // the black line, scaled by 2
    EXPECT_EQ(image.pixel(200, 20), 0xFFFFFFFFu);      // the whiteboard
}

// The size is checked in the status line and again in the decoded file, so the two cannot drift
// apart.
TEST(RenderCommandTest, DefaultsTo1280By720AtRatioOne) {
    ScratchFolder folder;
    writeText(folder / "board.corvane-board.json", kOneLine);
    const auto out = folder / "board.png";
    const auto result = runDevtool({"render", folder / "board.corvane-board.json", out}, {});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "exported " + out.string() + " 1280x720\n");
    EXPECT_EQ(load(out).size(), QSize(1280, 720));
}

TEST(RenderCommandTest, FailuresAreReportedWithTheirCodeAndWriteNothing) {
    ScratchFolder folder;
    writeText(folder / "empty.corvane-board.json", kEmptyBoard);
    writeText(folder / "board.corvane-board.json", kOneLine);
    // An existing folder used as the output path makes the write itself fail.
    std::filesystem::create_directory(folder / "taken");
    struct Case {
        std::vector<std::string> arguments;
        std::string statusPrefix;
    };
    // Ratio 0 and width 1e12 are readable numbers, so they pass the command line and fail in the
    // export with exit status 1, not 2. Where the message goes on after the colon, only its start
    // is given.
    const Case cases[] = {
        {{"render", folder / "missing.corvane-board.json", folder / "out.png"},
         "failure fileMissing "},
        {{"render", folder / "empty.corvane-board.json", folder / "out.png"},
         "failure emptyBoard Board has no exportable annotations.\n"},
        {{"render", folder / "board.corvane-board.json", folder / "out.png", "--ratio", "0"},
         "failure invalidPixelRatio Export pixel ratio must be finite and greater than zero.\n"},
        {{"render", folder / "board.corvane-board.json", folder / "out.png", "--width", "1e12"},
         "failure writeFailed Failed to write board export: "},
        {{"render", folder / "board.corvane-board.json", folder / "taken"},
         "failure writeFailed Failed to write board export: "},
    };
    for (const Case& c : cases) {
        const auto result = runDevtool(c.arguments, {});
        EXPECT_EQ(result.exitStatus, 1) << result.err;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(result.out.rfind(c.statusPrefix, 0), 0u) << result.out;
    }
    // Checked after the loop, because four of the cases share this output path and none of them
    // may leave a file there.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.png"));
    // The folder that blocked the export must not have gained a partial file inside it.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "taken"));
}

// The inputs "a" and "b" do not exist, yet the status is 2 and not 1: the arguments are refused
// before a missing file is reported. A decimal comma, as in "2,5", is not a number here.
TEST(RenderCommandTest, UsageErrors) {
    ScratchFolder folder;
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"render"},
             {"render", "only-one"},
             {"render", "a", "b", "c"},
             {"render", "a", "b", "--width", "wide"},
             {"render", "a", "b", "--ratio", "2,5"},
             {"render", "a", "b", "--now", "yesterday"},
         }) {
        const auto result = runDevtool(arguments, {});
        EXPECT_EQ(result.exitStatus, 2) << arguments.size();
        EXPECT_TRUE(result.out.empty());
        EXPECT_NE(result.err.find("render FILE OUT"), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace corvane
