// Writes the program's icon for the desktop's icon theme: the pen button's active face (a blue
// tile with a white pencil, as the toolbar shows it) drawn again at each size, so that every size
// is sharp. Usage: corvane-board-icon OUTPUT_FOLDER SIZE... writes
// OUTPUT_FOLDER/<size>x<size>/apps/corvane-board.png. Like the button images, it paints no text
// and needs no display.
#include <charconv>
#include <cstdio>
#include <cstring>

#include <QDir>
#include <QImage>
#include <QPainter>

#include "ui/faces/ToolbarButtonFace.h"

namespace {

constexpr int kSmallestSize = 16;
constexpr int kLargestSize = 1024;

QImage renderIcon(int size) {
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const double scale = static_cast<double>(size) / corvane::kToolbarButtonSize;
    painter.scale(scale, scale);
    corvane::paintToolbarButtonFace(
        painter, QRectF(0.0, 0.0, corvane::kToolbarButtonSize, corvane::kToolbarButtonSize),
        corvane::ToolbarGlyph::pencil, corvane::ToolbarButtonState::active);
    painter.end();
    return picture.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: corvane-board-icon OUTPUT_FOLDER SIZE...\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int index = 2; index < argc; ++index) {
        const char* text = argv[index];
        const char* end = text + std::strlen(text);
        int size = 0;
        const auto [stop, error] = std::from_chars(text, end, size);
        if (error != std::errc() || stop != end || size < kSmallestSize || size > kLargestSize) {
            std::fprintf(stderr, "corvane-board-icon: not a size from %d to %d: %s\n",
                         kSmallestSize, kLargestSize, text);
            return 2;
        }
        const QString sizeFolder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = folder.filePath(sizeFolder + QStringLiteral("/corvane-board.png"));
        if (!folder.mkpath(sizeFolder) || !renderIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "corvane-board-icon: could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
