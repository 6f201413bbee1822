// Writes the 21 toolbar button images (btn_<name>_<state>.png) into the folder given; the images
// committed under assets/toolbar/buttons/ come from this program, and a test checks that they
// still match what it draws. It paints no text, so it needs no display and no application object.
#include <cstdio>

#include <QDir>
#include <QImage>

#include "ui/faces/ToolbarButtonFace.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: toolbar-button-images OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists()) {
        std::fprintf(stderr, "toolbar-button-images: no such folder: %s\n", argv[1]);
        return 1;
    }
    for (const corvane::ToolbarButtonImage& image : corvane::kToolbarButtonImages) {
        for (const corvane::ToolbarButtonState state : corvane::kToolbarButtonStates) {
            const QString path =
                folder.filePath(corvane::toolbarButtonImageFileName(image.name, state));
            const QImage picture = corvane::renderToolbarButtonImage(image, state)
                                       .convertToFormat(QImage::Format_ARGB32);
            if (!picture.save(path, "PNG")) {
                std::fprintf(stderr, "toolbar-button-images: could not write %s\n",
                             qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
