/*
 * Tests PumpMessagesAndCheckStop, which processes pending events and returns whether the given
 * stop source asks to stop. Right-button presses and double-clicks are dropped only while it is
 * pumping.
 */
#include "PumpMessagesAndCheckStop.h"
#include "CStopRequestSource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

class ClickRecorder : public QWidget
{
public:
    QList<Qt::MouseButton> pressed;
    QList<Qt::MouseButton> doubleClicked;

protected:
    void mousePressEvent(QMouseEvent* event) override { pressed.append(event->button()); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { doubleClicked.append(event->button()); }
};

// A stop source whose answer the test sets directly.
class StopSource : public CStopRequestSource
{
public:
    bool stop = false;
    bool IsStopRequested() const override { return stop; }
};

// The event is posted, not sent, so it waits in the queue until something processes events. The
// button is passed both as the cause and as the button held down.
void PostClick(QWidget* target, QEvent::Type type, Qt::MouseButton button)
{
    const QPointF at(5, 5);
    QCoreApplication::postEvent(target,
                                new QMouseEvent(type, at, target->mapToGlobal(at), button, button, Qt::NoModifier));
}

} // namespace

TEST(PumpMessagesAndCheckStop, DropsRightClicksOnlyWhilePumping)
{
    ClickRecorder window;
    window.resize(50, 50);
    window.show();
    StopSource stop;

    PostClick(&window, QEvent::MouseButtonPress, Qt::RightButton);
    PostClick(&window, QEvent::MouseButtonDblClick, Qt::RightButton);
    PostClick(&window, QEvent::MouseButtonPress, Qt::LeftButton);
    PostClick(&window, QEvent::MouseButtonDblClick, Qt::LeftButton);
    // The pump delivers only the left-button press and double-click. It returns 0 because no stop
    // was requested.
    EXPECT_EQ(PumpMessagesAndCheckStop(&stop), 0);
    EXPECT_EQ(window.pressed, QList<Qt::MouseButton>{Qt::LeftButton});
    EXPECT_EQ(window.doubleClicked, QList<Qt::MouseButton>{Qt::LeftButton});

    // Outside the pump the right button works again.
    PostClick(&window, QEvent::MouseButtonPress, Qt::RightButton);
    // Plain event processing delivers the right-button press.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.pressed, (QList<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton}));
}

TEST(PumpMessagesAndCheckStop, ReturnsTheStopRequest)
{
    StopSource stop;
    EXPECT_EQ(PumpMessagesAndCheckStop(&stop), 0);
    stop.stop = true;
    // A stop request returns 1, and a null source counts as no request.
    EXPECT_EQ(PumpMessagesAndCheckStop(&stop), 1);
    EXPECT_EQ(PumpMessagesAndCheckStop(nullptr), 0);
}
