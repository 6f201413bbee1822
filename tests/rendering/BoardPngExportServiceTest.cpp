/*
 * Exports small boards to PNG and checks the result by reading the written files back as pixels,
 * bytes, names and permissions. The usual path is a session from the shared test helpers, a config
 * naming a target in a scratch folder, one export call, then a look at both the result and the
 * disk. The service gets its time from a clock passed in, so ink that ages gives the same picture
 * on each run. Failure tests check the code and also that the folder holds nothing new. The last
 * test swaps the real disk for an in-memory file system so that a late step of the write can be
 * made to fail.
 */
#include "rendering/BoardPngExportService.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>

#include "RenderingTestItems.h"
#include "rendering/BoardStyleRules.h"
#include "support/FakeFileSystem.h"
#include "support/ScratchFolder.h"

namespace corvane {
namespace {

using testing::atMillis;
using testing::brushStyle;
using testing::ScratchFolder;
using testing::sessionWith;

// With the defaults one logical unit is one pixel and the image is 200 × 100, so tests that name
// just a target can probe pixels with board coordinates directly.
BoardExportConfig configFor(const std::filesystem::path& target, double width = 200,
                            double height = 100, double ratio = 1.0) {
    return BoardExportConfig(target.string(), BoardExportFormat::png, width, height, ratio,
                             BoardExportOverlayPolicy::annotationWithBoardBackground);
}

// The clock returns the same instant however often the service asks, so the age of fading ink
// depends on the test's number alone and not on how long the export takes.
BoardPngExportService serviceAt(Instant now) {
    return BoardPngExportService([now] { return now; });
}

// A black rectangle outline from (20, 20) to (60, 60), 4 wide.
BoardSessionPtr rectangleBoard(BoardBackgroundMode background = BoardBackgroundMode::transparent) {
    // The default background is transparent, so the alpha of a pixel is enough to tell ink (255)
    // from empty board (0).
    return sessionWith(
        {testing::shapeOf(ShapeKind::rectangle, {20, 20}, {60, 60},
                          brushStyle(BrushKind::pressurePen, 4.0, {.argbColor = 0xFF000000}),
                          ToolKind::rectangle)},
        background);
}

// Naming the format makes Qt decode the content as PNG whatever the file is called, which the test
// with a target ending in a space relies on. A file that can't be read gives a null image, so
// check isNull() where that matters.
QImage load(const std::filesystem::path& file) {
    return QImage(QString::fromStdString(file.string()), "PNG");
}

// ASSERT_FALSE leaves just this helper, not the calling test. It is still needed here, because the
// next line dereferences failure(), which a successful result need not have.
void expectFailure(const BoardExportResult& result, BoardExportFailureCode code) {
    ASSERT_FALSE(result.succeeded());
    EXPECT_EQ(result.failure()->code(), code) << result.failure()->message();
    EXPECT_FALSE(result.path().has_value());
}

TEST(BoardPngExportServiceTest, ValidationFailuresWriteNothing) {
    // Each case breaks one input and keeps the others valid, so the expected code can come from
    // that input alone.
    ScratchFolder folder;
    const auto service = serviceAt(atMillis(0));
    // A path of nothing but spaces counts as missing, the same as no path.
    expectFailure(service.exportCurrentBoard(*rectangleBoard(), configFor("   ")),
                  BoardExportFailureCode::missingTargetPath);
    // A painted background does not make a board exportable: a whiteboard without items is still
    // empty.
    const auto empty = sessionWith({}, BoardBackgroundMode::whiteboard);
    expectFailure(service.exportCurrentBoard(*empty, configFor(folder / "out.png")),
                  BoardExportFailureCode::emptyBoard);
    EXPECT_EQ(
        service.exportCurrentBoard(*empty, configFor(folder / "out.png")).failure()->message(),
        "Board has no exportable annotations.");
    expectFailure(
        service.exportCurrentBoard(*rectangleBoard(), configFor(folder / "out.png", 0, 100)),
        BoardExportFailureCode::invalidSize);
    // NaN fails every ordinary comparison, so a check written as "ratio <= 0" would let it
    // through. This case needs the ratio to be tested for being a number.
    expectFailure(service.exportCurrentBoard(*rectangleBoard(),
                                             configFor(folder / "out.png", 100, 100, std::nan(""))),
                  BoardExportFailureCode::invalidPixelRatio);
    // The cases after the blank path aim at this folder, so an empty listing shows that they were
    // turned down before a file or a temporary file was created.
    EXPECT_TRUE(folder.entries().empty());
}

TEST(BoardPngExportServiceTest, ImageIsTheLogicalSizeTimesTheRatioWithTheBoardScaled) {
    ScratchFolder folder;
    const auto service = serviceAt(atMillis(0));
    struct Case {
        double width, height, ratio;
        int pixelWidth, pixelHeight;
    };
    // Each side is logical size × ratio, rounded to the nearest pixel: 800 × 2.0 = 1600, 100 ×
    // 1.25 = 125, and 100.5 goes up to 101 instead of being cut to 100.
    for (const Case& c : {Case{800, 600, 2.0, 1600, 1200}, Case{800, 600, 1.0, 800, 600},
                          Case{100.5, 80, 1.0, 101, 80}, Case{100, 80, 1.25, 125, 100}}) {
        // The name is the same in each pass, so from the second pass on the export also replaces
        // an older image. The size checks would notice a stale one.
        const auto target = folder / "board.png";
        const BoardExportResult result = service.exportCurrentBoard(
            *rectangleBoard(), configFor(target, c.width, c.height, c.ratio));
        // The text after << is evaluated only when the assertion fails, so failure() is not
        // dereferenced after a success.
        ASSERT_TRUE(result.succeeded()) << result.failure()->message();
        EXPECT_EQ(result.path(), target.string());
        const QImage image = load(target);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), c.pixelWidth);
        EXPECT_EQ(image.height(), c.pixelHeight);
        // The rectangle's left edge at x = 20 logical, its middle at y = 40.
        const auto px = [&](double logical) { return static_cast<int>(logical * c.ratio); };
        // At ratio 1.25 the three probes are pixels (25, 50) on the outline, (50, 50) inside it
        // and (12, 50) to its left, where 12.5 is cut to 12. If the board were not scaled along
        // with the image, the first probe would miss the edge.
        EXPECT_EQ(qAlpha(image.pixel(px(20), px(40))), 255);
        EXPECT_EQ(qAlpha(image.pixel(px(40), px(40))), 0);  // inside the outline
        EXPECT_EQ(qAlpha(image.pixel(px(10), px(40))), 0);
    }
}

