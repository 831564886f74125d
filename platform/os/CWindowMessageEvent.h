#pragma once

#include <QEvent>
#include <QtGlobal>

class QObject;

// One window message: a message number with its two parameters. Posted messages are
// queued like any Qt event; a sent message is handled at once and carries its result back.
class CWindowMessageEvent : public QEvent
{
public:
    CWindowMessageEvent(unsigned message, quintptr wParam, qintptr lParam);

    static QEvent::Type EventType();

    unsigned Message() const { return m_message; }
    quintptr WParam() const { return m_wParam; }
    qintptr LParam() const { return m_lParam; }

    qintptr Result() const { return m_result; }
    void SetResult(qintptr result) { m_result = result; }

private:
    unsigned m_message;
    quintptr m_wParam;
    qintptr m_lParam;
    qintptr m_result = 0;
};

// Queues the message for the target; it is handled when the event loop next runs.
void PostWindowMessage(QObject* target, unsigned message, quintptr wParam = 0, qintptr lParam = 0);

// Handles the message now and returns the handler's result (0 when nothing handled it).
qintptr SendWindowMessage(QObject* target, unsigned message, quintptr wParam = 0, qintptr lParam = 0);
