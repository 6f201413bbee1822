#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class QImage;

namespace corvane {

// Encodes an image as an 8-bit RGBA PNG file, fast and on several threads: the rows are cut into
// bands of about `kBandBytes` that are converted, filtered and deflated at the same time (on this
// thread and the free threads of Qt's global pool), each band its own run of deflate blocks that
// ends on a byte boundary, so the bands join into the one zlib stream of the image.
//
// The colours are what Qt's own PNG writer stores: unpremultiplied by QImage's conversion, so a
// decoded file gives back the pixels of the image converted to RGBA8888. The image's dots per
// metre go into a pHYs chunk; its text and colour space are not written. Bands are fixed by the
// image's size alone, so equal images give equal files whatever the number of threads.
class PngEncoder {
  public:
    // Raw bytes per band: enough that the restart of each band's compression costs next to
    // nothing, few enough that a 4K image has a few bands for each core.
    static constexpr std::int64_t kBandBytes = std::int64_t{1} << 20;
    // One row must fit the compressor's 32-bit input counts with room to spare.
    static constexpr int kMaxWidth = 1 << 26;

    // The PNG bytes, or a sentence saying why there are none.
    static std::variant<std::vector<std::uint8_t>, std::string> encode(const QImage& image);
};

}  // namespace corvane
