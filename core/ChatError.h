// SPDX-License-Identifier: GPL-3.0-or-later
// The errors that leave a handler and end up in the error box.
#pragma once

#include <QString>
#include <exception>

// An error that leaves an event handler and ends up in the error box.
class ChatError : public std::exception
{
public:
    explicit ChatError(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString &message() const { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A socket call that failed where the caller raises rather than reports an event.
class ESocketError : public ChatError
{
public:
    using ChatError::ChatError;
    // "Windows socket error: %s (%d), on API '%s'" with the system text of code.
    static ESocketError forCall(int code, const QString &api);
};

// A checked cast of an event's sender that found another type.
class EInvalidCast : public ChatError
{
public:
    EInvalidCast() : ChatError(QStringLiteral("Invalid class typecast")) {}
};
