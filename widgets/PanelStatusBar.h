// SPDX-License-Identifier: GPL-3.0-or-later
// A status bar of two sunken panels.
#pragma once

#include <QString>
#include <QWidget>

class QSizeGrip;

// A status bar of two sunken panels: the first of fixed width, the last reaching the right
// edge, where the size grip sits.
class PanelStatusBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 2;

    PanelStatusBar(QWidget *parent, int firstPanelWidth);
    QString panelText(int index) const { return FTexts[index]; }
    void setPanelText(int index, const QString &text);
    int panelWidth(int index) const { return panelRect(index).width(); }
    QRect panelRect(int index) const;
    // Stands for one panel to assistive technology, which hears of each change of its text.
    QObject *panelObject(int index) const { return FPanelObjects[index]; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int PanelGap = 2;
    int FFirstPanelWidth;
    QString FTexts[PanelCount];
    QObject *FPanelObjects[PanelCount];
    QSizeGrip *FGrip;
};
