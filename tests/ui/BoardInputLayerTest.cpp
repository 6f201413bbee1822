/*
 * Checks how raw mouse, pen and touch input becomes pointer events, and how such an event becomes
 * an ink sample. The fixture's layer reports to handlers that write a line of text into log_, and
 * all but exit also keep the event in events_. Tests send Qt events to the layer and compare the
 * log, where the mouse is pointer 1, the pen pointer 2 and touch contacts count from 1000.
 */
#include "ui/BoardInputLayer.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>

namespace corvane {
namespace {

// A pen's pressure is held between 0 and 2, so 3.5 becomes 2.0, and -1.0 and NaN become 0.0. Mouse
// and touch give 1.0 marked as not available, whatever was reported: their 0.3 is ignored.
TEST(BoardPointerEventTest, SamplesCarryAPensPressureHeldToItsRange) {
    struct Case {
        InputDeviceKind kind;
        double reported;
        double pressure;
        bool available;
    };
    const std::vector<Case> cases = {
        {InputDeviceKind::pen, 3.5, 2.0, true},    {InputDeviceKind::pen, 0.4, 0.4, true},
        {InputDeviceKind::pen, -1.0, 0.0, true},   {InputDeviceKind::pen, std::nan(""), 0.0, true},
        {InputDeviceKind::mouse, 0.3, 1.0, false}, {InputDeviceKind::touch, 0.3, 1.0, false},
    };
    const Instant time = instantFromEpochMicros(1'700'000'000'000'000);
    for (const Case& c : cases) {
        const BoardPointerEvent event{.pointerId = 7,
                                      .position = QPointF(3.5, 4.25),
                                      .deviceKind = c.kind,
                                      .pressure = c.reported};
        const InkInputSample sample = event.sampleAt(time);
        EXPECT_DOUBLE_EQ(sample.pressure(), c.pressure) << c.reported;
        EXPECT_EQ(sample.pressureAvailable(), c.available);
        // The sample's pointer id is 0 although the event's is 7.
        EXPECT_EQ(sample.pointerId(), 0);
        EXPECT_EQ(sample.deviceKind(), c.kind);
        EXPECT_EQ(sample.timestamp(), time);
        EXPECT_DOUBLE_EQ(sample.x(), 3.5);
        EXPECT_DOUBLE_EQ(sample.y(), 4.25);
        EXPECT_FALSE(sample.tiltX().has_value());
        EXPECT_FALSE(sample.azimuth().has_value());
    }
}

class BoardInputLayerTest : public testing::Test {
  protected:
    BoardInputLayerTest() {
        // Makes a handler that logs its name, the pointer id and the position cut to whole pixels.
        // It keeps the bare pointer to the name, which is sound for string literals because they
        // live as long as the program.
        auto note = [this](const char* what) {
            return [this, what](const BoardPointerEvent& event) {
                log_.push_back(std::string(what) + " " + std::to_string(event.pointerId) + " " +
                               std::to_string(static_cast<int>(event.position.x())) + "," +
                               std::to_string(static_cast<int>(event.position.y())));
                events_.push_back(event);
            };
        };
        layer_ = std::make_unique<BoardInputLayer>(
            BoardInputHandlers{.down = note("down"),
                               .move = note("move"),
                               .up = note("up"),
                               .cancel = note("cancel"),
                               .hover = note("hover"),
                               .exit = [this] { log_.push_back("exit"); }});
        layer_->resize(400, 300);
        layer_->show();
        // Drops whatever showing the layer may have logged, so that tests can compare the whole
        // log.
        log_.clear();
    }

    std::unique_ptr<BoardInputLayer> layer_;
    std::vector<std::string> log_;
    std::vector<BoardPointerEvent> events_;
};

TEST_F(BoardInputLayerTest, MouseGivesDownMovesAndUpAndHoversWithoutAButton) {
    QTest::mouseMove(layer_.get(), QPoint(10, 10));
    QTest::mousePress(layer_.get(), Qt::LeftButton, {}, QPoint(20, 30));
    QTest::mouseMove(layer_.get(), QPoint(25, 35));
    QTest::mouseRelease(layer_.get(), Qt::LeftButton, {}, QPoint(26, 36));
    // The number of hovers before the press is left open, so the last three entries are compared
    // and the first one is checked for being a hover. The size check also keeps end() - 3 inside
    // the log.
    ASSERT_GE(log_.size(), 4U);
    const std::vector<std::string> tail(log_.end() - 3, log_.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"down 1 20,30", "move 1 25,35", "up 1 26,36"}));
    EXPECT_EQ(log_.front().rfind("hover", 0), 0U) << log_.front();
    EXPECT_TRUE(events_.back().isMouse());
}

TEST_F(BoardInputLayerTest, PenEventsAreTakenWholeWithTheirPressure) {
    // The layer is the device's parent and deletes it.
    const QPointingDevice* pen = new QPointingDevice(
        QStringLiteral("test pen"), 42, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3, QString(),
        QPointingDeviceUniqueId::fromNumericId(42), layer_.get());
    const auto send = [&](QEvent::Type type, QPointF at, double pressure,
                          Qt::MouseButtons buttons) {
        // The fixed left button is the one that caused the event; buttons is what is still held
        // after it, hence none on release.
        QTabletEvent event(type, pen, at, layer_->mapToGlobal(at), pressure, 0.0F, 0.0F, 0.0F, 0.0,
                           0.0F, Qt::NoModifier, Qt::LeftButton, buttons);
        // Cleared first, so that an accepted event afterwards proves the layer took it.
        event.setAccepted(false);
        QCoreApplication::sendEvent(layer_.get(), &event);
        EXPECT_TRUE(event.isAccepted()) << "an unaccepted pen event comes back as mouse events";
    };
    send(QEvent::TabletPress, QPointF(40, 50), 0.5, Qt::LeftButton);
    send(QEvent::TabletMove, QPointF(44, 52), 0.75, Qt::LeftButton);
    send(QEvent::TabletRelease, QPointF(44, 52), 0.0, Qt::NoButton);
    EXPECT_EQ(log_, (std::vector<std::string>{"down 2 40,50", "move 2 44,52", "up 2 44,52"}));
    ASSERT_EQ(events_.size(), 3U);
    EXPECT_EQ(events_[1].deviceKind, InputDeviceKind::pen);
    EXPECT_DOUBLE_EQ(events_[1].pressure, 0.75);
}

TEST_F(BoardInputLayerTest, TouchContactsAreSeparatePointersAndCancelTogether) {
    // The caller owns a test touch device.
    const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    QPointingDevice* touch = device.get();
    // The sequence is a temporary that sends its event when the statement ends, so each of these
    // three lines is one touch event. The second carries a move and a press together and gives two
    // log entries.
    QTest::touchEvent(layer_.get(), touch).press(0, QPoint(10, 10));
    QTest::touchEvent(layer_.get(), touch).move(0, QPoint(12, 10)).press(1, QPoint(100, 100));
    // Contact 1 is part of the event but has not changed, so it logs nothing.
    QTest::touchEvent(layer_.get(), touch).release(0, QPoint(12, 10)).stationary(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"down 1000 10,10", "move 1000 12,10",
                                              "down 1001 100,100", "up 1000 12,10"}));
    log_.clear();
    // This event carries no touch points, so the layer has to remember which contacts are down and
    // where. Contact 0 was released before, which leaves 1001 as the one to cancel.
    QTouchEvent cancel(QEvent::TouchCancel, touch);
    QCoreApplication::sendEvent(layer_.get(), &cancel);
    EXPECT_EQ(log_, (std::vector<std::string>{"cancel 1001 100,100"}));
}

// Once the layer is hidden the release may never reach it, so the press ends here, at its last
// position, with a cancel and no up.
TEST_F(BoardInputLayerTest, HidingTheLayerCancelsAHeldPress) {
    QTest::mousePress(layer_.get(), Qt::LeftButton, {}, QPoint(20, 30));
    log_.clear();
    layer_->hide();
    EXPECT_EQ(log_, (std::vector<std::string>{"cancel 1 20,30"}));
}

}  // namespace
}  // namespace corvane
