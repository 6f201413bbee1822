// The rendering goldens: each board of golden/goldens.txt, loaded through the session store and
// exported through the PNG export service, must look like the PNG that corvane-devtool render
// made of it (golden/regenerate.sh). Small differences, such as anti-aliasing or glyph
// rasterisation of another FreeType, are tolerated; a changed brush, shape or layout is not.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>

#include "RenderingTestItems.h"
#include "rendering/BoardPngExportService.h"
#include "support/ScratchFolder.h"
#include "workflow/FileBoardSessionStore.h"

#ifndef CORVANE_RENDERING_GOLDEN_DIR
#error "CORVANE_RENDERING_GOLDEN_DIR must name tests/rendering/golden"
#endif

namespace corvane {
namespace {

// One line of the manifest: the board's name, shared by its session file and its PNG, then the
// export size and pixel ratio. A line that ends after the height keeps the ratio of 1.
struct Golden {
    std::string name;
    double width = 0;
    double height = 0;
    double ratio = 1;
};

std::filesystem::path goldenFolder() {
    return CORVANE_RENDERING_GOLDEN_DIR;
}

// Skips blank lines and lines starting with '#'. A manifest that cannot be opened gives an empty
// list instead of an error, which the minimum count in the golden test turns into a failure.
std::vector<Golden> readManifest() {
    std::vector<Golden> goldens;
    std::ifstream in(goldenFolder() / "goldens.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::istringstream fields(line);
        // Numbers are read with a decimal point whatever the global locale is.
        fields.imbue(std::locale::classic());
        Golden golden;
        fields >> golden.name >> golden.width >> golden.height >> golden.ratio;
        goldens.push_back(golden);
    }
    return goldens;
}

// Both sides of a comparison pass through here and so have the same format. A file that cannot be
// read gives a null image.
QImage loadPng(const std::filesystem::path& file) {
    return QImage(QString::fromStdString(file.string()), "PNG")
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

struct Difference {
    double meanChannel = 0.0;       // mean absolute difference over every channel of every pixel
    double shareOfPixelsOff = 0.0;  // pixels with a channel more than 6 apart
    int largest = 0;
};

// Both images must have the same size and at least one pixel: the loops follow the size of `a`,
// and the totals are divided by its pixel count. For two pixels that differ by 8 in one channel of
// one of them, meanChannel is 8 / (4 * 2) = 1, shareOfPixelsOff is 0.5 and largest is 8.
Difference compare(const QImage& a, const QImage& b) {
    Difference difference;
    double total = 0.0;
    long long off = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int channels[4] = {std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                                     std::abs(qGreen(p) - qGreen(q)),
                                     std::abs(qBlue(p) - qBlue(q))};
            int worst = 0;
            for (const int channel : channels) {
                total += channel;
                worst = std::max(worst, channel);
            }
            difference.largest = std::max(difference.largest, worst);
            // A pixel counts once, by its worst channel, and a difference of exactly 6 is still
            // let through.
            off += worst > 6 ? 1 : 0;
        }
    }
    const double pixels = static_cast<double>(a.width()) * a.height();
    difference.meanChannel = total / (4.0 * pixels);
    difference.shareOfPixelsOff = static_cast<double>(off) / pixels;
    return difference;
}

TEST(GoldenImageTest, EveryBoardLooksLikeItsGolden) {
    const std::vector<Golden> goldens = readManifest();
    // Without this, a missing or emptied manifest would let the loop run zero times and the test
    // pass.
    ASSERT_GE(goldens.size(), 10u);
    testing::ScratchFolder scratch;
    // The export and the store both get fixed clocks, so the outcome does not depend on when the
    // test runs.
    const BoardPngExportService service([] { return testing::atMillis(1735732800000); });
    for (const Golden& golden : goldens) {
        SCOPED_TRACE(golden.name);
        const auto sessionFile = goldenFolder() / (golden.name + ".corvane-board.json");
        // Boards are read from the golden folder, while the index path points into the scratch
        // folder.
        const FileBoardSessionStore store(goldenFolder(), scratch / "index.json",
                                          [] { return testing::atMillis(0); });
        const BoardSessionLoadResult loaded = store.load(sessionFile);
        // The assertions in this loop end the whole test at the first board that cannot be loaded,
        // exported or compared; the tolerances further down let the remaining boards be checked
        // too.
        ASSERT_FALSE(loaded.failure().has_value()) << loaded.failure()->message();

        const auto out = scratch / (golden.name + ".png");
        const BoardExportResult result = service.exportCurrentBoard(
            *loaded.session(),
            BoardExportConfig(out.string(), BoardExportFormat::png, golden.width, golden.height,
                              golden.ratio,
                              BoardExportOverlayPolicy::annotationWithBoardBackground));
        ASSERT_TRUE(result.succeeded()) << result.failure()->message();

        const QImage actual = loadPng(out);
        const QImage expected = loadPng(goldenFolder() / (golden.name + ".png"));
        ASSERT_FALSE(expected.isNull()) << "missing golden; see golden/regenerate.sh";
        // Has to come before compare(), which would otherwise read outside the smaller image.
        ASSERT_EQ(actual.size(), expected.size());
        const Difference difference = compare(actual, expected);
        // The mean catches a slight shift spread over the board, the share of pixels a strong
        // change in a small place. A thin line can move without raising the mean much.
        EXPECT_LE(difference.meanChannel, 0.5)
            << "largest channel difference " << difference.largest;
        EXPECT_LE(difference.shareOfPixelsOff, 0.01)
            << "largest channel difference " << difference.largest << ", "
            << difference.shareOfPixelsOff * 100.0 << "% of the pixels off";
    }
}

TEST(GoldenImageTest, TheComparisonNoticesAChangedStroke) {
    // A thin line moved by two pixels must fail the tolerance the goldens are held to.
    QImage a(200, 100, QImage::Format_ARGB32_Premultiplied);
    a.fill(Qt::white);
    QImage b = a.copy();
    // The lines fill rows 50 and 51 in one image and 52 and 53 in the other, so they do not
    // overlap: 4 * 160 = 640 of 20000 pixels differ, a share of 0.032 against the limit of 0.01.
    for (int x = 20; x < 180; ++x) {
        for (int t = 0; t < 2; ++t) {
            a.setPixel(x, 50 + t, qRgb(0, 0, 0));
            b.setPixel(x, 52 + t, qRgb(0, 0, 0));
        }
    }
    const Difference difference = compare(a, b);
    EXPECT_GT(difference.shareOfPixelsOff, 0.01);
}

}  // namespace
}  // namespace corvane
