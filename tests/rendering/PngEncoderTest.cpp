/*
 * Encodes images to PNG in memory and checks the result from two sides. Independent decoders must
 * give back the pixels Qt gets by unpremultiplying the source, and a walk over the raw bytes
 * checks chunks, checksums and the compressed stream. The decoders' results are brought to
 * RGBA8888 first, so they can be compared with one expected image. Further tests vary format and
 * shape, take threads away from the pool, and pass an image without pixels.
 */
#include "rendering/PngEncoder.h"

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>

namespace corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The encoder returns either the bytes or a reason as text. A reason is recorded as a failure and
// empty bytes are returned, so the calling test carries on unless it asserts on the result.
Bytes encoded(const QImage& image) {
    auto result = PngEncoder::encode(image);
    if (const auto* reason = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *reason;
        return {};
    }
    return std::get<Bytes>(std::move(result));
}

// The pixels a PNG of `image` must give back: unpremultiplied as Qt converts them.
QImage expectedPixels(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGBA8888);
}

// Expects width * height * 4 bytes without padding. Going through scanLine() for each row keeps
// the copy independent of the image's own stride.
QImage fromRgba(const Bytes& rgba, int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        std::memcpy(image.scanLine(y), rgba.data() + static_cast<std::size_t>(y) * width * 4,
                    static_cast<std::size_t>(width) * 4);
    }
    return image;
}

// Bytes that Qt cannot read leave a null image, which then differs from the expected one.
QImage decodedByQt(const Bytes& png) {
    QImage image;
    image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG");
    return image.convertToFormat(QImage::Format_RGBA8888);
}

// libpng's own reading, which also checks every chunk's CRC.
QImage decodedByLibpng(const Bytes& png) {
    png_image image{};
    // libpng checks the version before it reads, and the rest of the structure must start out
    // zeroed.
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) {
        ADD_FAILURE() << image.message;
        return {};
    }
    // Set after the header is read and before the size is computed, because PNG_IMAGE_SIZE depends
    // on the format. The stride of 0 below means rows packed without gaps, as fromRgba expects.
    image.format = PNG_FORMAT_RGBA;
    Bytes rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << image.message;
        return {};
    }
    return fromRgba(rgba, static_cast<int>(image.width), static_cast<int>(image.height));
}

QImage decodedByImageMagick(const Bytes& png, int width, int height) {
    QProcess convert;
    // Reads the PNG from standard input and writes bare RGBA bytes to standard output. That output
    // has no header, which is why the caller supplies the width and height.
    convert.start(QStringLiteral("convert"), {"png:-", "-depth", "8", "rgba:-"});
    convert.write(reinterpret_cast<const char*>(png.data()), static_cast<qint64>(png.size()));
    // Marks the end of the input; convert could otherwise wait for more until the timeout.
    convert.closeWriteChannel();
    if (!convert.waitForFinished(60'000) || convert.exitCode() != 0) {
        ADD_FAILURE() << "ImageMagick could not read the file: "
                      << convert.readAllStandardError().toStdString();
        return {};
    }
    const QByteArray out = convert.readAllStandardOutput();
    return fromRgba(Bytes(out.begin(), out.end()), width, height);
}

// PNG stores its numbers with the highest byte first: 0, 0, 2, 0 reads as 512. Each shifted byte
// is widened first, so that a high bit is not moved into the sign of an int.
std::uint32_t bigEndian(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
           at[3];
}

// A deterministic mix of what boards hold, premultiplied, over three bands of 511 rows (the last
// one short): every alpha with every colour value at or below it and noise in the first, one
// semi-transparent colour in the second, noise in the third.
QImage mixedImage() {
    QImage image(512, 1300, QImage::Format_ARGB32_Premultiplied);
    std::uint32_t seed = 12345;
    const auto noise = [&] {
        // Unsigned arithmetic wraps by definition, so the same pixels come out on each run and
        // platform.
        seed = seed * 1664525u + 1013904223u;
        const auto alpha = static_cast<int>(seed >> 24);
        const auto channel = [&](int shift) {
            // Premultiplied colours may not exceed their alpha, which the remainder ensures: with
            // alpha 128, a byte of 200 becomes 200 % 129 = 71.
            return alpha == 0 ? 0 : static_cast<int>((seed >> shift) & 0xFF) % (alpha + 1);
        };
        return qRgba(channel(0), channel(8), channel(16), alpha);
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb pixel;
            if (y < 256) {
                // The row number is the alpha. At x = 30, y = 100 the pixel is red 30, green 210 %
                // 101 = 8, blue 70, alpha 100, with no colour above the alpha.
                const int alpha = y;
                const int value = std::min(x % 256, alpha);
                pixel = qRgba(value, (value * 7) % (alpha + 1), alpha - value, alpha);
            } else if (y >= 511 && y < 1022) {
                pixel = qRgba(0x40, 0x20, 0x10, 0x80);
            } else {
                pixel = noise();
            }
            image.setPixel(x, y, pixel);
        }
    }
    // The two densities differ, so swapping the axes would show up when they are read back.
    image.setDotsPerMeterX(7559);
    image.setDotsPerMeterY(3780);
    return image;
}

