// SPDX-License-Identifier: GPL-3.0-or-later
// The system's message text for an error code, and the socket error message.
#include "core/SystemError.h"
#include "core/ChatError.h"

#include <cstring>

namespace {
constexpr int MaxErrorTextLength = 256;
}

QString systemErrorText(int code)
{
    char buffer[MaxErrorTextLength + 1] = {};
    // GNU strerror_r returns the text, which need not be in the buffer.
    const char *text = strerror_r(code, buffer, sizeof buffer);
    QByteArray bytes = QByteArray(text).left(MaxErrorTextLength);
    if (bytes.startsWith("Unknown error"))
        return QString();
    while (!bytes.isEmpty() && (uchar(bytes.back()) <= 32 || bytes.back() == '.'))
        bytes.chop(1);
    return QString::fromLocal8Bit(bytes);
}

ESocketError ESocketError::forCall(int code, const QString &api)
{
    return ESocketError(QStringLiteral("Windows socket error: %1 (%2), on API '%3'")
                            .arg(systemErrorText(code))
                            .arg(code)
                            .arg(api));
}
