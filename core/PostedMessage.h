// SPDX-License-Identifier: GPL-3.0-or-later
// Private window messages, posted to a window and handled from its queue.
#pragma once

#include <QCoreApplication>
#include <QEvent>

// The first number of a window's private messages.
constexpr int WM_USER = 0x0400;

// A private window message: posted to a window's queue and handled in order from there.
class PostedMessage : public QEvent
{
public:
    static constexpr int FirstType = QEvent::User;
    explicit PostedMessage(int message) : QEvent(eventType(message)), FMessage(message) {}
    int message() const { return FMessage; }

    static QEvent::Type eventType(int message) { return QEvent::Type(FirstType + message); }
    static bool isPostedMessage(const QEvent *event)
    {
        return event->type() >= FirstType && event->type() <= QEvent::MaxUser;
    }

private:
    int FMessage;
};

inline void postMessage(QObject *window, int message)
{
    QCoreApplication::postEvent(window, new PostedMessage(message));
}
