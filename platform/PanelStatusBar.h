#pragma once

#include <QStatusBar>

class QLabel;

// A status bar of two panels: the first of fixed width, the last reaching the right edge.
class PanelStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    PanelStatusBar(QWidget *parent, int firstPanelWidth);
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);
    int panelWidth(int index) const;

private:
    QLabel *FPanels[2];
};
