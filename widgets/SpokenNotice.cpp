// SPDX-License-Identifier: GPL-3.0-or-later
// Tells a screen reader what happens in a window without taking the focus.
#include "widgets/SpokenNotice.h"
#include "widgets/AccessibleControls.h"

#include <QAccessible>
#include <QTimer>

namespace {
// A relayed line can be a mebibyte long; a screen reader reads the rest in the read area.
QString shortened(QStringView text)
{
    if (text.size() <= SpokenNotice::MaxToldCharacters)
        return text.toString();
    qsizetype cut = SpokenNotice::MaxToldCharacters;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut).toString() + QChar(0x2026);
}
} // namespace

SpokenNotice::SpokenNotice(QWidget *window, int intervalMs)
    : QWidget(window), FInterval(new QTimer(this))
{
    setObjectName(QStringLiteral("SpokenNotice"));
    hide();
    FInterval->setSingleShot(true);
    FInterval->setInterval(intervalMs);
    connect(FInterval, &QTimer::timeout, this, [this] { tellPending(); });
    installAccessibleControls();
}

void SpokenNotice::tellLines(const QString &text)
{
    if (!window()->isActiveWindow())
        return;
    // Each row counts, so that one message of a thousand rows is a flood like a thousand
    // messages.
    QStringView newest;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        const QStringView row = QStringView(text).mid(start, end - start);
        if (FPendingLines.size() < MaxWholeLines)
            FPendingLines.append(shortened(row));
        newest = row;
        ++FPendingLineCount;
        start = end + 1;
    }
    FNewestLine = shortened(newest);
    if (!FInterval->isActive())
        tellPending();
}

void SpokenNotice::tellStatus(const QString &status)
{
    if (status.isEmpty() || status == FLastStatus)
        return;
    FLastStatus = status;
    if (!window()->isActiveWindow())
        return;
    FPendingStatus = shortened(status);
    if (!FInterval->isActive())
        tellPending();
}

QString SpokenNotice::pendingText() const
{
    QStringList parts;
    if (!FPendingStatus.isEmpty())
        parts.append(FPendingStatus);
    if (FPendingLineCount > MaxWholeLines) {
        parts.append(QStringLiteral("%1 new lines, the last: %2")
                         .arg(QString::number(FPendingLineCount), FNewestLine));
    } else {
        parts += FPendingLines;
    }
    return parts.join(QLatin1Char('\n'));
}

void SpokenNotice::tellPending()
{
    // What came while the window was not active stays unsaid.
    const QString text = window()->isActiveWindow() ? pendingText() : QString();
    FPendingStatus.clear();
    FPendingLines.clear();
    FNewestLine.clear();
    FPendingLineCount = 0;
    if (text.isEmpty())
        return;
    FTold = text;
    // A screen reader speaks a notification as it shows; the next one waits for the interval.
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    FInterval->start();
    emit noticeTold(text);
}
