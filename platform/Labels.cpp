/*
 * Creates a parent-owned plain-text label, moved into place and sized to its text.
 */
#include "platform/Labels.h"

#include <QLabel>

QLabel *makeLabel(const QString &text, int left, int top, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize();
    return label;
}
