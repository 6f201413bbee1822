/*
 * Turns a board session into a PNG file, reporting failures as values rather than exceptions. An
 * export first validates the config, then renders and encodes the whole PNG in memory, and only
 * then touches the disk: the target's folder is created and the bytes go through a staged write.
 * Rendering can also be used alone, without the file system. Either way the logical size times the
 * pixel ratio is rounded to whole pixels and checked against the limits before an image is
 * allocated.
 */
#include "rendering/BoardPngExportService.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include <QImage>

#include "rendering/BoardImagePainter.h"
#include "rendering/PngEncoder.h"
#include "storage/StagedFileWrite.h"

namespace corvane {

namespace {

constexpr const char* kWriteFailedPrefix = "Failed to write board export: ";
// 96 dots per inch: the logical pixel of the desktop.
constexpr double kDotsPerMeterAtRatioOne = 96.0 / 0.0254;

BoardExportFailure writeFailed(const std::string& reason) {
    return BoardExportFailure(BoardExportFailureCode::writeFailed, kWriteFailedPrefix + reason);
}

// The whole number of pixels of a logical length at a ratio, rounded half away from zero, or
// none when it is not a usable image side.
std::optional<int> pixelSide(double logical, double ratio) {
    const double pixels = std::round(logical * ratio);
    // The comparisons are negated so that NaN, which fails both, is refused too. The cast below
    // therefore sees only values within the limits: 100.5 at ratio 1.5 is 150.75 and gives 151,
    // while 0.4 at ratio 1 rounds to 0 and gives none.
    if (!(pixels >= 1.0) ||
        !(pixels <= static_cast<double>(BoardPngExportService::kMaxImageSide))) {
        return std::nullopt;
    }
    return static_cast<int>(pixels);
}

// The rounded pixel count of one side, for a message.
std::string describeSize(double logical, double ratio) {
    const double pixels = std::round(logical * ratio);
    // Also catches NaN and infinity. What passes has at most 15 digits and a sign, so it fits the
    // buffer below.
    if (!(std::abs(pixels) < 1.0e15)) {
        return "an unbounded number of";
    }
    char text[32];
    const auto written =
        std::to_chars(text, text + sizeof text, pixels, std::chars_format::fixed, 0);
    // to_chars writes no terminating null, so the end of the text comes from the returned pointer.
    return std::string(text, written.ptr);
}

}  // namespace

// Only the address of the file system is kept, so it must outlive the service.
BoardPngExportService::BoardPngExportService(Clock clock, FileSystem& fileSystem)
    : clock_(std::move(clock)), fileSystem_(&fileSystem) {}

std::variant<std::vector<std::uint8_t>, BoardExportFailure> BoardPngExportService::renderPng(
    const BoardSession& session, const BoardExportConfig& config) const {
    const double ratio = config.pixelRatio();
    const std::optional<int> width = pixelSide(config.width(), ratio);
    const std::optional<int> height = pixelSide(config.height(), ratio);
    // Sides that are each allowed can still be too many pixels together: 20000 x 10000 is
    // 200000000, above the limit in the message.
    if (!width || !height ||
        static_cast<std::int64_t>(*width) * static_cast<std::int64_t>(*height) > kMaxImagePixels) {
        return writeFailed("an image of " + describeSize(config.width(), ratio) + " x " +
                           describeSize(config.height(), ratio) +
                           " pixels is outside the supported size (1 to 32767 pixels a side, at "
                           "most 134217728 pixels)");
    }

    std::variant<std::vector<std::uint8_t>, std::string> encoded;
    {
        // The image lives only in this block, so its pixel memory is released before the encoded
        // bytes are handed on.
        QImage image(*width, *height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            return writeFailed("could not allocate an image of " + std::to_string(*width) + " x " +
                               std::to_string(*height) + " pixels");
        }
        // Image memory starts uninitialised: start from transparent so equal boards give equal
        // files.
        const BoardRenderOptions defaults;
        // The frame is built in unrounded logical units and the painter scales it by the ratio.
        // The clock is read once, so the whole frame shows one instant.
        BoardImagePainter::paint(
            image, ratio,
            renderer_.buildFrame(session, {config.width(), config.height()}, defaults.currentItem,
                                 FadingInkLifetime(defaults.fadingInkLifetime), defaults.laserTrail,
                                 LaserTrailLifetime(defaults.laserTrailLifetime), clock_()),
            BoardImagePainter::Underlay::transparent, renderer_);
        const double dotsPerMeter = std::round(kDotsPerMeterAtRatioOne * ratio);
        // Capped before the cast, since a large ratio could exceed what an int holds. Ratio 1
        // gives 3780 dots per metre, ratio 2 gives 7559.
        const int dots = dotsPerMeter < 1.0e9 ? static_cast<int>(dotsPerMeter) : 1'000'000'000;
        image.setDotsPerMeterX(dots);
        image.setDotsPerMeterY(dots);
        encoded = PngEncoder::encode(image);
    }
    if (const auto* reason = std::get_if<std::string>(&encoded)) {
        return writeFailed("PNG encoding failed: " + *reason);
    }
    auto& bytes = std::get<std::vector<std::uint8_t>>(encoded);
    if (bytes.empty()) {
        return BoardExportFailure(BoardExportFailureCode::writeFailed,
                                  "Failed to encode board PNG.");
    }
    // `bytes` is a reference into `encoded`, so without the move the whole buffer would be copied
    // into the result.
    return std::move(bytes);
}

BoardExportResult BoardPngExportService::exportCurrentBoard(const BoardSession& session,
                                                            const BoardExportConfig& config) const {
    const BoardExportValidationResult validation = config.validate(session);
    if (!validation.isValid()) {
        return BoardExportResult::failed(*validation.failure());
    }
    try {
        // Rendered before any folder is created, so a board that cannot be rendered leaves nothing
        // on disk.
        auto rendered = renderPng(session, config);
        if (auto* failure = std::get_if<BoardExportFailure>(&rendered)) {
            return BoardExportResult::failed(std::move(*failure));
        }
        const auto& bytes = std::get<std::vector<std::uint8_t>>(rendered);

        const std::filesystem::path target(config.targetPath());
        const std::filesystem::path folder = target.parent_path();
        // A bare file name such as board.png has no parent path, and then there is no folder to
        // create.
        if (!folder.empty()) {
            if (const std::error_code error = fileSystem_->createFolders(folder)) {
                return BoardExportResult::failed(writeFailed(
                    "cannot create the folder \"" + folder.string() + "\": " + error.message()));
            }
        }
        const StagedWriteResult written = writeFileWithStaging(target, bytes, *fileSystem_);
        if (!written.succeeded()) {
            return BoardExportResult::failed(writeFailed(written.error()->message));
        }
        return BoardExportResult::success(config.targetPath());
    } catch (const std::exception& error) {
        // Exceptions from rendering, path handling or writing, such as a failed allocation, end
        // here as an ordinary failed result.
        return BoardExportResult::failed(writeFailed(error.what()));
    } catch (...) {
        return BoardExportResult::failed(writeFailed("unknown error"));
    }
}

}  // namespace corvane
