// SPDX-License-Identifier: GPL-3.0-or-later
// Tells a screen reader what happens in a window without taking the focus.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QTimer;

// A window's notification to assistive technology: a screen reader such as Orca speaks it when
// it appears, wherever the focus is, so a student writing a line hears the class's new lines
// and a new status. It is never drawn. While its window is not active it tells nothing: the
// student is at work elsewhere, the read area keeps the lines, and two windows of one teacher
// do not speak every line twice. A flood is told at most once per interval: a few lines as
// they are, more as their count and the newest.
class SpokenNotice : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 1500;
    static constexpr int MaxWholeLines = 3;
    static constexpr int MaxToldCharacters = 300;

    explicit SpokenNotice(QWidget *window, int intervalMs = DefaultIntervalMs);
    // Tells the rows of a text, each a line of the lesson.
    void tellLines(const QString &text);
    // Told when it differs from the status told last; an empty status is not told.
    void tellStatus(const QString &status);
    // What was told last: the notification's name.
    QString told() const { return FTold; }

signals:
    // Sent with each telling, as a screen reader is told (which needs a desktop's accessibility
    // bus to be seen).
    void noticeTold(const QString &text);

private:
    void tellPending();
    QString pendingText() const;

    QTimer *FInterval;
    QString FLastStatus;
    QString FPendingStatus;
    QStringList FPendingLines; // the first MaxWholeLines only
    QString FNewestLine;       // shortened
    int FPendingLineCount = 0;
    QString FTold;
};
