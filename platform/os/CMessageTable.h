#pragma once

#include <QtGlobal>

#include <functional>
#include <map>

class QEvent;

// A window's table of message handlers, keyed by message number. The window's event()
// hands every event to Dispatch first.
class CMessageTable
{
public:
    using Handler = std::function<qintptr(quintptr wParam, qintptr lParam)>;

    void On(unsigned message, Handler handler);
    bool Handles(unsigned message) const;

    // Runs the handler of a window message and stores its result in the event. Returns
    // false for other events and for messages without a handler.
    bool Dispatch(QEvent* event) const;

private:
    std::map<unsigned, Handler> m_handlers;
};
