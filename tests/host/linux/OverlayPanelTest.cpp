/*
 * Checks with simulated mouse moves that a button in the panel shows its tooltip although another
 * window is active.
 */
#include "host/linux/OverlayPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

namespace corvane::host {
namespace {

// The presenter works in another window while the pointer rests on one of the App's controls.
TEST(OverlayPanelTest, AControlShowsItsTooltipOnHoverWhileAnotherWindowIsActive) {
    OverlayPanel panel;
    panel.setGeometry(0, 0, 200, 120);
    auto* layout = new QVBoxLayout(&panel.contentView());
    auto* button = new QToolButton(&panel.contentView());
    button->setToolTip(QStringLiteral("pen"));
    layout->addWidget(button);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    QWidget presenterApplication;
    presenterApplication.setGeometry(300, 0, 100, 100);
    presenterApplication.show();
    QApplication::setActiveWindow(&presenterApplication);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&presenterApplication));
    // If the panel were active, an ordinary hover would show the tooltip and the test would prove
    // nothing.
    ASSERT_FALSE(panel.isActiveWindow());

    const QPoint over = button->mapTo(&panel, button->rect().center());
    QTest::mouseMove(panel.windowHandle(), over);
    // One pixel further, so that the position changes even if the pointer already rested at
    // `over`.
    QTest::mouseMove(panel.windowHandle(), over + QPoint(1, 0));
    // Tooltips appear after a delay; the wait ends as soon as the text is visible.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return QToolTip::isVisible() && QToolTip::text() == QStringLiteral("pen"); }, 10000));
    QToolTip::hideText();
}

}  // namespace
}  // namespace corvane::host
