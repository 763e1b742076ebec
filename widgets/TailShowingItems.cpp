// SPDX-License-Identifier: GPL-3.0-or-later
// A narrow list whose entries show their ends: the part that tells students apart.
#include "widgets/TailShowingItems.h"

#include <QListView>
#include <QStyle>

TailShowingItems::TailShowingItems(QListView *list) : QStyledItemDelegate(list), FList(list)
{
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideLeft);
    list->setItemDelegate(this);
}

void TailShowingItems::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem within = option;
    within.rect.setWidth(visibleWidth(option.rect));
    within.textElideMode = Qt::ElideLeft;
    QStyledItemDelegate::paint(painter, within, index);
}

int TailShowingItems::visibleWidth(const QRect &entry) const
{
    return qMin(entry.width(), FList->viewport()->width() - entry.x());
}

QString TailShowingItems::shownText(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    option.initFrom(FList->viewport());
    option.rect = FList->visualRect(index);
    initStyleOption(&option, index);
    // The style keeps a margin on each side of the text, as it does for every item view.
    const int margin =
        FList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FList) + 1;
    return option.fontMetrics.elidedText(option.text, Qt::ElideLeft,
                                         visibleWidth(option.rect) - 2 * margin);
}
