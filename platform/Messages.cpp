/*
 * Carries an id with two parameters through Qt's event queue: Post wraps them in an event, and a
 * receiver unwraps it with FromEvent.
 */
#include "Messages.h"

#include <QCoreApplication>

QEvent::Type TMessageEvent::EventType()
{
    // Registered once, on the first call; later calls must return the same number, since FromEvent
    // recognises the event by it.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

TMessageEvent::TMessageEvent(const TMessage& message)
    : QEvent(EventType())
    , Msg(message)
{
}

namespace Messages {

void Post(QObject* receiver, unsigned id, std::uintptr_t wparam, std::intptr_t lparam)
{
    if (!receiver)
        return;
    // Qt takes ownership of the event and discards it with the receiver.
    QCoreApplication::postEvent(receiver, new TMessageEvent(TMessage { id, wparam, lparam }));
}

const TMessage* FromEvent(const QEvent* event)
{
    if (!event || event->type() != TMessageEvent::EventType())
        return nullptr;
    return &static_cast<const TMessageEvent*>(event)->Message();
}

} // namespace Messages
