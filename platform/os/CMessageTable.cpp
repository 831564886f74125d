/*
 * Maps message numbers to handlers and runs the matching one on a CWindowMessageEvent, storing the
 * handler's return value in the event; On replaces any earlier handler for the same number.
 */
#include "CMessageTable.h"

#include "CWindowMessageEvent.h"

void CMessageTable::On(unsigned message, Handler handler)
{
    m_handlers[message] = std::move(handler);
}

bool CMessageTable::Handles(unsigned message) const
{
    return m_handlers.count(message) != 0;
}

bool CMessageTable::Dispatch(QEvent* event) const
{
    // The static_cast below depends on this type check.
    if (event == nullptr || event->type() != CWindowMessageEvent::EventType())
        return false;
    auto* message = static_cast<CWindowMessageEvent*>(event);
    const auto found = m_handlers.find(message->Message());
    if (found == m_handlers.end())
        return false;
    message->SetResult(found->second(message->WParam(), message->LParam()));
    return true;
}
