/*
 * Builds a status bar of two sunken plain-text labels, the first at a fixed width and the second
 * stretched over the rest; the accessors index the array unchecked, so index must be 0 or 1.
 */
#include "platform/PanelStatusBar.h"

#include <QLabel>

PanelStatusBar::PanelStatusBar(QWidget *parent, int firstPanelWidth) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    for (QLabel *&panel : FPanels) {
        panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        panel->setMinimumWidth(0);
        // Long text is cut off rather than widening the bar.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    FPanels[0]->setFixedWidth(firstPanelWidth);
    addWidget(FPanels[0]);
    addWidget(FPanels[1], 1);
}

QString PanelStatusBar::panelText(int index) const
{
    return FPanels[index]->text();
}

void PanelStatusBar::setPanelText(int index, const QString &text)
{
    FPanels[index]->setText(text);
}

int PanelStatusBar::panelWidth(int index) const
{
    return FPanels[index]->width();
}
