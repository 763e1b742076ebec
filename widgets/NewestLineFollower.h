// SPDX-License-Identifier: GPL-3.0-or-later
// A read area that keeps the newest line in view while the reader is at the bottom.
#pragma once

#include <QObject>

class QAbstractScrollArea;

// Keeps a scroll area at the bottom of its text whenever it was there before the text grew,
// also when a line wider than the area brings the horizontal scroll bar, which takes a line's
// height off the view after the text was appended. A reader who scrolled back keeps the place.
class NewestLineFollower : public QObject
{
    Q_OBJECT

public:
    explicit NewestLineFollower(QAbstractScrollArea *area);
    bool following() const { return FFollowing; }

private:
    bool FFollowing = true;
};
