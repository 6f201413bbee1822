#include <cstdio>

#include <gtest/gtest.h>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>

// Text in these tests must look the same on every machine: the application font is DejaVu Sans
// (fonts-dejavu-core), and Qt runs without a display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"));
    if (QFontInfo(font).family() != QStringLiteral("DejaVu Sans")) {
        std::fprintf(stderr, "rendering_tests need the DejaVu Sans font (fonts-dejavu-core)\n");
        return 1;
    }
    QGuiApplication::setFont(font);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
