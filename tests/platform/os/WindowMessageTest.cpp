/*
 * Tests message delivery to QObjects through CMessageTable handlers, which are registered with On
 * and run from event(). A sent message runs its handler at once and returns the handler's value. A
 * posted message waits until events are processed. Messages with no handler fall through to the
 * object's normal event handling and answer 0. The tests also pin the numeric message codes.
 */
#include "CMessageTable.h"
#include "CWindowMessageEvent.h"
#include "WindowMessages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <vector>

namespace {

// A window with a message table, as the application's windows have.
class MessageWindow : public QObject
{
public:
    MessageWindow()
    {
        // Each handler records what it was given, and the WM_LIST_FOLDER handler answers twice its
        // wParam, so a test can tell which handler ran and check the value that comes back.
        m_messages.On(WM_STOP_PROCESS, [this](quintptr wParam, qintptr lParam) {
            received.push_back({WM_STOP_PROCESS, wParam, lParam});
            return qintptr(1);
        });
        m_messages.On(WM_LIST_FOLDER, [this](quintptr wParam, qintptr lParam) {
            received.push_back({WM_LIST_FOLDER, wParam, lParam});
            return static_cast<qintptr>(wParam) * 2;
        });
    }

    struct Received
    {
        unsigned message;
        quintptr wParam;
        qintptr lParam;
    };
    std::vector<Received> received;
    int otherEvents = 0;

protected:
    // When Dispatch handles the event, it returns true and the event stops here. A window-message
    // event that Dispatch did not handle is counted, and then passed on to QObject.
    bool event(QEvent* event) override
    {
        if (m_messages.Dispatch(event))
            return true;
        if (event->type() == CWindowMessageEvent::EventType())
            ++otherEvents;
        return QObject::event(event);
    }

private:
    CMessageTable m_messages;
};

} // namespace

TEST(WindowMessages, KeepTheirHistoricalNumbers)
{
    // The exact numeric codes are pinned by these checks.
    EXPECT_EQ(WM_OPEN_SELECT_FILE, 0x464u);
    EXPECT_EQ(WM_SHOW_HELP_TOPIC, 0x465u);
    EXPECT_EQ(WM_WIZARD_STEP, 0x470u);
    EXPECT_EQ(WM_LIST_FOLDER, 0x4C8u);
    EXPECT_EQ(WM_PREVIEW_ITEM, 0x4C9u);
    EXPECT_EQ(WM_PST_STATUS_TEXT, 0x4CBu);
    EXPECT_EQ(WM_PARSE_FILE_ROOT, 0x52Cu);
    EXPECT_EQ(WM_OPEN_DONE, 0x5F4u);
    EXPECT_EQ(WM_STOP_PROCESS, 0x5F5u);
}

TEST(WindowMessages, SendRunsTheHandlerAtOnceAndReturnsItsResult)
{
    MessageWindow window;
    // A wParam of 21 comes back as 42 from the handler, and the signed lParam of -5 arrives
    // unchanged.
    EXPECT_EQ(SendWindowMessage(&window, WM_LIST_FOLDER, 21, -5), 42);
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].wParam, 21u);
    EXPECT_EQ(window.received[0].lParam, -5);
}

TEST(WindowMessages, PostedMessagesArriveInOrderWhenEventsAreHandled)
{
    MessageWindow window;
    PostWindowMessage(&window, WM_LIST_FOLDER, 1);
    PostWindowMessage(&window, WM_STOP_PROCESS);
    // Nothing runs before the event loop processes the posted events, and then the two messages
    // run in the order they were posted.
    EXPECT_TRUE(window.received.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(window.received.size(), 2u);
    EXPECT_EQ(window.received[0].message, WM_LIST_FOLDER);
    EXPECT_EQ(window.received[1].message, WM_STOP_PROCESS);
}

TEST(WindowMessages, MessagesWithoutHandlerFallThroughAndAnswerZero)
{
    MessageWindow window;
    // With no handler, the event reaches otherEvents once, and the sender gets 0. A null target
    // also answers 0 and does not crash.
    EXPECT_EQ(SendWindowMessage(&window, WM_OPEN_DONE), 0);
    EXPECT_EQ(window.otherEvents, 1);
    EXPECT_TRUE(window.received.empty());
    EXPECT_EQ(SendWindowMessage(nullptr, WM_OPEN_DONE), 0);
    PostWindowMessage(nullptr, WM_OPEN_DONE);
}
