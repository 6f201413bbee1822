#include "rendering/PngEncoder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string_view>

#include <QImage>
#include <QScopeGuard>

// The compressor reads its input through pointers to const.
#define ZLIB_CONST
#include <zlib.h>

#include "rendering/FreeThreads.h"

namespace corvane {

namespace {

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Deflate with a 32 KiB window, marked as compressed at the fastest level.
constexpr std::uint8_t kZlibHeader[] = {0x78, 0x01};
constexpr std::uint8_t kColorTypeRgba = 6;
constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterSub = 1;
// Rows converted at once: below the size at which QImage hands a conversion to the thread pool,
// which this thread would then wait for while the pool works on other bands.
constexpr std::int64_t kConversionPixels = std::int64_t{1} << 16;

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void writeBigEndian(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// Closes a chunk whose length field, type and data are at `start`..end of `out`: fills in the
// length and appends the CRC of type and data.
void finishChunk(std::vector<std::uint8_t>& out, std::size_t start) {
    const std::size_t dataLength = out.size() - start - 8;
    writeBigEndian(out.data() + start, static_cast<std::uint32_t>(dataLength));
    const std::uint8_t* typeAndData = out.data() + start + 4;
    appendBigEndian(out, static_cast<std::uint32_t>(crc32_z(0, typeAndData, dataLength + 4)));
}

// Starts a chunk: a length to be filled in by finishChunk, then the type.
std::size_t startChunk(std::vector<std::uint8_t>& out, std::string_view type) {
    const std::size_t start = out.size();
    appendBigEndian(out, 0);
    out.insert(out.end(), type.begin(), type.end());
    return start;
}

struct BandLayout {
    int rowsPerBand;
    int count;
};

BandLayout bandsOf(int width, int height) {
    const std::int64_t rowBytes = std::int64_t{width} * 4 + 1;
    const int rows = static_cast<int>(
        std::clamp<std::int64_t>(PngEncoder::kBandBytes / rowBytes, 1, std::int64_t{height}));
    return {rows, (height + rows - 1) / rows};
}

// One band as it goes into the file: an IDAT chunk holding its deflate blocks (after the zlib
// header, for the first band), and the Adler-32 and length of its filtered rows.
struct EncodedBand {
    std::vector<std::uint8_t> chunk;
    uLong adler = 0;
    std::size_t filteredBytes = 0;
};

class BandEncoder {
  public:
    BandEncoder(const QImage& image, BandLayout layout)
        : image_(image),
          layout_(layout),
          rowBytes_(static_cast<std::size_t>(image.width()) * 4),
          filtered_(static_cast<std::size_t>(layout.rowsPerBand) * (rowBytes_ + 1)) {}

    // Steps: convert the band's rows to RGBA, filter them (a band of one colour with Sub, so all
    // but its first pixel are zeros that run-length coding packs best; any other band not at all,
    // which deflate handles well on drawn boards), deflate them into a chunk.
    EncodedBand encode(int band) {
        const int top = band * layout_.rowsPerBand;
        const int rows = std::min(layout_.rowsPerBand, image_.height() - top);
        const std::size_t length = static_cast<std::size_t>(rows) * (rowBytes_ + 1);
        const bool uniform = convertRows(top, rows);
        if (uniform) {
            filterUniform(rows);
        }
        EncodedBand encoded;
        encoded.filteredBytes = length;
        encoded.adler = adler32_z(adler32_z(0, nullptr, 0), filtered_.data(), length);
        encoded.chunk = deflateChunk(length, band == 0, band == layout_.count - 1,
                                     uniform ? Z_RLE : Z_DEFAULT_STRATEGY);
        return encoded;
    }

  private:
    // Fills the filtered rows with the RGBA pixels of rows top.. (filter None); answers whether
    // every pixel of the band has one colour.
    bool convertRows(int top, int rows) {
        const int width = image_.width();
        const int sliceRows = static_cast<int>(std::clamp<std::int64_t>(
            kConversionPixels / width, 1, std::int64_t{layout_.rowsPerBand}));
        const qsizetype sourceStride = image_.bytesPerLine();
        std::uint32_t first = 0;
        bool uniform = true;
        for (int done = 0; done < rows; done += sliceRows) {
            const int count = std::min(sliceRows, rows - done);
            const QImage source(image_.constBits() + (top + done) * sourceStride, width, count,
                                sourceStride, image_.format());
            const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
            if (rgba.isNull()) {
                throw std::bad_alloc();
            }
            if (done == 0) {
                std::memcpy(&first, rgba.constBits(), sizeof first);
            }
            for (int row = 0; row < count; ++row) {
                const uchar* pixels = rgba.constScanLine(row);
                std::uint8_t* out =
                    filtered_.data() + static_cast<std::size_t>(done + row) * (rowBytes_ + 1);
                out[0] = kFilterNone;
                std::memcpy(out + 1, pixels, rowBytes_);
                uniform = uniform && isOneColour(pixels, first);
            }
        }
        return uniform;
    }

    bool isOneColour(const uchar* pixels, std::uint32_t colour) const {
        for (std::size_t at = 0; at < rowBytes_; at += 4) {
            std::uint32_t pixel;
            std::memcpy(&pixel, pixels + at, sizeof pixel);
            if (pixel != colour) {
                return false;
            }
        }
        return true;
    }

    // Sub of a one-colour row: its first pixel, then zeros.
    void filterUniform(int rows) {
        for (int row = 0; row < rows; ++row) {
            std::uint8_t* out = filtered_.data() + static_cast<std::size_t>(row) * (rowBytes_ + 1);
            out[0] = kFilterSub;
            std::memset(out + 5, 0, rowBytes_ - 4);
        }
    }

    // The IDAT chunk of the filtered rows: deflated at the fastest level into the scratch
    // buffer, then copied into a chunk of just the right size.
    std::vector<std::uint8_t> deflateChunk(std::size_t length, bool first, bool last,
                                           int strategy) {
        z_stream stream{};
        if (deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, strategy) != Z_OK) {
            throw std::bad_alloc();
        }
        const auto closeStream = qScopeGuard([&] { deflateEnd(&stream); });
        // deflateBound covers a finished stream; a flushed one adds its empty stored block.
        const std::size_t bound = deflateBound(&stream, static_cast<uLong>(length)) + 16;
        if (deflated_.size() < bound) {
            deflated_.resize(bound);
        }
        // Every band but the last ends with an empty stored block: byte-aligned and not final,
        // so the next band's blocks follow on. Bands share no history, so none refers back.
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        stream.next_in = filtered_.data();
        stream.avail_in = static_cast<uInt>(length);
        stream.next_out = deflated_.data();
        stream.avail_out = static_cast<uInt>(deflated_.size());
        const int status = deflate(&stream, flush);
        const bool complete =
            last ? status == Z_STREAM_END : status == Z_OK && stream.avail_out != 0;
        if (!complete || stream.avail_in != 0) {
            throw std::runtime_error("the compressor stopped before the end of the image");
        }
        const std::size_t produced = deflated_.size() - stream.avail_out;

        std::vector<std::uint8_t> chunk;
        chunk.reserve(12 + (first ? sizeof kZlibHeader : 0) + produced);
        const std::size_t start = startChunk(chunk, "IDAT");
        if (first) {
            chunk.insert(chunk.end(), std::begin(kZlibHeader), std::end(kZlibHeader));
        }
        chunk.insert(chunk.end(), deflated_.begin(),
                     deflated_.begin() + static_cast<std::ptrdiff_t>(produced));
        finishChunk(chunk, start);
        return chunk;
    }

    const QImage& image_;
    BandLayout layout_;
    std::size_t rowBytes_;
    std::vector<std::uint8_t> filtered_;
    std::vector<std::uint8_t> deflated_;
};

}  // namespace

std::variant<std::vector<std::uint8_t>, std::string> PngEncoder::encode(const QImage& image) {
    if (image.isNull()) {
        return std::string("the image is empty");
    }
    if (image.width() > kMaxWidth) {
        return "an image " + std::to_string(image.width()) + " pixels wide is wider than " +
               std::to_string(kMaxWidth) + " pixels";
    }
    // The bands view the image's rows in place; the pixels of an indexed image need its colour
    // table, so it is converted whole first.
    const QImage source =
        image.colorCount() == 0 ? image : image.convertToFormat(QImage::Format_ARGB32);
    if (source.isNull()) {
        return std::string("out of memory while converting the image");
    }
    const BandLayout layout = bandsOf(source.width(), source.height());

    // Steps: encode the bands at the same time, then put the file together: signature, header,
    // physical size, the bands' chunks in order, the zlib stream's Adler-32 in a chunk of its own
    // (the bands' checksums combine only once all are known), end.
    std::vector<EncodedBand> bands(static_cast<std::size_t>(layout.count));
    std::atomic<int> nextBand{0};
    std::atomic<bool> failed{false};
    std::mutex failureLock;
    std::string failure;
    runOnFreeThreads(std::min(layout.count, 64) - 1, [&] {
        try {
            BandEncoder encoder(source, layout);
            for (int band = nextBand++; band < layout.count && !failed; band = nextBand++) {
                bands[static_cast<std::size_t>(band)] = encoder.encode(band);
            }
        } catch (const std::bad_alloc&) {
            failed = true;
            const std::lock_guard lock(failureLock);
            failure = "out of memory while compressing the image";
        } catch (const std::exception& error) {
            failed = true;
            const std::lock_guard lock(failureLock);
            failure = error.what();
        }
    });
    if (failed) {
        return failure;
    }

    std::size_t size = sizeof kSignature + 25 + 21 + 16 + 12;
    uLong adler = adler32_z(0, nullptr, 0);
    for (const EncodedBand& band : bands) {
        size += band.chunk.size();
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.filteredBytes));
    }
    std::vector<std::uint8_t> png;
    png.reserve(size);
    png.insert(png.end(), std::begin(kSignature), std::end(kSignature));

    std::size_t chunk = startChunk(png, "IHDR");
    appendBigEndian(png, static_cast<std::uint32_t>(image.width()));
    appendBigEndian(png, static_cast<std::uint32_t>(image.height()));
    png.insert(png.end(), {8, kColorTypeRgba, 0, 0, 0});  // depth, colour, deflate, filters, plain
    finishChunk(png, chunk);

    if (image.dotsPerMeterX() > 0 || image.dotsPerMeterY() > 0) {
        chunk = startChunk(png, "pHYs");
        appendBigEndian(png, static_cast<std::uint32_t>(std::max(image.dotsPerMeterX(), 0)));
        appendBigEndian(png, static_cast<std::uint32_t>(std::max(image.dotsPerMeterY(), 0)));
        png.push_back(1);  // the unit is the metre
        finishChunk(png, chunk);
    }

    for (EncodedBand& band : bands) {
        png.insert(png.end(), band.chunk.begin(), band.chunk.end());
        std::vector<std::uint8_t>().swap(band.chunk);
    }
    chunk = startChunk(png, "IDAT");
    appendBigEndian(png, static_cast<std::uint32_t>(adler));
    finishChunk(png, chunk);

    finishChunk(png, startChunk(png, "IEND"));
    return png;
}

}  // namespace corvane
