// SPDX-License-Identifier: GPL-3.0-or-later
// A narrow list whose entries show their ends: the part that tells students apart.
#pragma once

#include <QStyledItemDelegate>

class QListView;

// Draws each entry of a list within the list's visible width and, where it is wider, leaves out
// its start instead of its end: addresses in one class differ at the end, and a mark such as
// "(muted)" stands there. The list scrolls no more sideways.
class TailShowingItems : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TailShowingItems(QListView *list);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The entry's text as it is drawn now.
    QString shownText(const QModelIndex &index) const;

private:
    // The width the entry is drawn within: the list's visible width from the entry's start.
    int visibleWidth(const QRect &entry) const;

    QListView *FList;
};
