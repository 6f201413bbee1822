#include "rendering/PngEncoder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string_view>

#include <QImage>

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
// header, for the first band), and the Adler-32 and length of its filtered rows. The chunk's
// buffer is as large as the band could deflate to; only the pages written are ever touched.
struct EncodedBand {
    std::unique_ptr<std::uint8_t[]> chunk;
    std::size_t chunkBytes = 0;
    uLong adler = 0;
    std::size_t filteredBytes = 0;
};

class BandEncoder {
  public:
    // `image` in RGBA8888.
    BandEncoder(const QImage& image, BandLayout layout)
        : image_(image),
          layout_(layout),
          rowBytes_(static_cast<std::size_t>(image.width()) * 4),
          filtered_(static_cast<std::size_t>(layout.rowsPerBand) * (rowBytes_ + 1)) {
        if (deflateInit2(&stream_, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::bad_alloc();
        }
    }

    ~BandEncoder() { deflateEnd(&stream_); }

    BandEncoder(const BandEncoder&) = delete;
    BandEncoder& operator=(const BandEncoder&) = delete;

    // Steps: filter the band's rows (a band of one colour with Sub, so all but its first pixel
    // are zeros that run-length coding packs best; any other band not at all, which deflate
    // handles well on drawn boards), then deflate them into a chunk.
    EncodedBand encode(int band) {
        const int top = band * layout_.rowsPerBand;
        const int rows = std::min(layout_.rowsPerBand, image_.height() - top);
        const bool uniform = isOneColour(top, rows);
        for (int row = 0; row < rows; ++row) {
            std::uint8_t* out = filtered_.data() + static_cast<std::size_t>(row) * (rowBytes_ + 1);
            const uchar* pixels = image_.constScanLine(top + row);
            if (uniform) {
                out[0] = kFilterSub;
                std::memcpy(out + 1, pixels, 4);
                std::memset(out + 5, 0, rowBytes_ - 4);
            } else {
                out[0] = kFilterNone;
                std::memcpy(out + 1, pixels, rowBytes_);
            }
        }
        EncodedBand encoded;
        encoded.filteredBytes = static_cast<std::size_t>(rows) * (rowBytes_ + 1);
        encoded.adler =
            adler32_z(adler32_z(0, nullptr, 0), filtered_.data(), encoded.filteredBytes);
        deflateInto(encoded, band == 0, band == layout_.count - 1,
                    uniform ? Z_RLE : Z_DEFAULT_STRATEGY);
        return encoded;
    }

  private:
    bool isOneColour(int top, int rows) const {
        std::uint32_t colour;
        std::memcpy(&colour, image_.constScanLine(top), sizeof colour);
        for (int row = top; row < top + rows; ++row) {
            const uchar* pixels = image_.constScanLine(row);
            for (std::size_t at = 0; at < rowBytes_; at += 4) {
                std::uint32_t pixel;
                std::memcpy(&pixel, pixels + at, sizeof pixel);
                if (pixel != colour) {
                    return false;
                }
            }
        }
        return true;
    }

    // Deflates the filtered rows at the fastest level straight into the band's chunk.
    void deflateInto(EncodedBand& band, bool first, bool last, int strategy) {
        // One compressor serves all of this thread's bands: freeing and allocating its tables
        // for each band costs more than a band's rows on some machines.
        if (deflateReset(&stream_) != Z_OK || deflateParams(&stream_, 1, strategy) != Z_OK) {
            throw std::runtime_error("the compressor could not start");
        }
        const std::size_t header = 8 + (first ? sizeof kZlibHeader : 0);
        // deflateBound covers a finished stream; a flushed one adds its empty stored block.
        const std::size_t bound =
            deflateBound(&stream_, static_cast<uLong>(band.filteredBytes)) + 16;
        band.chunk = std::make_unique_for_overwrite<std::uint8_t[]>(header + bound + 4);
        std::uint8_t* chunk = band.chunk.get();
        std::memcpy(chunk + 4, "IDAT", 4);
        if (first) {
            std::memcpy(chunk + 8, kZlibHeader, sizeof kZlibHeader);
        }
        // Every band but the last ends with an empty stored block: byte-aligned and not final,
        // so the next band's blocks follow on. Bands share no history, so none refers back.
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        stream_.next_in = filtered_.data();
        stream_.avail_in = static_cast<uInt>(band.filteredBytes);
        stream_.next_out = chunk + header;
        stream_.avail_out = static_cast<uInt>(bound);
        const int status = deflate(&stream_, flush);
        const bool complete =
            last ? status == Z_STREAM_END : status == Z_OK && stream_.avail_out != 0;
        if (!complete || stream_.avail_in != 0) {
            throw std::runtime_error("the compressor stopped before the end of the image");
        }
        const std::size_t dataBytes = header - 8 + (bound - stream_.avail_out);
        writeBigEndian(chunk, static_cast<std::uint32_t>(dataBytes));
        writeBigEndian(chunk + 8 + dataBytes,
                       static_cast<std::uint32_t>(crc32_z(0, chunk + 4, dataBytes + 4)));
        band.chunkBytes = 12 + dataBytes;
    }

    const QImage& image_;
    BandLayout layout_;
    std::size_t rowBytes_;
    std::vector<std::uint8_t> filtered_;
    z_stream stream_{};
};

}  // namespace

std::variant<std::vector<std::uint8_t>, std::string> PngEncoder::encode(QImage image) {
    if (image.isNull()) {
        return std::string("the image is empty");
    }
    if (image.width() > kMaxWidth) {
        return "an image " + std::to_string(image.width()) + " pixels wide is wider than " +
               std::to_string(kMaxWidth) + " pixels";
    }
    // Qt's own conversion, so the colours are those its PNG writer stores; in place (and on
    // Qt's threads) when the image is not shared.
    image.convertTo(QImage::Format_RGBA8888);
    if (image.isNull()) {
        return std::string("out of memory while converting the image");
    }
    const BandLayout layout = bandsOf(image.width(), image.height());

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
            BandEncoder encoder(image, layout);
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
        size += band.chunkBytes;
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
        png.insert(png.end(), band.chunk.get(), band.chunk.get() + band.chunkBytes);
        band.chunk.reset();
    }
    chunk = startChunk(png, "IDAT");
    appendBigEndian(png, static_cast<std::uint32_t>(adler));
    finishChunk(png, chunk);

    finishChunk(png, startChunk(png, "IEND"));
    return png;
}

}  // namespace corvane