TEST(PngEncoderTest, DecodersGiveBackTheUnpremultipliedPixelsAsQtsWriterStoresThem) {
    const QImage image = mixedImage();
    const Bytes png = encoded(image);
    const QImage expected = expectedPixels(image);
    EXPECT_EQ(decodedByQt(png), expected);
    EXPECT_EQ(decodedByLibpng(png), expected);
    // A missing convert counts as a failure, not as a reason to skip, so this check cannot drop
    // out unnoticed.
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty()) {
        ADD_FAILURE() << "ImageMagick's convert is missing (scripts/install-deps installs it)";
    } else {
        EXPECT_EQ(decodedByImageMagick(png, image.width(), image.height()), expected);
    }

    // What a file written by Qt itself holds for the same image.
    QByteArray written;
    QBuffer buffer(&written);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "png").write(image));
    EXPECT_EQ(decodedByQt(Bytes(written.begin(), written.end())), expected);

    QImage read;
    ASSERT_TRUE(read.loadFromData(png.data(), static_cast<int>(png.size()), "PNG"));
    EXPECT_EQ(read.dotsPerMeterX(), 7559);
    EXPECT_EQ(read.dotsPerMeterY(), 3780);
}

TEST(PngEncoderTest, ChunksAndTheZlibStreamAreWellFormed) {
    const QImage image = mixedImage();
    const Bytes png = encoded(image);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);

    std::vector<std::string> types;
    Bytes stream;
    std::size_t at = 8;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC: 12 bytes plus the
    // data. The walk must end exactly at the end of the file, so trailing bytes fail the check
    // after the loop.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = bigEndian(&png[at]);
        ASSERT_LE(at + 12 + length, png.size());
        const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        // The CRC covers the type and the data but not the length, hence length + 4 bytes from the
        // type on.
        EXPECT_EQ(crc32_z(0, &png[at + 4], length + 4), bigEndian(&png[at + 8 + length]))
            << type << " at " << at;
        if (type == "IDAT") {
            // The compressed stream may be split over IDAT chunks at any byte, so it is joined
            // before it is unpacked.
            stream.insert(stream.end(), &png[at + 8], &png[at + 8 + length]);
        }
        // Neighbours of the same type are folded into one entry. IDAT chunks with another chunk
        // between them would be listed twice and fail the comparison.
        if (types.empty() || types.back() != type) {
            types.push_back(type);
        }
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "pHYs", "IDAT", "IEND"}));
    // 512 x 1300, 8 bits, RGBA, deflate, adaptive filtering, no interlacing.
    EXPECT_EQ(Bytes(&png[16], &png[29]), (Bytes{0, 0, 2, 0, 0, 0, 0x05, 0x14, 8, 6, 0, 0, 0}));

    // One complete zlib stream whose checksum matches: exactly the filtered rows.
    const std::size_t rowsBytes = 1300 * (1 + 512 * 4);
    // Each row is a filter byte and 2048 bytes of pixels, 2663700 bytes in all. The spare byte
    // lets a stream that is one byte too long show up in `produced`; a longer one makes
    // uncompress() fail.
    Bytes rows(rowsBytes + 1);
    uLongf produced = rows.size();
    ASSERT_EQ(uncompress(rows.data(), &produced, stream.data(), stream.size()), Z_OK);
    EXPECT_EQ(produced, rowsBytes);
}

TEST(PngEncoderTest, ShapesAndFormatsRoundTrip) {
    QImage indexed(17, 9, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(0, 0, 0, 0), qRgba(255, 0, 0, 255), qRgba(10, 200, 30, 77)});
    QImage grey(33, 21, QImage::Format_Grayscale8);
    struct Case {
        const char* name;
        QImage image;
    };
    std::vector<Case> cases = {
        {"one pixel", QImage(1, 1, QImage::Format_ARGB32_Premultiplied)},
        {"opaque RGB32", QImage(7, 5, QImage::Format_RGB32)},
        {"straight ARGB32", QImage(40, 30, QImage::Format_ARGB32)},
        {"one band of many rows", QImage(3, 3000, QImage::Format_ARGB32_Premultiplied)},
        {"rows longer than a band", QImage(300'000, 2, QImage::Format_ARGB32_Premultiplied)},
        {"indexed", indexed},
        {"grey", grey},
    };
    for (Case& c : cases) {
        QImage& image = c.image;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = (x * 31 + y * 17) % 256;
                const int value = (x + y) % (alpha + 1);
                if (image.format() == QImage::Format_Indexed8) {
                    // For an indexed image setPixel() takes a position in the colour table, which
                    // has three entries.
                    image.setPixel(x, y, static_cast<uint>((x + y) % 3));
                } else {
                    // The values stay at or below alpha, as the premultiplied cases need: x = 10,
                    // y = 5 gives alpha 395 % 256 = 139 and colours 15, 124 and 7.
                    image.setPixel(x, y, qRgba(value, alpha - value, value / 2, alpha));
                }
            }
        }
        const Bytes png = encoded(image);
        const QImage expected = expectedPixels(image);
        EXPECT_EQ(decodedByQt(png), expected) << c.name;
        EXPECT_EQ(decodedByLibpng(png), expected) << c.name;
    }
}

TEST(PngEncoderTest, TheFileDoesNotDependOnHowManyThreadsHelped) {
    const QImage image = mixedImage();
    const Bytes shared = encoded(image);
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // The pool belongs to the whole process, so its limit is put back right after the second
    // encoding, before the comparison.
    pool->setMaxThreadCount(1);
    const Bytes alone = encoded(image);
    pool->setMaxThreadCount(threads);
    EXPECT_EQ(alone, shared);
}

TEST(PngEncoderTest, AnEmptyImageIsRefusedWithAReason) {
    const auto result = PngEncoder::encode(QImage());
    // Stops here if bytes came back, since std::get would throw on the wrong alternative.
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_EQ(std::get<std::string>(result), "the image is empty");
}

}  // namespace
}  // namespace corvane