TEST(BoardPngExportServiceTest, BackgroundIsPaintedAsOnScreenWhateverTheVisibility) {
    ScratchFolder folder;
    const std::pair<BoardBackgroundMode, QRgb> cases[] = {
        {BoardBackgroundMode::transparent, 0x00000000u},
        {BoardBackgroundMode::whiteboard, 0xFFFFFFFFu},
        {BoardBackgroundMode::blackboard, 0xFF101411u},
    };
    for (const auto& [mode, color] : cases) {
        // The copy is marked hidden while keeping its items and background. An export must show
        // both anyway, as visibility doesn't apply to it.
        const auto hidden = rectangleBoard(mode)->copyWith({.visibility = BoardVisibility::hidden});
        const auto target = folder / "bg.png";
        ASSERT_TRUE(
            serviceAt(atMillis(0)).exportCurrentBoard(*hidden, configFor(target)).succeeded());
        // The PNG reader may choose another pixel format for an image without transparency, so the
        // image is brought to one format with alpha before colours are compared.
        const QImage image = load(target).convertToFormat(QImage::Format_ARGB32);
        // The rectangle ends at x = 60, so (150, 80) shows background and nothing else.
        EXPECT_EQ(image.pixel(150, 80), color);
        EXPECT_EQ(qAlpha(image.pixel(20, 40)), 255);  // the items are there
    }
}

TEST(BoardPngExportServiceTest, FadingInkOlderThanThreeSecondsIsLeftOut) {
    ScratchFolder folder;
    // The last argument of lineSamples is the time step between samples. With 0 the five samples
    // share one instant, so the line fades as a whole and one probe in its middle, at (100, 50),
    // is enough.
    const auto fading =
        testing::strokeOf(testing::lineSamples(10, 50, 190, 50, 5, 0),
                          brushStyle(BrushKind::pressurePen, 6.0), ToolKind::fadingPen);
    const auto session = sessionWith({fading});
    const auto target = folder / "fading.png";
    // Halfway through the three seconds the ink may have lightened but must still be clearly
    // there, hence a lower bound on alpha instead of an exact value.
    ASSERT_TRUE(
        serviceAt(atMillis(1500)).exportCurrentBoard(*session, configFor(target)).succeeded());
    EXPECT_GT(qAlpha(load(target).pixel(100, 50)), 100);
    // One millisecond past the limit the ink is gone, yet the export still succeeds: the session
    // holds an item, so this is not the emptyBoard failure.
    ASSERT_TRUE(
        serviceAt(atMillis(3001)).exportCurrentBoard(*session, configFor(target)).succeeded());
    EXPECT_EQ(qAlpha(load(target).pixel(100, 50)), 0);
}

