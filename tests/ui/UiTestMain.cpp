#include <cstdio>

#include <gtest/gtest.h>
#include <QApplication>
#include <QFont>
#include <QFontInfo>

// The page and its views are widgets: the tests need a QApplication, run without a display, and
// lay text out in DejaVu Sans (fonts-dejavu-core), the application's font.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"));
    if (QFontInfo(font).family() != QStringLiteral("DejaVu Sans")) {
        std::fprintf(stderr, "ui_tests need the DejaVu Sans font (fonts-dejavu-core)\n");
        return 1;
    }
    QApplication::setFont(font);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
