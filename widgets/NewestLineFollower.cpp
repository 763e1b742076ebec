// SPDX-License-Identifier: GPL-3.0-or-later
// A read area that keeps the newest line in view while the reader is at the bottom.
#include "widgets/NewestLineFollower.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

NewestLineFollower::NewestLineFollower(QAbstractScrollArea *area) : QObject(area)
{
    QScrollBar *bar = area->verticalScrollBar();
    // A grown range leaves the value where it was: that is where the reader loses the bottom.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (FFollowing)
            bar->setValue(maximum);
    });
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { FFollowing = value == bar->maximum(); });
}
