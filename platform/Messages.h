#pragma once

#include <QEvent>
#include <QPointer>
#include <cstdint>

class QObject;

// Window and thread messages as the device forms exchange them: an id with two parameters, posted to
// a receiver and handled later on the receiver's thread, after the event being handled now.
constexpr unsigned WM_USER = 0x0400;

struct TMessage {
    unsigned Id = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
};

// The event that carries a posted message. A receiver handles it in event() or customEvent().
class TMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();
    explicit TMessageEvent(const TMessage& message);
    const TMessage& Message() const { return Msg; }

private:
    TMessage Msg;
};

namespace Messages {

// Posts a message to the receiver. Safe from any thread. A message for a receiver that is
// destroyed before it is handled is dropped.
void Post(QObject* receiver, unsigned id, std::uintptr_t wparam = 0, std::intptr_t lparam = 0);

// The message carried by an event, or nullptr when the event is not a posted message.
const TMessage* FromEvent(const QEvent* event);

} // namespace Messages