TEST(BoardPngExportServiceTest, RepeatedExportsAreIdentical) {
    ScratchFolder folder;
    // Grained brushes, text over two lines and a numbered marker are the items whose pixels could
    // vary if their texture or layout used a random seed or state kept between exports.
    const auto session = sessionWith({
        testing::strokeOf(testing::lineSamples(10, 10, 180, 90, 30),
                          brushStyle(BrushKind::pencil, 8.0, {.grain = 0.6})),
        testing::strokeOf(testing::lineSamples(10, 90, 180, 10, 30),
                          brushStyle(BrushKind::inkBrush, 12.0, {.grain = 0.4})),
        testing::textOf({20, 20}, "Same\npixels", 18, brushStyle(BrushKind::pressurePen)),
        testing::markerOf({150, 50}, 12, 14, brushStyle(BrushKind::pressurePen, 2.0)),
    });
    const auto service = serviceAt(atMillis(0));
    ASSERT_TRUE(service.exportCurrentBoard(*session, configFor(folder / "a.png", 200, 100, 2.0))
                    .succeeded());
    ASSERT_TRUE(service.exportCurrentBoard(*session, configFor(folder / "b.png", 200, 100, 2.0))
                    .succeeded());
    // Comparing the bytes is stricter than comparing pixels: a time stamp or another changing
    // field inside the PNG would fail here too.
    EXPECT_EQ(testing::readText(folder / "a.png"), testing::readText(folder / "b.png"));
}

TEST(BoardPngExportServiceTest, MissingFoldersAreCreatedAndThePathIsReturnedAsGiven) {
    ScratchFolder folder;
    // The spaces inside and at the end of the name belong to it. Trimming may serve to detect a
    // blank path but must not reach the path that is written or returned.
    const auto target = folder / "a" / "b" / "c" / "board .png ";
    const BoardExportResult result =
        serviceAt(atMillis(0)).exportCurrentBoard(*rectangleBoard(), configFor(target));
    ASSERT_TRUE(result.succeeded()) << result.failure()->message();
    EXPECT_EQ(*result.path(), target.string());
    EXPECT_FALSE(load(target).isNull());
}

TEST(BoardPngExportServiceTest, ReplacingAnExportKeepsItsPermissions) {
    ScratchFolder folder;
    const auto target = folder / "board.png";
    const auto service = serviceAt(atMillis(0));
    ASSERT_TRUE(service.exportCurrentBoard(*rectangleBoard(), configFor(target)).succeeded());
    // 0600 lets only the owner read and write. A write that ends in a rename puts a new file in
    // place of the old one, so the mode survives only if it is carried over.
    testing::setPermissions(target, 0600);

    ASSERT_TRUE(
        service.exportCurrentBoard(*rectangleBoard(), configFor(target, 300, 100)).succeeded());

    // The new width shows that the second export really replaced the file; unchanged permissions
    // would prove nothing if the old file were still there.
    EXPECT_EQ(load(target).width(), 300);
    EXPECT_EQ(testing::permissionsOf(target), 0600u);
}

TEST(BoardPngExportServiceTest, SizesThatCannotBecomeAnImageFailWithoutAFile) {
    ScratchFolder folder;
    const auto service = serviceAt(atMillis(0));
    struct Case {
        double width, height, ratio;
    };
    // These sizes and ratios are positive, finite numbers, so they pass the checks that report
    // invalidSize or invalidPixelRatio and fail later, when the pixel size is worked out. 30000 ×
    // 30000 is 900 million pixels, and the largest double × 4 is no longer finite.
    const Case cases[] = {
        {1e9, 100, 1.0},                                 // far too wide
        {100, 100, 1e6},                                 // absurd ratio
        {0.2, 100, 1.0},                                 // rounds to no pixel
        {30000, 30000, 1.0},                             // each side fits, the whole does not
        {std::numeric_limits<double>::max(), 100, 4.0},  // overflows to infinity
    };
    for (const Case& c : cases) {
        const BoardExportResult result = service.exportCurrentBoard(
            *rectangleBoard(), configFor(folder / "out.png", c.width, c.height, c.ratio));
        expectFailure(result, BoardExportFailureCode::writeFailed);
        // rfind with position 0 can match only at the very start, so a result of 0 means that the
        // message begins with this prefix.
        EXPECT_EQ(result.failure()->message().rfind("Failed to write board export: ", 0), 0u)
            << result.failure()->message();
    }
    EXPECT_TRUE(folder.entries().empty());
}

