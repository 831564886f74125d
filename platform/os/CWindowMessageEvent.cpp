/*
 * Carries a window message number and its two parameters as a Qt event of one registered type,
 * delivered either through the event queue or at once. A posted event is owned by Qt's queue once
 * handed over; a sent event lives on the caller's stack, so its handler can store a result with
 * SetResult for the caller to read.
 */
#include "CWindowMessageEvent.h"

#include <QCoreApplication>
#include <QObject>

#include <memory>

CWindowMessageEvent::CWindowMessageEvent(unsigned message, quintptr wParam, qintptr lParam)
    : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam)
{
}

QEvent::Type CWindowMessageEvent::EventType()
{
    // The static is initialised on the first call only, so every message event shares one type
    // number that handlers can compare against.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostWindowMessage(QObject* target, unsigned message, quintptr wParam, qintptr lParam)
{
    if (target == nullptr)
        return;
    auto event = std::make_unique<CWindowMessageEvent>(message, wParam, lParam);
    // postEvent takes ownership; release hands the event over without a double delete.
    QCoreApplication::postEvent(target, event.release());
}

qintptr SendWindowMessage(QObject* target, unsigned message, quintptr wParam, qintptr lParam)
{
    if (target == nullptr)
        return 0;
    CWindowMessageEvent event(message, wParam, lParam);
    QCoreApplication::sendEvent(target, &event);
    // Stays 0 unless some handler called SetResult.
    return event.Result();
}
