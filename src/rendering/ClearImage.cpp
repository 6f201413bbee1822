#include "rendering/ClearImage.h"

#include <cstdlib>

namespace corvane {

QImage clearImage(QSize pixels) {
    if (pixels.isEmpty()) {
        return {};
    }
    // Zero bytes are clear pixels in a premultiplied format. calloc checks the product for
    // overflow and leaves the pages of a fresh mapping as the system zeroed them.
    const auto rowBytes = static_cast<qsizetype>(pixels.width()) * 4;
    void* memory =
        std::calloc(static_cast<std::size_t>(pixels.height()), static_cast<std::size_t>(rowBytes));
    if (memory == nullptr) {
        return {};
    }
    QImage image(
        static_cast<uchar*>(memory), pixels.width(), pixels.height(), rowBytes,
        QImage::Format_ARGB32_Premultiplied, [](void* data) { std::free(data); }, memory);
    if (image.isNull()) {
        std::free(memory);  // a size no image can have: the image never took the memory
    }
    return image;
}

}  // namespace corvane