TEST(BoardPngExportServiceTest, AFolderOrAFileInTheWayFailsAndLeavesEverythingAsItWas) {
    ScratchFolder folder;
    // Two obstacles are set up: a folder where the PNG itself should go, and a plain file where a
    // parent folder would be needed.
    std::filesystem::create_directory(folder / "taken");
    testing::writeText(folder / "taken" / "inside.txt", "keep");
    testing::writeText(folder / "plain", "a file");
    const auto service = serviceAt(atMillis(0));

    expectFailure(service.exportCurrentBoard(*rectangleBoard(), configFor(folder / "taken")),
                  BoardExportFailureCode::writeFailed);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken"));
    EXPECT_EQ(testing::readText(folder / "taken" / "inside.txt"), "keep");

    expectFailure(
        service.exportCurrentBoard(*rectangleBoard(), configFor(folder / "plain" / "out.png")),
        BoardExportFailureCode::writeFailed);
    EXPECT_EQ(testing::readText(folder / "plain"), "a file");
    // The listing names the top level only, so inside.txt is not expected here, while a temporary
    // file left beside the targets would show up.
    EXPECT_EQ(folder.entries(), (std::set<std::string>{"plain", "taken"}));  // no leftovers
}

TEST(BoardPngExportServiceTest, DamagedValuesPaintWithoutHarm) {
    // Values a damaged or hand-edited session file can carry: far-off and not-a-number
    // coordinates, absurd thicknesses, pressures, radii and font sizes. The export must finish
    // with a result, quickly, whatever it shows.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = 1e300;
    ItemList items;
    for (const BrushKind kind : kAllBrushKinds) {
        // One stroke mixes a huge pressure, a NaN pressure, a far-off point and a NaN coordinate
        // with one ordinary sample, so bad values meet good ones in the same width and direction
        // calculations.
        items.push_back(testing::strokeOf(
            {testing::penSample(0, 0, huge), testing::penSample(huge, -huge, nan),
             testing::penSample(nan, 5, 1), testing::penSample(10, 10, 1)},
            brushStyle(kind, 1e12,
                       {.footprintAspectRatio = huge, .rotationDegrees = nan, .grain = 1.0})));
        // This line has ordinary coordinates, though it runs far past the 200 wide board, so that
        // NaN thickness and grain reach the painting code by themselves.
        items.push_back(testing::strokeOf(testing::lineSamples(0, 0, 5000, 0, 3),
                                          brushStyle(kind, nan, {.grain = nan})));
    }
    const auto style = brushStyle(BrushKind::pressurePen, huge);
    items.push_back(testing::shapeOf(ShapeKind::arrow, {nan, 0}, {huge, huge}, style));
    items.push_back(testing::shapeOf(ShapeKind::ellipse, {-huge, -huge}, {huge, huge}, style));
    items.push_back(testing::textOf({10, 10}, "big", 1e9, style));
    items.push_back(testing::textOf({10, 10}, "nan", nan, style));
    // INT64_MIN has no positive counterpart in 64 bits, so code that negates the number to format
    // it would overflow. The radius is negative as well.
    items.push_back(testing::markerOf({50, 50}, INT64_MIN, -5, style));
    items.push_back(testing::markerOf({50, 50}, 7, huge, style));
    items.push_back(testing::markerOf({nan, 50}, 7, nan, style));
    ScratchFolder folder;
    const auto started = std::chrono::steady_clock::now();
    const BoardExportResult result =
        serviceAt(atMillis(0)).exportCurrentBoard(*sessionWith(items), configFor(folder / "x.png"));
    EXPECT_TRUE(result.succeeded()) << result.failure()->message();
    // The limit is generous for a slow machine. It catches loops whose number of steps grows with
    // a coordinate or thickness, which at 1e300 would practically never end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST(BoardPngExportServiceTest, AbsurdThicknessesPaintAsTheThickestItem) {
    // Thicknesses from a damaged file paint as the thickest item, whatever the number: a line,
    // arrow, outline or pen stroke that thick covers the whole board, and a ribbon brush shows
    // the band its samples span, never more for a thinner stroke than for a thicker one.
    ScratchFolder folder;
    const auto service = serviceAt(atMillis(0));
    // A shape (drawn with the pen's style) or a stroke of the brush.
    struct Kind {
        // An empty shape means a freehand stroke with the brush below.
        std::optional<ShapeKind> shape;
        BrushKind brush;
        bool coversTheBoard;
    };
    std::vector<Kind> kinds;
    for (const ShapeKind shape :
         {ShapeKind::line, ShapeKind::arrow, ShapeKind::rectangle, ShapeKind::ellipse}) {
        kinds.push_back({shape, BrushKind::pressurePen, true});
    }
    for (const BrushKind brush : kAllBrushKinds) {
        // Of the brushes, just the pressure pen is expected to flood the board; the others are
        // compared with their own thickest image and nothing more.
        kinds.push_back({std::nullopt, brush, brush == BrushKind::pressurePen});
    }
    for (const double ratio : {1.0, 2.0}) {
        for (const Kind& kind : kinds) {
            const std::string name = kind.shape
                                         ? "shape " + std::to_string(static_cast<int>(*kind.shape))
                                         : "brush " + std::to_string(static_cast<int>(kind.brush));
            const auto exported = [&](double thickness, const char* file) {
                const auto style =
                    brushStyle(kind.brush, thickness, {.argbColor = 0xFF2050C0, .grain = 0.5});
                const BoardItemPtr item =
                    kind.shape
                        ? BoardItemPtr(testing::shapeOf(*kind.shape, {30, 20}, {70, 35}, style))
                        : BoardItemPtr(
                              testing::strokeOf(testing::lineSamples(30, 20, 70, 35, 4), style));
                const auto target = folder / file;
                // EXPECT is required here: ASSERT_TRUE contains a bare return, which does not
                // compile in a lambda that returns an image.
                EXPECT_TRUE(
                    service
                        .exportCurrentBoard(*sessionWith({item}), configFor(target, 100, 60, ratio))
                        .succeeded());
                return load(target).convertToFormat(QImage::Format_ARGB32);
            };
            // The image at the permitted maximum is the reference. It stays in memory, so the
            // passes below can reuse one file name.
            const QImage thickest = exported(BoardStyleRules::kMaxThickness, "thickest.png");
            if (kind.coversTheBoard) {
                // The size is taken from the export, so it already includes the ratio: 200 × 120
                // pixels at ratio 2. The ink is opaque, so full cover means exactly its colour
                // everywhere, with no softened edge.
                QImage covered(thickest.size(), QImage::Format_ARGB32);
                covered.fill(0xFF2050C0u);
                EXPECT_EQ(thickest, covered) << name << " at ratio " << ratio;
            }
            // 4e9 is beyond a signed 32-bit integer, 8e9 beyond an unsigned one and 1e39 beyond a
            // float. A narrowing conversion made before the thickness is limited would give a
            // different picture for one of them.
            for (const double thickness : {1e6, 4e9, 8e9, 1e12, 1e39, 1e300}) {
                EXPECT_EQ(exported(thickness, "thick.png"), thickest)
                    << name << " " << thickness << " thick at ratio " << ratio;
            }
        }
    }
}

TEST(BoardPngExportServiceTest, AFailedWriteKeepsTheOldFile) {
    // The final rename fails, as on a full or read-only volume.
    testing::FakeFileSystem fileSystem;
    fileSystem.folders.insert("/exports");
    fileSystem.files["/exports/board.png"] = "old export";
    fileSystem.failWhen("rename", "", std::errc::no_space_on_device);
    // The second argument puts the fake in place of the real disk, so /exports need not exist on
    // the machine that runs the test.
    const BoardPngExportService service([] { return atMillis(0); }, fileSystem);
    const BoardExportResult result =
        service.exportCurrentBoard(*rectangleBoard(), configFor("/exports/board.png"));
    expectFailure(result, BoardExportFailureCode::writeFailed);
    EXPECT_NE(result.failure()->message().find("Failed to write board export: "),
              std::string::npos);
    EXPECT_EQ(fileSystem.files.at("/exports/board.png"), "old export");
    // The old export is the only path left, so whatever was written ahead of the failed rename has
    // been cleared away.
    EXPECT_EQ(fileSystem.pathsUnder("/exports"), (std::set<std::string>{"/exports/board.png"}));
}

}  // namespace
}  // namespace corvane
